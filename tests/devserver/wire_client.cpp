/*
 * Supplies the client side of the dev-server tests: HTTP helpers that block on a local event loop,
 * the body scrambling used by the login endpoints, and a raw TCP client for the quote gateway.
 * DevServer starts the server process and records its two ports. Session starts a server, logs in
 * over HTTP, then logs the gateway in with the returned token, and sets loggedIn only when every
 * step succeeds. Gateway frames each message with a two-byte big-endian total length and XORs the
 * payload with the key that requestKey obtains. Received bytes build up in m_rx, so next, waitFor,
 * waitClosed and quietFor all see each other's leftovers.
 */
#include "wire_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <zlib.h>

#include <random>

namespace wire {

// The key repeats over the data, so applying it twice restores the input; an empty key leaves the
// data unchanged.
void xorKey(QByteArray &p, const QByteArray &key)
{
    for (qsizetype i = 0; i < p.size() && !key.isEmpty(); ++i)
        p[i] = static_cast<char>(p[i] ^ key[i % key.size()]);
}

QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QByteArray gunzip(const QByteArray &gz)
{
    z_stream zs{};
    // A window of 15 + 16 tells zlib to expect gzip framing. Only a stream that reaches its end
    // counts, so truncated or corrupt input returns an empty array.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.data()));
    zs.avail_in = static_cast<uInt>(gz.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - zs.avail_out));
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

QByteArray scrambleBody(const QByteArray &plain)
{
    // The static generator has a fixed seed and is shared by every call; its output is added to
    // the current time, and the decimal text of the sum is the XOR key.
    static std::mt19937 rng(12345);
    const auto n = static_cast<int32_t>(rng() % 999999 + QDateTime::currentSecsSinceEpoch());
    QByteArray out = plain;
    xorKey(out, QByteArray::number(n));
    // The number is appended as four bytes so the receiver can rebuild the key; for example, n 123
    // gives the key "123", and the body bytes are XORed with '1', '2' and '3' in turn.
    return out + Writer().u32(static_cast<uint32_t>(n)).b;
}

QByteArray unscrambleBody(const QByteArray &body)
{
    // A body shorter than the 4-byte trailer gives an empty result.
    if (body.size() < 4)
        return {};
    const auto n = static_cast<int32_t>(Reader(body.right(4)).u32());
    QByteArray plain = body.left(body.size() - 4);
    xorKey(plain, QByteArray::number(n));
    return plain;
}

namespace {

HttpReply run(QNetworkReply *reply)
{
    QEventLoop loop;
    // The loop ends when the reply finishes or after kWaitMs, whichever comes first; a timed-out
    // reply reports status 0, because the missing attribute converts to 0.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop is skipped
    // rather than left to run until the timer.
    if (!reply->isFinished())
        loop.exec();
    HttpReply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    // deleteLater frees the reply only once control returns to an event loop, after its status and
    // body have been copied out.
    reply->deleteLater();
    return r;
}

QNetworkAccessManager &manager()
{
    // One manager, created on first use, serves every request in the process.
    static QNetworkAccessManager m;
    return m;
}

} // namespace

HttpReply httpGet(const QString &url)
{
    // fromEncoded keeps the caller's percent-encoding, so paths such as %2B reach the server
    // exactly as written.
    return run(manager().get(QNetworkRequest(QUrl::fromEncoded(url.toUtf8()))));
}

HttpReply httpPost(const QString &url, const QByteArray &body)
{
    QNetworkRequest req(QUrl::fromEncoded(url.toUtf8()));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    return run(manager().post(req, body));
}

DevServer::DevServer(const QStringList &args)
{
    // These tests drive the server's own push timers, so they keep its default intervals.
    if (m_process.start(args, false)) {
        // The ports are set only when the process started; otherwise they keep their prior values.
        httpPort = m_process.httpPort();
        quotePort = m_process.quotePort();
    }
}

DevServer::~DevServer() = default;

Session::Session(const QStringList &args) : server(args)
{
    // Each step runs only if the one before it succeeded; loggedIn stays at its initial value when
    // any step fails.
    if (!server.started())
        return;
    answer = login(server, "demo", "demo123", false);
    if (answer.code == 1 && gw.connectTo(server.quotePort))
        loggedIn = gw.logIn(answer.gatewayToken) == 1;
}

QString DevServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort).arg(path);
}

HttpReply DevServer::fault(const QByteArray &json) const
{
    return httpPost(url(QStringLiteral("/_dev/fault")), json);
}

HttpReply DevServer::push(const QByteArray &json) const
{
    return httpPost(url(QStringLiteral("/_dev/push")), json);
}

LoginAnswer parseLoginAnswer(const QByteArray &plain)
{
    Reader r(plain);
    LoginAnswer a;
    a.code = static_cast<int16_t>(r.u16());
    // Codes 1 and 16 carry the full answer; any other code carries only an error text.
    if (a.code != 1 && a.code != 16) {
        a.errorText = r.str();
        return a;
    }
    a.guestId = r.u32();
    a.userId = r.u32();
    a.gatewayToken = r.str();
    a.quoteIp = r.str();
    a.quotePort = r.u16();
    a.tradeKey = r.str();
    // Unnamed fields are read and dropped to reach the ones after them. The final check turns any
    // answer whose length does not match this layout into code -1.
    r.str();
    r.u16();
    a.visitor = r.u8();
    a.token = r.str();
    r.str();
    a.userName = r.str();
    r.u8();
    r.u32();
    r.str();
    if (!r.ok || r.remaining() != 0)
        a.code = -1; // the answer did not have the layout
    return a;
}

