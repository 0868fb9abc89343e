#pragma once
// Typed writes into one growing byte block, in the byte order chosen at construction. The
// block is the writer's own; toBytes() hands out a copy-on-write view of it, so taking the
// content of a single message costs no copy.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

enum class ByteOrder { LittleEndian, BigEndian };

class ByteDataWriter
{
public:
    explicit ByteDataWriter(ByteOrder order = ByteOrder::LittleEndian) : m_order(order) {}

    void writeUint8(std::uint8_t v) { m_bytes.append(static_cast<char>(v)); }
    void writeInt8(std::int8_t v) { writeUint8(static_cast<std::uint8_t>(v)); }
    void writeUint16(std::uint16_t v) { put(v, 2); }
    void writeInt16(std::int16_t v) { put(static_cast<std::uint16_t>(v), 2); }
    void writeUint32(std::uint32_t v) { put(v, 4); }
    void writeInt32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    void writeUint64(std::uint64_t v) { put(v, 8); }
    void writeInt64(std::int64_t v) { put(static_cast<std::uint64_t>(v), 8); }
    void writeFloat32(float x);
    void writeFloat64(double x);

    // A u16 count of UTF-16 code units, then each unit's low byte. The count is at most
    // 65535: a longer text is cut there, so the count always matches the bytes that follow.
    void writeString(const QString &s);
    // The same with a one-byte count, cut at 255 units.
    void write255String(const QString &s);
    // A u16 count of UTF-8 bytes, then the bytes; cut at the last whole character that fits.
    void writeUTFString(const QString &s);
    void write(const QByteArray &bytes) { m_bytes.append(bytes); }

    QByteArray toBytes() const { return m_bytes; }
    qsizetype size() const { return m_bytes.size(); }

private:
    void put(std::uint64_t v, int n);

    ByteOrder m_order;
    QByteArray m_bytes;
};
