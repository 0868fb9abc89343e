#pragma once
// What the user tests share: a temporary TESSALY_HOME with a keyring held in memory, a byte
// builder for hand-made packets and the login service's scrambling, and a loopback HTTP
// responder that records each request and answers it from the case's own handler.

#include "app/core/global.h"
#include "app/core/secure_store.h"
#include "app/core/user_default.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Little-endian fields written by hand, independent of the code under test.
struct Bytes
{
    QByteArray b;
    Bytes &i8(int v) { b.append(char(v & 0xFF)); return *this; }
    Bytes &u8(int v) { return i8(v); }
    Bytes &u16(unsigned v) { i8(int(v)); return i8(int(v >> 8)); }
    Bytes &i16(int v) { return u16(unsigned(v) & 0xFFFF); }
    Bytes &u32(unsigned v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Bytes &str(const QByteArray &s) { u16(unsigned(s.size())); b.append(s); return *this; }
    Bytes &raw(const QByteArray &s) { b.append(s); return *this; }
};

// The login service's scrambling with a chosen number: the body XORed with the number's
// decimal text, then the number as a little-endian int32.
QByteArray scrambleWith(const QByteArray &plain, qint32 n);

class MemorySecrets : public SecretStore
{
public:
    explicit MemorySecrets(QHash<QString, QString> *backing) : m_backing(backing) {}
    bool read(const QString &key, QString *value, QString *) override;
    bool write(const QString &key, const QString &value, QString *) override;

private:
    QHash<QString, QString> *m_backing;
};

struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct HttpAnswer
{
    int status = 200;
    QByteArray body;
};

class LoopbackHttp : public QObject
{
public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;
    LoopbackHttp();
    quint16 port() const { return m_server.serverPort(); }
    QString base() const;
    Handler handler;
    std::vector<HttpRequest> requests;

private:
    void serve(QTcpSocket *socket);
    QTcpServer m_server;
};

// A fresh home, preferences with the in-memory keyring, and the configuration's login and
// user-data addresses on the loopback responder.
class UserHomeTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QHash<QString, QString> keyring;

    void SetUp() override;
    void TearDown() override;
    QByteArray prefsFile() const;
};

// Collects the texts of the reminders (error and info notices) posted while it lives.
class Reminders
{
public:
    Reminders();
    ~Reminders();
    QStringList texts;

private:
    qint64 m_id = 0;
};

// Counts the posts of one notification and keeps the last data.
class Watch
{
public:
    explicit Watch(const char *name);
    ~Watch();
    int count = 0;
    QVariant last;

private:
    qint64 m_id = 0;
};

// Waits on the event loop for the condition, generously.
bool waitFor(const std::function<bool()> &condition);
