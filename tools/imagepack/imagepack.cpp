// Writes the packed picture asset: int32 count, then per entry a uint16 name length, the name
// bytes each XOR the length, an int32 size and the bytes; all little-endian.

#include "tools/imagepack/imagepack_art.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>

#include <cstdio>

namespace {
// Writes v as four little-endian bytes, the byte order the reader expects.
void put32(QByteArray &out, qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform before QGuiApplication starts, so drawing works without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagepack <output res.ext>\n");
        return 2;
    }
    const auto entries = drawAllPictures();
    QByteArray out;
    put32(out, static_cast<qint32>(entries.size()));
    for (const auto &[name, bytes] : entries) {
        const QByteArray latin = name.toLatin1();
        // The name's byte length is stored as uint16, but each name byte is XORed with that
        // length, so names are capped at 255 bytes. For "a.png", the length is 5 and each byte is
        // XORed with 5. Empty pictures are also rejected.
        if (latin.size() > 255 || bytes.isEmpty()) {
            std::fprintf(stderr, "imagepack: bad entry %s\n", latin.constData());
            return 1;
        }
        char b[2];
        qToLittleEndian(static_cast<quint16>(latin.size()), b);
        out.append(b, 2);
        for (char c : latin)
            out.append(static_cast<char>(static_cast<uchar>(c) ^ static_cast<uchar>(latin.size())));
        put32(out, static_cast<qint32>(bytes.size()));
        out.append(bytes);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial asset.
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "imagepack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
