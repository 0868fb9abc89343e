#pragma once
// The application's message unit. An outgoing packet writes a u16 opcode and its fields,
// little-endian, and hands its bytes to the native socket or to an HTTP body. A received
// packet reads, in place, the block that the native library handed over, and owns that block
// (and its ReceiveData record) until destroy() or its destructor frees both with free().
// A packet can also read an HTTP answer (undoing the login service's body scrambling first)
// or the bytes of a file.

#include "app/net/byte_reader.h"
#include "app/net/byte_writer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

struct ReceiveData;

class MsgPacket
{
public:
    // An outgoing packet.
    MsgPacket();
    // A received packet; takes ownership of the record and its block (null gives an empty
    // reader that owns nothing).
    explicit MsgPacket(ReceiveData *pReceiveData);
    ~MsgPacket();
    MsgPacket(MsgPacket &&other) noexcept;
    MsgPacket &operator=(MsgPacket &&other) noexcept;
    MsgPacket(const MsgPacket &) = delete;
    MsgPacket &operator=(const MsgPacket &) = delete;

    void initSendMsg(std::uint16_t opcode);

    void writeUint8(std::uint8_t v) { m_writer.writeUint8(v); }
    void writeInt8(std::int8_t v) { m_writer.writeInt8(v); }
    void writeBoolean(bool v) { m_writer.writeUint8(v ? 1 : 0); }
    void writeUint16(std::uint16_t v) { m_writer.writeUint16(v); }
    void writeInt16(std::int16_t v) { m_writer.writeInt16(v); }
    void writeUint32(std::uint32_t v) { m_writer.writeUint32(v); }
    void writeInt32(std::int32_t v) { m_writer.writeInt32(v); }
    void writeUint64(std::uint64_t v) { m_writer.writeUint64(v); }
    void writeInt64(std::int64_t v) { m_writer.writeInt64(v); }
    void writeFloat64(double v) { m_writer.writeFloat64(v); }
    void writeString(const QString &s) { m_writer.writeString(s); }
    void write255String(const QString &s) { m_writer.write255String(s); }
    void writeUTFString(const QString &s) { m_writer.writeUTFString(s); }
    // One byte: the first byte of the text's UTF-8 form, 0 for the empty text.
    void writeCharByString(const QString &s);
    void writeBytes(const QByteArray &bytes) { m_writer.write(bytes); }

    std::uint8_t readUint8() { return m_reader.readUint8(); }
    std::int8_t readInt8() { return m_reader.readInt8(); }
    bool readBoolean() { return m_reader.readUint8() != 0; }
    std::uint16_t readUint16() { return m_reader.readUint16(); }
    std::int16_t readInt16() { return m_reader.readInt16(); }
    std::uint32_t readUint32() { return m_reader.readUint32(); }
    std::int32_t readInt32() { return m_reader.readInt32(); }
    std::uint64_t readUint64() { return m_reader.readUint64(); }
    std::int64_t readInt64() { return m_reader.readInt64(); }
    double readFloat64() { return m_reader.readFloat64(); }
    QString readString() { return m_reader.readString(); }
    QString readUTFString() { return m_reader.readUTFString(); }
    // The next byte as a one-byte block; throws past the end.
    QByteArray readChar() { return m_reader.read(1); }
    // n bytes, each one character; throws when fewer remain.
    QString readCharToString(qsizetype n);
    // A one- or two-byte count (high bit of the first byte set: low 7 bits + 128 x the next
    // byte), then that many bytes, each one character.
    QString readCString2();

    // Throws unless `count` elements of at least `minElementSize` bytes can still follow.
    void requireCount(std::uint64_t count, qsizetype minElementSize) const
    {
        m_reader.requireCount(count, minElementSize);
    }
    qsizetype remaining() const { return m_reader.remaining(); }
    bool isReadEnd() const { return m_reader.isReadEnd(); }

    // The recorded opcode; on a reading packet the first call reads it as a u16.
    std::uint16_t getOpcode();
    // The bytes to send (scrambled when scrambled) in a new block of C memory of exactly
    // length() bytes; the caller frees it with free(). Null for an empty packet.
    std::uint8_t *getContent();
    // The same bytes as a byte array, for an HTTP body.
    QByteArray getUint8Content() const;

    // Makes the packet a reader over an HTTP answer's body; with `scrambled`, the login
    // service's scrambling is undone first.
    void initWithResponse(const QByteArray &body, bool scrambled);
    // Makes the packet a little-endian reader over the bytes.
    void initWithByteData(const QByteArray &bytes);

    // Login-body scrambling: appends a per-message number and scrambles with its decimal
    // text; the last 4 bytes stay plain.
    void randEncryption();
    void encryption(const QString &keyText);
    // Undoes the scrambling of an answer in place: removes the trailing number and restores
    // the bytes before it. Three bytes or fewer are left as they are.
    static QByteArray randDecrypt(const QByteArray &bytes);

    // Frees the native block and its record (a received packet only); safe to call twice.
    void destroy();

    int length() const { return m_length; }
    std::uint16_t socketId() const { return m_socketId; }
    bool isScrambled() const { return m_scrambled; }

private:
    void releaseNative();

    ReceiveData *m_pReceiveData = nullptr;
    ByteDataReader m_reader{ByteOrder::LittleEndian};
    ByteDataWriter m_writer{ByteOrder::LittleEndian};
    std::optional<std::uint16_t> m_opcode;
    int m_length = 0;
    bool m_scrambled = false;
    QByteArray m_scrambledBytes;
    std::uint16_t m_socketId = 0;
};
