/*
 * Manages the application's writable data folder and the files in it, plus a few small helpers.
 * Init picks the folder (TESSALY_HOME or the platform's app-data location), opens the log and
 * loads the data modules once. Every name-based call goes through FullPathOf, which rejects unsafe
 * names and any path that escapes the folder. Writes then create the missing folders one level at
 * a time and replace the target atomically through QSaveFile, running an optional hook just before
 * the commit. Reads treat a missing file as no data rather than as an error.
 */
#include "app/core/global.h"

#include "app/core/log_utils.h"
#include "app/core/platform_data.h"
#include "app/data/guide_data.h"
#include "app/data/show_case_data.h"
#include "app/data/time_zone_data.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>

double Global::sGlobalScale = 1.0;
// Seeded from the clock so that numbers of one run do not repeat those of an earlier run.
std::int64_t Global::clientOrderID = QDateTime::currentSecsSinceEpoch() * 100;
QString Global::writablePath;
bool Global::bInit = false;
RouteHistory *Global::routeHistory = nullptr;

namespace {

// Kept function-local so the hook exists before any write, whatever the order of static
// initialisation. It stays empty until setBeforeCommitHook sets it.
std::function<void(const QString &)> &commitHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The folders above the named file, which a writer creates.
QString folderOf(const QString &fullPath)
{
    // "/base/a/b.txt" gives "/base/a". The path always contains a slash here, because FullPathOf
    // puts one after the base.
    return fullPath.left(fullPath.lastIndexOf(QLatin1Char('/')));
}

bool writeAtomically(const QString &fullPath, const QByteArray &data, QString *error)
{
    // QSaveFile writes to a temporary file beside the target, so the old contents stay whole until
    // commit renames the new file into place.
    QSaveFile file(fullPath);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    if (file.write(data) != data.size()) {
        setError(error, file.errorString());
        // Marks the write as failed, so the temporary file is discarded and the target is left
        // untouched.
        file.cancelWriting();
        return false;
    }
    if (!file.flush()) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    // Runs after the data is flushed but before the target is replaced, so the hook still sees the
    // old file in place.
    if (auto &hook = commitHook())
        hook(fullPath);
    // commit() syncs the data to the disk before the rename.
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool Global::Init(const QString &windowKey, QString *error)
{
    // bInit is set only after every step succeeds, so a failed call can be retried and will repeat
    // all steps. In the meantime writablePath keeps the value from the failed attempt.
    if (bInit)
        return true;
    const QString path = GetAppSupportDirectory();
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no application-data directory"));
        return false;
    }
    writablePath = path;
    if (!LogUtils::Init(windowKey, error))
        return false;
    LogUtils::i(QStringLiteral("writablePath: ") + writablePath);
    PlatformData::Init();
    TimeZoneData::Init();
    // Reads the preferences store, which the window opened before this.
    ShowCaseData::Init();
    GuideData::Init();
    bInit = true;
    return true;
}

QString Global::GetAppSupportDirectory()
{
    // The environment variable wins when it is set. Either way the folder is made absolute,
    // cleaned and created, and an empty result means there is no usable folder.
    QString path = qEnvironmentVariable("TESSALY_HOME");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        return QString();
    path = QDir::cleanPath(QDir(path).absolutePath());
    if (!QDir().mkpath(path))
        return QString();
    return path;
}

const QList<QLocale> &Global::localeList()
{
    // English, Simplified Chinese for China and Traditional Chinese for Taiwan, built once on
    // first use.
    static const QList<QLocale> locales = {
        QLocale(QLocale::English),
        QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China),
        QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
    };
    return locales;
}

bool Global::IsSafeFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // Checks the name before it is joined to the base. "a/../b", "./x", absolute names,
    // backslashes and NUL are refused; "a//b.txt" passes but "a/" does not.
    const auto segments = QStringView(name).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QStringView segment = segments[i];
        if (segment == u".." || segment == u".")
            return false;
        // Empty segments (doubled "/") are tolerated as the folder creation skips them, but a
        // name must end in a file name.
        if (segment.isEmpty() && i == segments.size() - 1)
            return false;
    }
    return true;
}

std::optional<QString> Global::FullPathOf(const QString &name)
{
    if (!IsSafeFileName(name))
        return std::nullopt;
    const QString base = writablePath.isEmpty() ? GetAppSupportDirectory() : writablePath;
    if (base.isEmpty())
        return std::nullopt;
    // cleanPath collapses doubled slashes. The prefix check includes the trailing slash, so it
    // refuses any result that equals the base or lies outside it.
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!full.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    return full;
}

bool Global::CreateDirectory(const QString &fullPath, QString *error)
{
    if (writablePath.isEmpty()) {
        setError(error, QStringLiteral("the writable directory is not known yet"));
        return false;
    }
    // Only paths at or under writablePath are accepted. A sibling such as writablePath plus "x"
    // fails because of the slash.
    if (fullPath != writablePath && !fullPath.startsWith(writablePath + QLatin1Char('/'))) {
        setError(error, QStringLiteral("path outside the writable directory: ") + fullPath);
        return false;
    }
    const QString rest = fullPath.mid(writablePath.size());
    QString current = writablePath;
    // Creates one level at a time from the base, so each existing part is checked before the walk
    // descends into it.
    for (const QString &segment : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..") || segment == QLatin1String(".")
            || segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0))) {
            setError(error, QStringLiteral("bad folder name: ") + fullPath);
            return false;
        }
        current += QLatin1Char('/') + segment;
        const QFileInfo info(current);
        if (info.isDir())
            continue;
        // A file in the way stops the walk, and so does a dangling link, which exists() reports as
        // missing. QFileInfo::isDir follows links, so a link to a folder is walked through.
        if (info.exists() || info.isSymLink()) {
            setError(error, QStringLiteral("not a folder: ") + current);
            return false;
        }
        if (!QDir().mkdir(current)) {
            setError(error, QStringLiteral("cannot create folder: ") + current);
            return false;
        }
    }
    return true;
}

