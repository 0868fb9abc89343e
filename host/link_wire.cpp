/*
 * Encodes and decodes link frames and the raw packet bodies inside them. FrameReader gathers
 * socket bytes and hands out whole frames, tracking a read offset so the buffer moves only when
 * compacted.
 */
#include "host/link_wire.h"

#include <QtEndian>

namespace tessaly::host {

QByteArray encodeFrame(LinkOp op, const QByteArray& body)
{
    QByteArray out;
    out.resize(5 + body.size());
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    out[4] = static_cast<char>(op);
    std::copy(body.cbegin(), body.cend(), out.begin() + 5);
    return out;
}

std::optional<LinkFrame> FrameReader::next()
{
    if (m_failed)
        return std::nullopt;
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < 5)
        return std::nullopt;
    const char* head = m_buffer.constData() + m_offset;
    const quint32 length = qFromBigEndian<quint32>(head);
    // Judged from the header alone, so an oversized length fails at once instead of waiting for
    // its body to arrive.
    if (length > kMaxFrameBody) {
        m_failed = true;
        return std::nullopt;
    }
    if (available < 5 + static_cast<qsizetype>(length))
        return std::nullopt;
    LinkFrame frame{static_cast<LinkOp>(static_cast<uint8_t>(head[4])), QByteArray(head + 5, length)};
    m_offset += 5 + length;
    // Compact once the consumed part dominates, so a long-lived link does not grow its buffer.
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 65536 && m_offset * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return frame;
}

QByteArray encodePacket(int32_t windowIndex, uint16_t socketId, const uint8_t* data, int32_t length)
{
    // A negative length counts as zero. Window index 3, socket 7 and two data bytes give an
    // eight-byte body: 00 00 00 03 00 07 followed by the two bytes.
    const int32_t n = length > 0 ? length : 0;
    QByteArray body;
    body.resize(6 + n);
    qToBigEndian<qint32>(windowIndex, body.data());
    qToBigEndian<quint16>(socketId, body.data() + 4);
    if (n > 0)
        std::copy(data, data + n, reinterpret_cast<uint8_t*>(body.data()) + 6);
    return body;
}

std::optional<PacketView> decodePacket(const QByteArray& body)
{
    if (body.size() < 6)
        return std::nullopt;
    PacketView view;
    view.windowIndex = qFromBigEndian<qint32>(body.constData());
    view.socketId = qFromBigEndian<quint16>(body.constData() + 4);
    // The view points into body, so it is usable only while that array lives unchanged.
    view.data = reinterpret_cast<const uint8_t*>(body.constData()) + 6;
    view.length = static_cast<int32_t>(body.size() - 6);
    return view;
}

} // namespace tessaly::host
