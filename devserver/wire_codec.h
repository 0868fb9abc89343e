#pragma once
// The server side of the gateway and login-service byte formats: little-endian packet
// writing and checked reading, gateway frames, the per-connection key scrambling and the
// self-keyed scrambling of login bodies. Written apart from the terminal's own codec so
// that a mistake on one side shows up against the other.

#include <QtCore/QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace devserver {

// Frames are a big-endian u16 total length (counting itself) and the payload.
constexpr int kMaxFrame = 32000;
constexpr int kMaxPayload = kMaxFrame - 2;

// Appends little-endian fields to a payload. Strings are a u16 byte count and the bytes.
class PacketWriter
{
public:
    PacketWriter() = default;
    explicit PacketWriter(uint16_t opcode) { u16(opcode); }

    PacketWriter &u8(uint8_t v);
    PacketWriter &i8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
    PacketWriter &u16(uint16_t v);
    PacketWriter &i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    PacketWriter &u32(uint32_t v);
    PacketWriter &i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    PacketWriter &u64(uint64_t v);
    PacketWriter &i64(int64_t v) { return u64(static_cast<uint64_t>(v)); }
    // Bytes as they are (UTF-8 for texts beyond ASCII); longer than 65535 bytes is cut.
    PacketWriter &str(const QByteArray &bytes);
    PacketWriter &str(const std::string &bytes) { return str(QByteArray::fromStdString(bytes)); }
    PacketWriter &str(const char *bytes) { return str(QByteArray(bytes)); }
    PacketWriter &raw(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads little-endian fields; any read past the end marks the reader failed and yields 0
// or empty, so a handler checks ok() once after reading everything it needs.
class PacketReader
{
public:
    explicit PacketReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    uint8_t u8();
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64();
    int64_t i64() { return static_cast<int64_t>(u64()); }
    QByteArray str();

    bool ok() const { return m_ok; }
    int remaining() const { return static_cast<int>(m_bytes.size()) - m_pos; }

private:
    bool take(int n);

    QByteArray m_bytes;
    int m_pos = 0;
    bool m_ok = true;
};

// The frame of one payload, or an empty array when the payload is empty or too long.
QByteArray encodeFrame(const QByteArray &payload);

// What a client sends, cut into frames: a big-endian u16 length that counts itself, then the
// payload. A length of 2 is a heartbeat.
class FrameReader
{
public:
    enum class Next { Payload, Heartbeat, Incomplete, BadHeader };

    void append(const QByteArray &bytes) { m_rx.append(bytes); }
    // Takes the next whole frame off the front. BadHeader: a length outside 2..kMaxFrame
    // (in badHeader()); everything buffered is dropped, since nothing after it can be framed.
    Next next(QByteArray &payload);
    int badHeader() const { return m_badHeader; }

private:
    QByteArray m_rx;
    int m_badHeader = 0;
};

// XORs byte i with key[i % key.size()], i counted from 0 for every payload.
void xorWithKey(QByteArray &payload, const QByteArray &key);

// Login bodies: a trailing little-endian int32 whose decimal text keys the XOR of the bytes
// before it. `unscrambleBody` gives the plain fields, or nothing for a body under 5 bytes.
std::optional<QByteArray> unscrambleBody(const QByteArray &body);
QByteArray scrambleBody(const QByteArray &plain, uint32_t randomPart, int64_t nowSeconds);

} // namespace devserver
