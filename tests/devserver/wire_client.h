#pragma once
// Test side of the dev server: starts it as a process, and speaks its protocols with a client
// written here from the wire formats (framing, key, XOR, login-body scrambling), sharing no
// code with the server or the terminal.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtNetwork/QTcpSocket>

#include "support/dev_server_process.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wire {

constexpr int kWaitMs = 20000; // generous: the machine may be loaded

// Little-endian fields; strings are a u16 count and that many bytes.
class Writer
{
public:
    Writer() = default;
    explicit Writer(uint16_t opcode) { u16(opcode); }
    Writer &u8(uint8_t v) { b.append(static_cast<char>(v)); return *this; }
    Writer &u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Writer &u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Writer &u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
    Writer &str(const QByteArray &s) { u16(static_cast<uint16_t>(s.size())); b.append(s); return *this; }
    QByteArray b;
};

class Reader
{
public:
    explicit Reader(QByteArray bytes) : b(std::move(bytes)) {}
    uint64_t le(int n)
    {
        if (pos + n > b.size()) { ok = false; pos = static_cast<int>(b.size()); return 0; }
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(b[pos + i]);
        pos += n;
        return v;
    }
    uint8_t u8() { return static_cast<uint8_t>(le(1)); }
    uint16_t u16() { return static_cast<uint16_t>(le(2)); }
    uint32_t u32() { return static_cast<uint32_t>(le(4)); }
    int64_t i64() { return static_cast<int64_t>(le(8)); }
    QByteArray str()
    {
        const int n = u16();
        if (pos + n > b.size()) { ok = false; return {}; }
        QByteArray s = b.mid(pos, n);
        pos += n;
        return s;
    }
    int remaining() const { return static_cast<int>(b.size()) - pos; }
    QByteArray b;
    int pos = 0;
    bool ok = true;
};

void xorKey(QByteArray &p, const QByteArray &key);
QByteArray md5Hex(const QByteArray &text);
QByteArray gunzip(const QByteArray &gz);
// Login bodies: append an int32 n, XOR the bytes before it with the decimal text of n.
QByteArray scrambleBody(const QByteArray &plain);
QByteArray unscrambleBody(const QByteArray &body);

struct HttpReply
{
    int status = 0;
    QByteArray body;
};
HttpReply httpGet(const QString &url);
HttpReply httpPost(const QString &url, const QByteArray &body);

// The dev server as a child process; ports are read from its "listening" line.
class DevServer
{
public:
    explicit DevServer(const QStringList &args = {});
    ~DevServer();
    bool started() const { return httpPort != 0 && quotePort != 0; }
    QString url(const QString &path) const;
    HttpReply fault(const QByteArray &json) const;
    HttpReply push(const QByteArray &json) const;

    uint16_t httpPort = 0;
    uint16_t quotePort = 0;

private:
    DevServerProcess m_process;
};

struct LoginAnswer
{
    int code = 0;
    uint32_t guestId = 0, userId = 0;
    QByteArray gatewayToken, quoteIp, tradeKey, token, userName, errorText;
    uint16_t quotePort = 0;
    int visitor = 0;
};
LoginAnswer login(const DevServer &server, const QByteArray &account, const QByteArray &password,
                  bool visitor);
LoginAnswer parseLoginAnswer(const QByteArray &plain);

// One gateway connection: frames, the key and the XOR.
class Gateway
{
public:
    struct Frame
    {
        int header = 0;        // the frame's length field
        QByteArray payload;    // descrambled
        uint16_t opcode() const { return payload.size() >= 2 ? Reader(payload).u16() : 0; }
    };

    bool connectTo(uint16_t port);
    void sendRaw(const QByteArray &bytes);
    void send(const QByteArray &payload); // scrambled once the key is known
    // The next frame; a header outside 2..32000 comes back as it is, with no payload.
    std::optional<Frame> next(int timeoutMs = kWaitMs);
    // Skips frames until one with this opcode arrives.
    std::optional<QByteArray> waitFor(uint16_t opcode, int timeoutMs = kWaitMs);
    bool requestKey();
    // "KEY", then 21100 with the token; the login result.
    int logIn(const QByteArray &gatewayToken);
    bool waitClosed(int timeoutMs = kWaitMs);
    // True when no byte arrives within the time.
    bool quietFor(int ms);

    QByteArray key;
    QTcpSocket socket;

private:
    bool fill(int need, int timeoutMs);
    QByteArray m_rx;
};

QByteArray loginRecord(const QByteArray &gatewayToken, uint32_t userId = 0, uint32_t guestId = 0);

// A started dev server with the demo account logged in over HTTP and on one gateway connection.
struct Session
{
    explicit Session(const QStringList &args = {});
    DevServer server;
    LoginAnswer answer;
    Gateway gw;
    bool loggedIn = false;
};

} // namespace wire