LoginAnswer login(const DevServer &server, const QByteArray &account, const QByteArray &password,
                  bool visitor)
{
    Writer w;
    // The password is sent as its MD5 hex and the whole body is scrambled; a reply that is not 200
    // gives a default answer.
    w.u8(7).str(account).str(md5Hex(password)).str("linux").str("test-device").str("Tessaly4.2.0");
    w.u8(visitor ? 1 : 0).u8(1).u32(0).str("86");
    const HttpReply reply = httpPost(server.url(QStringLiteral("/login/login")), scrambleBody(w.b));
    if (reply.status != 200)
        return LoginAnswer{};
    return parseLoginAnswer(unscrambleBody(reply.body));
}

QByteArray loginRecord(const QByteArray &gatewayToken, uint32_t userId, uint32_t guestId)
{
    Writer w(21100);
    // The client fields are fixed; only the token, user id and guest id come from the caller.
    w.str(gatewayToken).u8(7).str("").str("test-device").u32(3012).u32(1).u64(122);
    w.u32(userId).u32(guestId).u8(2);
    return w.b;
}

bool Gateway::connectTo(uint16_t port)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(kWaitMs);
}

void Gateway::sendRaw(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

void Gateway::send(const QByteArray &payload)
{
    QByteArray p = payload;
    xorKey(p, key);
    // The header counts itself: a 3-byte payload gives a total of 5, sent as the bytes 0 and 5.
    const int total = static_cast<int>(p.size()) + 2;
    QByteArray frame;
    frame.append(static_cast<char>(total >> 8)).append(static_cast<char>(total & 0xFF)).append(p);
    sendRaw(frame);
}

// Reads until m_rx holds at least need bytes. It fails when the deadline passes or the socket
// leaves the connected state, and any partial bytes stay in m_rx for the next call.
bool Gateway::fill(int need, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_rx.size() < need) {
        m_rx += socket.readAll();
        if (m_rx.size() >= need)
            break;
        if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
            return false;
        // The wait is at least 1 ms, which also keeps -1, Qt's value for no timeout, from being
        // passed.
        socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

std::optional<Gateway::Frame> Gateway::next(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (!fill(2, timeoutMs))
        return std::nullopt;
    Frame f;
    f.header = (static_cast<uint8_t>(m_rx[0]) << 8) | static_cast<uint8_t>(m_rx[1]);
    // Headers outside 2..32000 are returned at once with no payload, using up only the two header
    // bytes, so tests can see a bad header the server sent.
    if (f.header < 2 || f.header > 32000) {
        m_rx.remove(0, 2);
        return f;
    }
    // The header is the frame's total length including itself; for example, header 10 means 8
    // payload bytes follow.
    if (!fill(f.header, static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
        return std::nullopt;
    f.payload = m_rx.mid(2, f.header - 2);
    m_rx.remove(0, f.header);
    xorKey(f.payload, key);
    return f;
}

std::optional<QByteArray> Gateway::waitFor(uint16_t opcode, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const auto f = next(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        if (!f)
            return std::nullopt;
        // Frames with header 2 are heartbeats with no payload and are skipped, along with frames
        // carrying other opcodes; a frame that fails to arrive ends the wait with nullopt.
        if (f->header > 2 && f->opcode() == opcode)
            return f->payload;
    }
    return std::nullopt;
}

bool Gateway::requestKey()
{
    // The key is cleared first, so KEY goes out unscrambled and the reply is read with an empty
    // key as well.
    key.clear();
    send("KEY");
    while (const auto f = next()) {
        if (f->header == 2)
            continue;
        if (f->payload.size() < 4)
            return false;
        // The new key is the decimal text of the first 32-bit field of the reply.
        key = QByteArray::number(Reader(f->payload).u32());
        return true;
    }
    return false;
}

int Gateway::logIn(const QByteArray &gatewayToken)
{
    if (!requestKey())
        return -1;
    send(loginRecord(gatewayToken));
    const auto answer = waitFor(21100);
    if (!answer)
        return -1;
    Reader r(*answer);
    r.u16();
    // Returns the signed 16-bit code after the opcode, 1 when accepted, or -1 when there was no
    // key or no reply.
    return static_cast<int16_t>(r.u16());
}

bool Gateway::waitClosed(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Incoming bytes are added to m_rx while waiting; the result is true only if the socket
    // actually reached the unconnected state.
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        m_rx += socket.readAll();
    }
    return socket.state() == QAbstractSocket::UnconnectedState;
}

bool Gateway::quietFor(int ms)
{
    // Anything already buffered, either on the socket or left in m_rx, counts as not quiet;
    // otherwise it waits up to ms for new bytes and reports whether none came.
    m_rx += socket.readAll();
    if (!m_rx.isEmpty())
        return false;
    socket.waitForReadyRead(ms);
    m_rx += socket.readAll();
    return m_rx.isEmpty();
}

} // namespace wire
