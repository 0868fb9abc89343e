#pragma once
// The packed image store: every interface picture, read once per window from the packed asset
// "res/res.ext" into a map from name to encoded bytes. Static members only.
//
// Asset layout (little-endian): int32 count; per entry a uint16 name length, the name bytes
// (each byte XOR the name length), an int32 size and that many data bytes.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

struct ExtenFileInfo {
    qint32 size = 0;
    QByteArray fileData;
};

class ImageMgr
{
public:
    // Reads the asset at `path` (the default location when empty). A truncated or corrupt
    // asset keeps the entries read before the fault, logs it and answers false; the window
    // starts anyway.
    static bool load(const QString &path = QString(), QString *error = nullptr);
    // Same from bytes in memory.
    static bool loadBytes(const QByteArray &asset, QString *error = nullptr);

    // The bytes of `name`; of "img/close_02.png" when absent; empty when that is absent too.
    static QByteArray getFile(const QString &name);
    static bool isContain(const QString &name);
    static int count();
    static void clearForTest();

    // Where the asset is looked for: $TESSALY_RES_DIR/res.ext, else res/res.ext beside or one
    // level above the executable's folder.
    static QString defaultPath();

    // Encodes entries in the asset layout (used by the packer and by tests).
    static QByteArray pack(const QList<QPair<QString, QByteArray>> &entries);

private:
    static QHash<QString, ExtenFileInfo> &mapPic();
};
