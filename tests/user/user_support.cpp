/*
 * Implements the shared test helpers. scrambleWith builds login-service bodies, and MemorySecrets
 * backs the keyring with a hash the fixture owns. LoopbackHttp accepts local connections, collects
 * each request until its headers and its Content-Length body are complete, records it, and answers
 * from the handler. UserHomeTest resets globals and preferences around each test. Reminders and
 * Watch observe notifications for their lifetime, and waitFor keeps the event loop running, so
 * replies delivered through queued network callbacks reach them.
 */
#include "user_support.h"

#include "app/core/event_dispatch.h"
#include "app/core/notify_center.h"
#include "app/core/platform_data.h"
#include "app/data/user_data.h"

#include <QtCore/QFile>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

// For n = -42, the key is the three bytes "-42". Byte i is XORed with key[i % 3], and then
// quint32(-42) is appended as four little-endian bytes. The decimal text always has at least one
// character, so the modulo is well defined; an empty plain body yields only the 4-byte trailer.
QByteArray scrambleWith(const QByteArray &plain, qint32 n)
{
    const QByteArray key = QByteArray::number(n);
    QByteArray out = plain;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i % key.size()]);
    return out + Bytes().u32(quint32(n)).b;
}

// Reading always succeeds; an absent key yields an empty string.
bool MemorySecrets::read(const QString &key, QString *value, QString *)
{
    *value = m_backing->value(key);
    return true;
}

bool MemorySecrets::write(const QString &key, const QString &value, QString *)
{
    // An empty value deletes the key, which lets tests assert that "xtoken" is gone after an exit.
    if (value.isEmpty())
        m_backing->remove(key);
    else
        m_backing->insert(key, value);
    return true;
}

LoopbackHttp::LoopbackHttp()
{
    // Port 0 lets the system pick a free port, which base() and port() report afterwards.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, because one signal can stand for several.
        while (QTcpSocket *s = m_server.nextPendingConnection())
            serve(s);
    });
}

QString LoopbackHttp::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LoopbackHttp::serve(QTcpSocket *socket)
{
    // The buffer is shared with the lambda, so partial reads build up across readyRead signals for
    // this one socket.
    auto buffer = std::make_shared<QByteArray>();
    // The socket deletes itself once the client disconnects, so the responder never owns it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // Returns until the blank line after the headers has arrived; the header part is parsed
        // again on each read until then.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HttpRequest r;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A colon at position 0 or none at all skips the line, which also skips the request
            // line. Names are lower-cased for lookup.
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length header, the length is 0 and the body is empty.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        // For headers ending at offset 100 with a 14-byte body, 118 bytes must be buffered before
        // the request is taken.
        if (buffer->size() < end + 4 + length)
            return;
        r.body = buffer->mid(end + 4, length);
        buffer->clear();
        requests.push_back(r);
        // Without a handler, every request gets a 404 with an empty body.
        const HttpAnswer a = handler ? handler(r) : HttpAnswer{404, {}};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
            + QByteArray::number(a.body.size())
            + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(out);
        // Closing after the write matches "Connection: close", so each connection carries exactly
        // one request.
        socket->disconnectFromHost();
    });
}

// The home variable must be set before the resets and Init, so the store file lands in the
// temporary directory. The in-memory secret store is installed before Init reads anything.
void UserHomeTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
    qputenv("TESSALY_HOME", home.path().toUtf8());
    Global::resetForTest();
    UserDefault::resetForTest();
    UserDefault::setSecretStore(std::make_unique<MemorySecrets>(&keyring));
    ASSERT_TRUE(UserDefault::Init());
    // Fixes the device id that the login bodies embed as "dev-7".
    PlatformData::strUUID = QStringLiteral("dev-7");
    UserData::GetInstance().clear();
}

void UserHomeTest::TearDown()
{
    UserData::GetInstance().clear();
    UserDefault::resetForTest();
    Global::resetForTest();
    qunsetenv("TESSALY_HOME");
}

QByteArray UserHomeTest::prefsFile() const
{
    QFile f(UserDefault::storeFilePath());
    // A store file that is absent or unreadable reads as empty, so "does not contain" checks still
    // pass.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()> &condition)
{
    // 30 s is only an upper bound; qWaitFor returns as soon as the condition holds.
    return QTest::qWaitFor(condition, 30000);
}

Reminders::Reminders()
{
    // Each reminder's data is taken as RemindData, and only its message text is kept.
    m_id = NotifyCenter::GetInstance().addObserver(
        QStringLiteral("onAddRemindInfo"),
        [this](const QVariant &d) { texts << d.value<RemindData>().message; });
}

Reminders::~Reminders() { NotifyCenter::GetInstance().removeCallback(m_id); }

Watch::Watch(const char *name)
{
    // Every post of the notification counts, and the latest data replaces the previous one.
    m_id = NotifyCenter::GetInstance().addObserver(QString::fromLatin1(name), [this](const QVariant &d) {
        ++count;
        last = d;
    });
}

Watch::~Watch() { NotifyCenter::GetInstance().removeCallback(m_id); }
