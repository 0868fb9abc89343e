#pragma once
// The frames of the private window link between the main process and a window process.
//
// A frame is a u32 big-endian body length, a u8 operation and the body. Bodies are written with
// QDataStream (Qt 6.4 format), except packets, which carry raw bytes. Either side drops the link
// on a frame it cannot read, so a garbled stream never turns into half-applied state.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace tessaly::host {

enum class LinkOp : uint8_t {
    // window -> host
    Hello = 1,      // token
    Create = 2,     // call id, key, data, title, width, height
    Emit = 3,       // target key, text (the host stamps the sender)
    Restore = 4,    // key
    Listen = 5,     // key whose events this window wants
    Unlisten = 6,   // key
    Regist = 7,     // window index
    Unregist = 8,   // window index
    Clear = 9,      // socket id
    Send = 10,      // socket id, bytes
    // host -> window
    Welcome = 64,   // key, data, title, width, height
    Created = 65,   // call id, error text (empty on success)
    Event = 66,     // key, event map
    RestoreSelf = 67,
    Packet = 68,    // window index, socket id, bytes
    Cleared = 69,   // socket id
};

// Bodies larger than this end the link: nothing legitimate comes near it.
inline constexpr uint32_t kMaxFrameBody = 16u * 1024u * 1024u;

struct LinkFrame {
    LinkOp op;
    QByteArray body;
};

QByteArray encodeFrame(LinkOp op, const QByteArray& body);

// Splits a byte stream into frames; after a framing error it stays failed.
class FrameReader {
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next complete frame, if any.
    std::optional<LinkFrame> next();
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_failed = false;
};

// Packet bodies: index (i32), socket id (u16), then the bytes.
QByteArray encodePacket(int32_t windowIndex, uint16_t socketId, const uint8_t* data, int32_t length);
struct PacketView {
    int32_t windowIndex;
    uint16_t socketId;
    const uint8_t* data;
    int32_t length;
};
std::optional<PacketView> decodePacket(const QByteArray& body);

} // namespace tessaly::host
