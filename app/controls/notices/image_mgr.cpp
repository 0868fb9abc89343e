/*
 * Loads a packed asset of named pictures into one process-wide hash and serves their encoded bytes
 * by name. load finds the file (defaultPath when no path is given), memory-maps it or reads it
 * whole, and passes the bytes to loadBytes, which walks the entries and copies each one into the
 * hash. getFile, isContain and count then read that hash. pack writes the same layout, so pack
 * followed by loadBytes gives back the input entries. Loads add to the hash without clearing it,
 * and a later entry with an existing name replaces the earlier one.
 */
#include "app/controls/notices/image_mgr.h"

#include "app/controls/base/controls_env.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

QHash<QString, ExtenFileInfo> &ImageMgr::mapPic()
{
    // Function-local static: it is built on the first call and shared by every static member, so
    // all loads fill and all lookups read the same hash.
    static QHash<QString, ExtenFileInfo> map;
    return map;
}

QString ImageMgr::defaultPath()
{
    // An environment value wins without any check that the file exists; the last fallback path
    // below is also returned unchecked.
    const QByteArray env = qgetenv("TESSALY_RES_DIR");
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).filePath(QStringLiteral("res.ext"));
    const QString bin = QCoreApplication::applicationDirPath();
    const QString beside = QDir(bin).filePath(QStringLiteral("res/res.ext"));
    if (QFile::exists(beside))
        return beside;
    return QDir(bin).filePath(QStringLiteral("../res/res.ext"));
}

bool ImageMgr::load(const QString &path, QString *error)
{
    const QString file = path.isEmpty() ? defaultPath() : path;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        const QString msg = QStringLiteral("image store: cannot open %1: %2").arg(file, f.errorString());
        ControlsEnv::logE(msg);
        if (error)
            *error = msg;
        return false;
    }
    // Mapped, so the window processes share the pages of the one file.
    const qint64 size = f.size();
    // An empty file is not mapped; loadBytes treats an empty asset as zero entries and answers
    // true.
    if (size == 0)
        return loadBytes(QByteArray(), error);
    uchar *mem = f.map(0, size);
    // When mapping fails, the whole file is read into memory instead.
    if (!mem)
        return loadBytes(f.readAll(), error);
    const bool ok = loadBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(mem), size), error);
    // Entries hold deep copies (see loadBytes), so the mapping can go.
    f.unmap(mem);
    return ok;
}

bool ImageMgr::loadBytes(const QByteArray &asset, QString *error)
{
    const char *data = asset.constData();
    const qint64 total = asset.size();
    qint64 pos = 0;
    auto fail = [&](const QString &what) {
        const QString msg = QStringLiteral("image store: %1 at byte %2; %3 pictures kept")
                                .arg(what).arg(pos).arg(mapPic().size());
        ControlsEnv::logE(msg);
        if (error)
            *error = msg;
        return false;
    };
    // One to three bytes cannot hold the count, so such an asset fails; a negative count reads no
    // entries and answers true.
    if (total < 4)
        return total == 0 ? true : fail(QStringLiteral("asset shorter than its count"));
    const qint32 count = qFromLittleEndian<qint32>(data);
    pos = 4;
    for (qint32 i = 0; i < count; ++i) {
        if (total - pos < 2)
            return fail(QStringLiteral("asset ends before entry %1 of %2").arg(i).arg(count));
        const quint16 nameLen = qFromLittleEndian<quint16>(data + pos);
        pos += 2;
        // The name and the size field after it must both fit in the bytes that remain.
        if (total - pos < nameLen + 4)
            return fail(QStringLiteral("entry %1 is cut short").arg(i));
        QString name(nameLen, Qt::Uninitialized);
        for (int k = 0; k < nameLen; ++k)
            name[k] = QChar(static_cast<ushort>(static_cast<uchar>(data[pos + k]) ^ nameLen));
        pos += nameLen;
        const qint32 size = qFromLittleEndian<qint32>(data + pos);
        pos += 4;
        // A size past the remaining bytes would read beyond the asset, so it fails, and the
        // entries already inserted stay.
        if (size < 0 || size > total - pos)
            return fail(QStringLiteral("entry %1 (%2) has a bad size %3").arg(i).arg(name).arg(size));
        ExtenFileInfo info;
        info.size = size;
        // Deep copy, so the entry outlives the mapped or raw-data buffer passed in.
        info.fileData = QByteArray(data + pos, size);
        pos += size;
        mapPic().insert(name, info);
    }
    return true;
}

QByteArray ImageMgr::getFile(const QString &name)
{
    auto it = mapPic().constFind(name);
    if (it != mapPic().constEnd())
        return it->fileData;
    // value() on a missing key gives a default ExtenFileInfo, so when the fallback picture is
    // absent too, the result is empty.
    return mapPic().value(QStringLiteral("img/close_02.png")).fileData;
}

bool ImageMgr::isContain(const QString &name) { return mapPic().contains(name); }
int ImageMgr::count() { return mapPic().size(); }
void ImageMgr::clearForTest() { mapPic().clear(); }

QByteArray ImageMgr::pack(const QList<QPair<QString, QByteArray>> &entries)
{
    QByteArray out;
    auto put32 = [&out](qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    put32(static_cast<qint32>(entries.size()));
    for (const auto &[name, bytes] : entries) {
        const QByteArray latin = name.toLatin1();
        // Names are stored as Latin-1 bytes, and the 2-byte length holds the byte count.
        const quint16 len = static_cast<quint16>(latin.size());
        char b[2];
        qToLittleEndian(len, b);
        out.append(b, 2);
        for (char c : latin)
            out.append(static_cast<char>(static_cast<uchar>(c) ^ (len & 0xFF)));
        put32(static_cast<qint32>(bytes.size()));
        out.append(bytes);
    }
    return out;
}
