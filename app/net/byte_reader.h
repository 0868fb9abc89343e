#pragma once
// Typed reads over the bytes of one message, file or answer, in the byte order chosen at
// construction. Reads never go past the bytes that remain: a typed read that does not fit
// gives 0 and consumes nothing; a read whose bytes must follow (a string after its count, a
// raw block) throws ByteReadError instead, so the caller drops the whole message.
//
// The reader does not own what it reads when given a view (a received native block); the
// owner keeps it alive for the reader's life. Everything a read returns is a copy.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <stdexcept>

#include "app/net/byte_writer.h"

class ByteReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ByteDataReader
{
public:
    explicit ByteDataReader(ByteOrder order = ByteOrder::LittleEndian) : m_order(order) {}

    // Queues more bytes after those not yet read. The first chunk is read in place; a later
    // chunk joins the unread rest into one block.
    void add(const QByteArray &bytes);
    // Forgets everything queued.
    void reset();

    std::uint8_t readUint8() { return static_cast<std::uint8_t>(take(1)); }
    std::int8_t readInt8() { return static_cast<std::int8_t>(take(1)); }
    std::uint16_t readUint16() { return static_cast<std::uint16_t>(take(2)); }
    std::int16_t readInt16() { return static_cast<std::int16_t>(take(2)); }
    std::uint32_t readUint32() { return static_cast<std::uint32_t>(take(4)); }
    std::int32_t readInt32() { return static_cast<std::int32_t>(take(4)); }
    std::uint64_t readUint64() { return take(8); }
    std::int64_t readInt64() { return static_cast<std::int64_t>(take(8)); }
    float readFloat32();
    double readFloat64();

    // The next n bytes; throws when fewer remain.
    QByteArray read(qsizetype n);
    // u16 count, then that many bytes, each one character (U+0000 to U+00FF).
    QString readString();
    // u16 count, then that many bytes decoded as UTF-8; malformed UTF-8 throws.
    QString readUTFString();
    // The int32 in the last 4 queued bytes, without moving the read position (0 when fewer
    // than 4 bytes are queued).
    std::int32_t readDecryptKey() const;

    bool isReadEnd() const { return remaining() == 0; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    // True once a typed read found fewer bytes than it needed (the message was cut short).
    bool wasShort() const { return m_short; }

    // Throws unless `count` elements of at least `minElementSize` bytes each can still follow;
    // every loop or allocation sized by a count from the outside checks it first.
    void requireCount(std::uint64_t count, qsizetype minElementSize) const;

private:
    std::uint64_t take(int n);

    ByteOrder m_order;
    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_short = false;
};
