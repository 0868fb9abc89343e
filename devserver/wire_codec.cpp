/*
 * Implements the byte formats declared in the header. PacketWriter appends fields low byte first.
 * PacketReader bounds-checks every read through take() and latches failure. FrameReader cuts a
 * buffered stream at big-endian lengths, and encodeFrame is its inverse. xorWithKey is its own
 * inverse, which lets scrambleBody and unscrambleBody share it, keyed by the decimal text of a
 * trailing int32.
 */
#include "devserver/wire_codec.h"

namespace devserver {

PacketWriter &PacketWriter::u8(uint8_t v)
{
    m_bytes.append(static_cast<char>(v));
    return *this;
}

PacketWriter &PacketWriter::u16(uint16_t v)
{
    // For example, u16(0x1234) appends 0x34 and then 0x12; wider writers compose these halves the
    // same way.
    u8(static_cast<uint8_t>(v));
    return u8(static_cast<uint8_t>(v >> 8));
}

PacketWriter &PacketWriter::u32(uint32_t v)
{
    u16(static_cast<uint16_t>(v));
    return u16(static_cast<uint16_t>(v >> 16));
}

PacketWriter &PacketWriter::u64(uint64_t v)
{
    u32(static_cast<uint32_t>(v));
    return u32(static_cast<uint32_t>(v >> 32));
}

PacketWriter &PacketWriter::str(const QByteArray &bytes)
{
    // Cutting the text at 65535 bytes keeps its length within the u16 prefix.
    const QByteArray cut = bytes.left(0xFFFF);
    u16(static_cast<uint16_t>(cut.size()));
    m_bytes.append(cut);
    return *this;
}

PacketWriter &PacketWriter::raw(const QByteArray &bytes)
{
    m_bytes.append(bytes);
    return *this;
}

bool PacketReader::take(int n)
{
    // Once failed, the reader stays failed: later reads return 0 or empty and never move m_pos.
    if (!m_ok || remaining() < n) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t PacketReader::u8()
{
    if (!take(1))
        return 0;
    return static_cast<uint8_t>(m_bytes[m_pos++]);
}

uint16_t PacketReader::u16()
{
    if (!take(2))
        return 0;
    // Reading lo in its own statement fixes the order of the two byte reads. take(2) has already
    // checked that both bytes exist.
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
}

uint32_t PacketReader::u32()
{
    if (!take(4))
        return 0;
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
}

uint64_t PacketReader::u64()
{
    if (!take(8))
        return 0;
    const uint64_t lo = u32();
    return lo | (static_cast<uint64_t>(u32()) << 32);
}

QByteArray PacketReader::str()
{
    // When the length read fails, n is 0 and take(0) still fails because m_ok is false, so the
    // result is empty.
    const int n = u16();
    if (!take(n))
        return {};
    QByteArray out = m_bytes.mid(m_pos, n);
    m_pos += n;
    return out;
}

FrameReader::Next FrameReader::next(QByteArray &payload)
{
    if (m_rx.size() < 2)
        return Next::Incomplete;
    // Bytes 0x00 0x07 give a total of 7, a 2-byte header plus a 5-byte payload.
    const int total = (static_cast<uint8_t>(m_rx[0]) << 8) | static_cast<uint8_t>(m_rx[1]);
    // A total under 2 cannot hold its own header, and after one bad length the framing of the rest
    // is lost.
    if (total < 2 || total > kMaxFrame) {
        m_badHeader = total;
        m_rx.clear();
        return Next::BadHeader;
    }
    if (m_rx.size() < total)
        return Next::Incomplete;
    payload = m_rx.mid(2, total - 2);
    m_rx.remove(0, total);
    // A total of exactly 2 leaves an empty payload, which is the heartbeat.
    return total == 2 ? Next::Heartbeat : Next::Payload;
}

QByteArray encodeFrame(const QByteArray &payload)
{
    // An empty payload would frame as total 2 and read back as a heartbeat.
    if (payload.isEmpty() || payload.size() > kMaxPayload)
        return {};
    const int total = static_cast<int>(payload.size()) + 2;
    QByteArray frame;
    frame.reserve(total);
    frame.append(static_cast<char>(total >> 8));
    frame.append(static_cast<char>(total & 0xFF));
    frame.append(payload);
    return frame;
}

void xorWithKey(QByteArray &payload, const QByteArray &key)
{
    if (key.isEmpty())
        return;
    const qsizetype k = key.size();
    char *p = payload.data();
    for (qsizetype i = 0; i < payload.size(); ++i)
        p[i] = static_cast<char>(p[i] ^ key[i % k]);
}

std::optional<QByteArray> unscrambleBody(const QByteArray &body)
{
    if (body.size() < 5)
        return std::nullopt;
    PacketReader tail(body.right(4));
    // For example, n = 123 gives key "123"; a negative n keys with its minus sign included.
    const int32_t n = tail.i32();
    QByteArray plain = body.left(body.size() - 4);
    xorWithKey(plain, QByteArray::number(n));
    return plain;
}

QByteArray scrambleBody(const QByteArray &plain, uint32_t randomPart, int64_t nowSeconds)
{
    // n is randomPart mod 999999 plus nowSeconds, narrowed to int32. With randomPart 1000000 and
    // nowSeconds 100, n = 1 + 100 = 101 and the key is "101".
    const auto n = static_cast<int32_t>(static_cast<int64_t>(randomPart % 999999) + nowSeconds);
    QByteArray out = plain;
    xorWithKey(out, QByteArray::number(n));
    PacketWriter trailer;
    // The trailer goes after the scrambled bytes, where unscrambleBody reads its last 4 bytes.
    trailer.i32(n);
    out.append(trailer.bytes());
    return out;
}

} // namespace devserver
