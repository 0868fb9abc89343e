// Test helper started by the hub in place of a window process. It tries the link as a stranger
// would (a wrong token, then its own token a second time, each followed by a message) and
// reports on its one honest connection what became of those attempts.
#include "host/link_codec.h"
#include "host/link_wire.h"
#include "host/window_hub.h"

#include <QCoreApplication>
#include <QLocalSocket>

using namespace tessaly::host;

namespace {

bool sendFrame(QLocalSocket& s, LinkOp op, const QByteArray& body)
{
    s.write(encodeFrame(op, body));
    return s.waitForBytesWritten(10000);
}

// True when the host closed the connection (what a refused stranger must see).
bool refused(QLocalSocket& s)
{
    while (s.state() == QLocalSocket::ConnectedState)
        if (!s.waitForReadyRead(30000) && s.state() == QLocalSocket::ConnectedState)
            return false;
    return true;
}

std::optional<LinkFrame> readFrame(QLocalSocket& s, FrameReader& reader)
{
    for (;;) {
        if (auto frame = reader.next())
            return frame;
        if (!s.waitForReadyRead(30000))
            return std::nullopt;
        reader.append(s.readAll());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QString::fromLatin1(WindowHub::kLinkArgument));
    if (at < 0 || at + 1 >= args.size())
        return 2;
    const QString path = args.at(at + 1);
    const QByteArray token = qgetenv(WindowHub::kTokenVariable);

    QLocalSocket wrong;
    wrong.connectToServer(path);
    if (!wrong.waitForConnected(10000))
        return 3;
    sendFrame(wrong, LinkOp::Hello, packBody(QByteArray("0123456789abcdef")));
    sendFrame(wrong, LinkOp::Emit, packBody(QStringLiteral("chart9"), QStringLiteral("stranger-wrong")));
    const bool wrongRefused = refused(wrong);

    QLocalSocket honest;
    honest.connectToServer(path);
    if (!honest.waitForConnected(10000))
        return 4;
    FrameReader reader;
    sendFrame(honest, LinkOp::Hello, packBody(token));
    const auto welcome = readFrame(honest, reader);
    if (!welcome || welcome->op != LinkOp::Welcome)
        return 5;

    QLocalSocket reused;
    reused.connectToServer(path);
    if (!reused.waitForConnected(10000))
        return 6;
    sendFrame(reused, LinkOp::Hello, packBody(token));
    sendFrame(reused, LinkOp::Emit, packBody(QStringLiteral("chart9"), QStringLiteral("stranger-reused")));
    const bool reusedRefused = refused(reused);

    sendFrame(honest, LinkOp::Emit,
              packBody(QStringLiteral("chart9"), QStringLiteral("wrong %1, reused %2")
                                                     .arg(wrongRefused ? "refused" : "accepted",
                                                          reusedRefused ? "refused" : "accepted")));
    refused(honest); // stays until the hub goes
    return 0;
}