bool Global::IsFileExist(const QString &name)
{
    const auto full = FullPathOf(name);
    return full && QFileInfo(*full).isFile();
}

bool Global::SaveToFile(const QByteArray &data, const QString &name,
                        const std::function<void()> &finishCallback, QString *error)
{
    if (writablePath.isEmpty()) {
        setError(error, QStringLiteral("the writable directory is not known yet"));
        return false;
    }
    const auto full = FullPathOf(name);
    if (!full) {
        setError(error, QStringLiteral("refused file name: ") + name);
        return false;
    }
    // The name's folders are created first and then the file is written. finishCallback runs only
    // after the write has been committed.
    if (!CreateDirectory(folderOf(*full), error))
        return false;
    if (!writeAtomically(*full, data, error))
        return false;
    if (finishCallback)
        finishCallback();
    return true;
}

bool Global::SaveToString(const QString &text, const QString &name, QString *error)
{
    return SaveToFile(text.toUtf8(), name, {}, error);
}

QString Global::GetFileString(const QString &name, QString *error)
{
    const auto data = GetFileData(name, error);
    if (!data)
        return QString();
    // The decoder reports invalid bytes through hasError, so a file that is not UTF-8 gives the
    // empty text and an error, not replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(*data);
    if (decoder.hasError()) {
        setError(error, QStringLiteral("not UTF-8 text: ") + name);
        return QString();
    }
    return text;
}

std::optional<QByteArray> Global::GetFileData(const QString &name, QString *error)
{
    const auto full = FullPathOf(name);
    if (!full) {
        setError(error, QStringLiteral("refused file name: ") + name);
        return std::nullopt;
    }
    QFile file(*full);
    // A missing file returns no data without touching error, so callers can tell it apart from a
    // failed open.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

bool Global::DeleteDataFile(const QString &name, QString *error)
{
    const auto full = FullPathOf(name);
    if (!full) {
        setError(error, QStringLiteral("refused file name: ") + name);
        return false;
    }
    QFileInfo info(*full);
    // Nothing to delete counts as success, and a dangling link is removed as an entry.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir()) {
        setError(error, QStringLiteral("not a file: ") + name);
        return false;
    }
    QFile file(*full);
    if (!file.remove()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

namespace {

// Depth first; a symbolic link is removed as an entry, never followed.
bool removeTree(const QFileInfo &entry, QString *error)
{
    // A link to a folder is deleted as a file, so the contents of its target survive.
    if (entry.isDir() && !entry.isSymLink()) {
        const QDir dir(entry.absoluteFilePath());
        // Hidden and system entries are listed too, so that rmdir below finds an empty folder. The
        // walk stops at the first failure and leaves deleted whatever was already removed.
        const auto children = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot,
                                                QDir::Name);
        for (const QFileInfo &child : children) {
            if (!removeTree(child, error))
                return false;
        }
        if (!QDir().rmdir(entry.absoluteFilePath())) {
            setError(error, QStringLiteral("cannot remove folder: ") + entry.absoluteFilePath());
            return false;
        }
        return true;
    }
    if (!QFile::remove(entry.absoluteFilePath())) {
        setError(error, QStringLiteral("cannot remove file: ") + entry.absoluteFilePath());
        return false;
    }
    return true;
}

} // namespace

bool Global::delDir(QString *error)
{
    if (writablePath.isEmpty()) {
        setError(error, QStringLiteral("the writable directory is not known yet"));
        return false;
    }
    const QDir root(writablePath);
    // Only the folders at the top level are listed, so files lying directly in the writable folder
    // are kept.
    const auto entries = root.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QFileInfo &entry : entries) {
        // The open log and the trade logs not yet uploaded live there.
        if (entry.fileName() == QLatin1String("log") || entry.fileName() == QLatin1String("trade"))
            continue;
        if (!removeTree(entry, error))
            return false;
    }
    return true;
}

bool Global::SaveToPath(const QByteArray &data, const QString &fullPath, QString *error)
{
    // Unlike SaveToFile, this uses the path exactly as given: there is no name check, no folder
    // creation and no finish callback.
    return writeAtomically(fullPath, data, error);
}

void Global::setBeforeCommitHook(std::function<void(const QString &)> hook)
{
    commitHook() = std::move(hook);
}

void Global::resetForTest()
{
    // Clearing both makes the next Init run every step again.
    writablePath.clear();
    bInit = false;
    LogUtils::resetForTest();
}

QString Utils::ToTwoDigits(int n)
{
    // 7 gives "07"; values of 10 and up are unchanged.
    if (n < 10)
        return QLatin1Char('0') + QString::number(n);
    return QString::number(n);
}

std::int64_t Utils::GetTimeStamp()
{
    // Seconds since the epoch; the division drops the milliseconds.
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

QString Utils::MD5(const QString &text)
{
    // The lowercase hex digest of the UTF-8 bytes, 32 characters long.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
