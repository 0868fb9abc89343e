/*
 * Builds outgoing packets in a little-endian writer and reads received ones through a reader,
 * caching the opcode once known. A received packet reads the native block in place and frees it
 * with free() when destroyed or assigned over; moves hand the block on, so only one packet frees
 * it. Login bodies are XORed with the decimal text of a trailing 4-byte number, and
 * getUint8Content then returns those bytes instead of the plain ones; randDecrypt reverses this
 * for answers.
 */
#include "app/net/msg_packet.h"

#include "native/net/net_exports.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

#include <cstdlib>
#include <cstring>
#include <utility>

MsgPacket::MsgPacket() = default;

MsgPacket::MsgPacket(ReceiveData *pReceiveData) : m_pReceiveData(pReceiveData)
{
    if (!pReceiveData)
        return;
    m_socketId = pReceiveData->socketId;
    m_length = pReceiveData->data && pReceiveData->length > 0 ? pReceiveData->length : 0;
    if (m_length > 0) {
        // Read in place: the block stays alive until destroy().
        m_reader.add(QByteArray::fromRawData(reinterpret_cast<const char *>(pReceiveData->data),
                                             m_length));
    }
}

MsgPacket::~MsgPacket() { releaseNative(); }

// The source gives up the native block, so its destructor frees nothing.
MsgPacket::MsgPacket(MsgPacket &&other) noexcept
    : m_pReceiveData(std::exchange(other.m_pReceiveData, nullptr)),
      m_reader(std::move(other.m_reader)),
      m_writer(std::move(other.m_writer)),
      m_opcode(other.m_opcode),
      m_length(other.m_length),
      m_scrambled(other.m_scrambled),
      m_scrambledBytes(std::move(other.m_scrambledBytes)),
      m_socketId(other.m_socketId)
{
}

MsgPacket &MsgPacket::operator=(MsgPacket &&other) noexcept
{
    if (this != &other) {
        // Frees this packet's own block before taking over the other's.
        releaseNative();
        m_pReceiveData = std::exchange(other.m_pReceiveData, nullptr);
        m_reader = std::move(other.m_reader);
        m_writer = std::move(other.m_writer);
        m_opcode = other.m_opcode;
        m_length = other.m_length;
        m_scrambled = other.m_scrambled;
        m_scrambledBytes = std::move(other.m_scrambledBytes);
        m_socketId = other.m_socketId;
    }
    return *this;
}

void MsgPacket::releaseNative()
{
    if (!m_pReceiveData)
        return;
    // The reader views the block: forget it first so nothing can read freed memory.
    m_reader.reset();
    std::free(m_pReceiveData->data);
    std::free(m_pReceiveData);
    m_pReceiveData = nullptr;
}

void MsgPacket::destroy() { releaseNative(); }

void MsgPacket::initSendMsg(std::uint16_t opcode)
{
    m_opcode = opcode;
    m_writer.writeUint16(opcode);
}

void MsgPacket::writeCharByString(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    m_writer.writeUint8(utf8.isEmpty() ? 0 : static_cast<std::uint8_t>(utf8.at(0)));
}

QString MsgPacket::readCharToString(qsizetype n)
{
    return QString::fromLatin1(m_reader.read(n));
}

QString MsgPacket::readCString2()
{
    if (m_reader.isReadEnd())
        throw ByteReadError("Not enough bytes to read.");
    const std::uint8_t first = m_reader.readUint8();
    qsizetype count = first;
    // Example: bytes 0x85 0x02 give a count of 5 + 128 x 2 = 261; a single first byte 0x05 gives
    // 5.
    if (first & 0x80) {
        if (m_reader.isReadEnd())
            throw ByteReadError("Not enough bytes to read.");
        count = (first & 0x7F) + 128 * static_cast<qsizetype>(m_reader.readUint8());
    }
    if (count == 0)
        return QString();
    return QString::fromLatin1(m_reader.read(count));
}

std::uint16_t MsgPacket::getOpcode()
{
    // An outgoing packet has its opcode from initSendMsg. A received one reads its first u16 here
    // once, and later calls return the cached value.
    if (!m_opcode)
        m_opcode = m_reader.readUint16();
    return *m_opcode;
}

QByteArray MsgPacket::getUint8Content() const
{
    return m_scrambled ? m_scrambledBytes : m_writer.toBytes();
}

std::uint8_t *MsgPacket::getContent()
{
    const QByteArray bytes = getUint8Content();
    m_length = static_cast<int>(bytes.size());
    if (bytes.isEmpty())
        return nullptr;
    auto *copy = static_cast<std::uint8_t *>(std::malloc(static_cast<std::size_t>(bytes.size())));
    if (copy)
        std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return copy;
}

void MsgPacket::initWithResponse(const QByteArray &body, bool scrambled)
{
    m_reader.reset();
    const QByteArray plain = scrambled ? randDecrypt(body) : body;
    m_length = static_cast<int>(plain.size());
    m_reader.add(plain);
}

void MsgPacket::initWithByteData(const QByteArray &bytes)
{
    m_reader.reset();
    m_length = static_cast<int>(bytes.size());
    m_reader.add(bytes);
}

namespace {

void xorWithKey(char *data, qsizetype count, const QString &key)
{
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < count; ++i)
        data[i] = static_cast<char>(data[i] ^ static_cast<char>(key.at(i % n).unicode() & 0xFF));
}

} // namespace

void MsgPacket::randEncryption()
{
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // A random 0..999998 plus the current seconds, truncated to 32 bits. The number is written
    // plain at the end, and its decimal text is the key.
    const auto n = static_cast<std::int32_t>(QRandomGenerator::global()->bounded(999999) + now);
    m_writer.writeInt32(n);
    encryption(QString::number(n));
}

void MsgPacket::encryption(const QString &keyText)
{
    if (keyText.isEmpty())
        return;
    QByteArray bytes = m_writer.toBytes();
    // detach gives a private copy, so the writer's plain bytes stay as written.
    bytes.detach();
    m_length = static_cast<int>(bytes.size());
    // All but the trailing 4-byte number are scrambled. For example, a 10-byte body plus the
    // number gives 14 bytes, of which the first 10 are XORed.
    xorWithKey(bytes.data(), qMax<qsizetype>(0, bytes.size() - 4), keyText);
    m_scrambledBytes = bytes;
    m_scrambled = true;
}

QByteArray MsgPacket::randDecrypt(const QByteArray &bytes)
{
    // Too short to hold the trailing number.
    if (bytes.size() <= 3)
        return bytes;
    ByteDataReader tail(ByteOrder::LittleEndian);
    tail.add(bytes);
    const QString key = QString::number(tail.readDecryptKey());
    // The last 4 bytes are dropped, and the rest are XORed again with the key that readDecryptKey
    // yields from the tail, restoring them.
    QByteArray plain = bytes.left(bytes.size() - 4);
    plain.detach();
    xorWithKey(plain.data(), plain.size(), key);
    return plain;
}
