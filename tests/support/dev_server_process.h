#pragma once
// The dev server as a child process of a test: started on free loopback ports, its ports read
// from the "devserver listening name=PORT ..." line it prints, killed when the object goes.
// Tests that talk to the real stand-in services add dev_server_process.cpp to their sources.

#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

class DevServerProcess
{
public:
    DevServerProcess();
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // The built dev server's path, empty when it was not built (a test then skips).
    static QString program();

    // Starts it with extra arguments; false, with the reason in error(), when it does not
    // report its ports. With quietTimers the news, live and trade-state pushes are off unless
    // the arguments give their intervals.
    bool start(const QStringList &arguments = {}, bool quietTimers = true);
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }

    // A port it reported ("http", "quote", ...), 0 when it named none of that name.
    quint16 port(const QString &name) const { return m_ports.value(name, 0); }
    quint16 httpPort() const { return port(QStringLiteral("http")); }
    quint16 quotePort() const { return port(QStringLiteral("quote")); }
    // "http://127.0.0.1:PORT" of its HTTP service.
    QString httpBase() const;
    // The address of its network configuration document, for TESSALY_CONFIG_URL.
    QString configUrl() const;
    const QString &error() const { return m_error; }

    // POSTs a control command to "/_dev/<path>" and returns the HTTP status (0 when the
    // server did not answer), with the answer's body in body when given.
    int control(const QString &path, const QByteArray &json = {}, QByteArray *body = nullptr) const;

private:
    QProcess m_process;
    QHash<QString, quint16> m_ports;
    QString m_error;
};
