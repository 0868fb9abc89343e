/*
 * Keeps a read cursor over one queued block. take assembles up to eight bytes in the chosen order
 * and marks a short read instead of throwing. read, readString and readUTFString throw
 * ByteReadError when the bytes they announce are missing. add joins the unread rest with the new
 * bytes so m_pos starts again at 0, and requireCount checks counts taken from the input against
 * what remains.
 */
#include "app/net/byte_reader.h"

#include <QtCore/QStringDecoder>

#include <bit>

namespace {

[[noreturn]] void notEnough()
{
    throw ByteReadError("Not enough bytes to read.");
}

} // namespace

void ByteDataReader::add(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // When everything has been read, the old block is replaced outright, so bytes already consumed
    // are never copied.
    if (m_data.isEmpty() || m_pos >= m_data.size()) {
        m_data = bytes;
    } else {
        QByteArray joined = m_data.mid(m_pos);
        joined.append(bytes);
        m_data = joined;
    }
    m_pos = 0;
}

void ByteDataReader::reset()
{
    m_data.clear();
    m_pos = 0;
    m_short = false;
}

std::uint64_t ByteDataReader::take(int n)
{
    if (remaining() < n) {
        m_short = true;
        return 0;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + m_pos);
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        // Example: the bytes 01 02 with n=2 give 0x0201 little-endian and 0x0102 big-endian.
        const int shift = (m_order == ByteOrder::LittleEndian ? i : n - 1 - i) * 8;
        v |= static_cast<std::uint64_t>(p[i]) << shift;
    }
    m_pos += n;
    return v;
}

float ByteDataReader::readFloat32()
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(take(4)));
}

double ByteDataReader::readFloat64() { return std::bit_cast<double>(take(8)); }

QByteArray ByteDataReader::read(qsizetype n)
{
    if (n < 0 || remaining() < n)
        notEnough();
    QByteArray out(m_data.constData() + m_pos, n);
    m_pos += n;
    return out;
}

QString ByteDataReader::readString()
{
    const qsizetype count = readUint16();
    // A count cut short by the message end reads as 0 through take, so it also yields an empty
    // string and sets wasShort.
    if (count == 0)
        return QString();
    if (remaining() < count)
        notEnough();
    QString out = QString::fromLatin1(m_data.constData() + m_pos, count);
    m_pos += count;
    return out;
}

QString ByteDataReader::readUTFString()
{
    const qsizetype count = readUint16();
    if (count == 0)
        return QString();
    if (remaining() < count)
        notEnough();
    // Decodes only this slice. m_pos advances only after the decode has succeeded, so a malformed
    // string leaves the cursor on its bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(QByteArrayView(m_data.constData() + m_pos, count));
    if (decoder.hasError())
        throw ByteReadError("Malformed UTF-8 text.");
    m_pos += count;
    return out;
}

std::int32_t ByteDataReader::readDecryptKey() const
{
    const qsizetype n = m_data.size();
    if (n < 4)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + n - 4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = (m_order == ByteOrder::LittleEndian ? i : 3 - i) * 8;
        v |= static_cast<std::uint32_t>(p[i]) << shift;
    }
    return static_cast<std::int32_t>(v);
}

void ByteDataReader::requireCount(std::uint64_t count, qsizetype minElementSize) const
{
    const auto room = static_cast<std::uint64_t>(remaining());
    const auto size = static_cast<std::uint64_t>(minElementSize < 1 ? 1 : minElementSize);
    // Divides the room instead of multiplying the count, which cannot overflow. With 10 bytes left
    // and size 4, at most 2 elements pass. A size below 1 is treated as 1.
    if (count > room / size)
        throw ByteReadError("Count larger than the message.");
}
