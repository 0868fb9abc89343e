/*
 * Runs the built dev server from TESSALY_BIN_DIR as a child process and waits up to 30 seconds for
 * its first stdout line. It then parses name=port words from that line into m_ports. start stops
 * any earlier process first and puts a reason in m_error on each failure path; stop kills the
 * child, and the destructor calls stop. The URL helpers build on the reported http port. control
 * sends a blocking JSON POST to the server's /_dev/ endpoints on a local event loop.
 */
#include "support/dev_server_process.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {
// One limit in milliseconds for starting, for reading the first line, for the kill to finish and
// for a control request.
constexpr int kStartMs = 30000;
}

DevServerProcess::DevServerProcess() = default;

DevServerProcess::~DevServerProcess() { stop(); }

QString DevServerProcess::program()
{
    const QString path = qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/devserver");
    return QFileInfo(path).isExecutable() ? path : QString();
}

bool DevServerProcess::start(const QStringList &arguments, bool quietTimers)
{
    stop();
    m_ports.clear();
    m_error.clear();
    const QString path = program();
    if (path.isEmpty()) {
        m_error = QStringLiteral("the dev server is not built");
        return false;
    }
    QStringList args = arguments;
    // Each interval the caller did not name is added with 0; for example, arguments
    // {"--live-interval-ms", "500"} keep 500 and get the other two set to 0.
    for (const char *name : {"--news-interval-ms", "--live-interval-ms", "--state-interval-ms"}) {
        if (quietTimers && !args.contains(QLatin1String(name)))
            args << QLatin1String(name) << QStringLiteral("0");
    }
    // stderr goes straight to the test's own stderr, so only the status line and later output are
    // read from stdout.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(path, args);
    if (!m_process.waitForStarted(kStartMs)) {
        m_error = QStringLiteral("the dev server did not start: ") + m_process.errorString();
        return false;
    }
    QByteArray out;
    const QDeadlineTimer deadline(kStartMs);
    // The line may arrive in several chunks, so reading goes on until a newline appears, the
    // deadline passes or the process exits.
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        out += m_process.readAllStandardOutput();
    }
    // With no newline, indexOf gives -1 and left keeps everything that was read.
    const QByteArray line = out.left(out.indexOf('\n'));
    if (!line.startsWith("devserver listening")) {
        m_error = QStringLiteral("unexpected first line: ") + QString::fromUtf8(out);
        stop();
        return false;
    }
    // Words with '=' after at least one character become entries; for example, "http=8080" maps
    // http to 8080, and a value that is not a number maps to 0.
    for (const QByteArray &word : line.split(' ')) {
        const int eq = word.indexOf('=');
        if (eq > 0)
            m_ports.insert(QString::fromUtf8(word.left(eq)), quint16(word.mid(eq + 1).toUInt()));
    }
    if (httpPort() == 0) {
        m_error = QStringLiteral("no http port in: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    return true;
}

void DevServerProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kStartMs);
    }
}

QString DevServerProcess::httpBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(httpPort());
}

QString DevServerProcess::configUrl() const
{
    return httpBase() + QStringLiteral("/cdn/tessaly/config/pc/pc_config.file");
}

int DevServerProcess::control(const QString &path, const QByteArray &json, QByteArray *body) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(httpBase() + QStringLiteral("/_dev/") + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = manager.post(request, json);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If no answer comes, the loop quits after 30 seconds; the status attribute is then absent and
    // toInt gives 0.
    QTimer::singleShot(kStartMs, &loop, &QEventLoop::quit);
    // The loop runs only while the reply is still pending.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body)
        *body = reply->readAll();
    reply->deleteLater();
    return status;
}
