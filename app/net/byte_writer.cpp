/*
 * Appends typed values to the writer's block. put splits a value into n bytes in the configured
 * order, and floats are written as their bit pattern. The three string forms each write a length
 * prefix followed by exactly that many bytes.
 */
#include "app/net/byte_writer.h"

#include <bit>
#include <cstring>

void ByteDataWriter::put(std::uint64_t v, int n)
{
    char raw[8] = {};
    for (int i = 0; i < n; ++i) {
        const int shift = (m_order == ByteOrder::LittleEndian ? i : n - 1 - i) * 8;
        raw[i] = static_cast<char>((v >> shift) & 0xFF);
    }
    m_bytes.append(raw, n);
}

void ByteDataWriter::writeFloat32(float x) { put(std::bit_cast<std::uint32_t>(x), 4); }

void ByteDataWriter::writeFloat64(double x) { put(std::bit_cast<std::uint64_t>(x), 8); }

namespace {

// Writes only the low byte of each UTF-16 unit, so U+4E2D is written as 0x2D. Callers have already
// clamped count to at most s.size().
void appendLowBytes(QByteArray &out, const QString &s, qsizetype count)
{
    const QChar *units = s.constData();
    const qsizetype start = out.size();
    out.resize(start + count);
    char *dst = out.data() + start;
    for (qsizetype i = 0; i < count; ++i)
        dst[i] = static_cast<char>(units[i].unicode() & 0xFF);
}

} // namespace

void ByteDataWriter::writeString(const QString &s)
{
    const qsizetype count = qMin<qsizetype>(s.size(), 0xFFFF);
    writeUint16(static_cast<std::uint16_t>(count));
    appendLowBytes(m_bytes, s, count);
}

void ByteDataWriter::write255String(const QString &s)
{
    const qsizetype count = qMin<qsizetype>(s.size(), 0xFF);
    writeUint8(static_cast<std::uint8_t>(count));
    appendLowBytes(m_bytes, s, count);
}

void ByteDataWriter::writeUTFString(const QString &s)
{
    QByteArray utf8 = s.toUtf8();
    // Example: a 70000-byte UTF-8 text is cut at index 65535, or earlier while that byte is a
    // continuation byte, so the length fits the u16 prefix.
    if (utf8.size() > 0xFFFF) {
        qsizetype cut = 0xFFFF;
        // Step back over continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    writeUint16(static_cast<std::uint16_t>(utf8.size()));
    m_bytes.append(utf8);
}
