// Test helper: a real mini-quote process (the host's start-up and the window's code) that the
// tests start by itself or have the main window's hub launch in place of the terminal. It
// appends what happens to the file named by TESSALY_TEST_REPORT, one line each:
//   ready <pid> <linked|alone> <forwarding 0|1>
//   closed          its link to the main window closed
//   wrote <key>     it made the preference write of a command
// and makes one preference write (UserDefault::SetStringForKey) for each "<key> <value>" line
// that appears in the file named by TESSALY_TEST_COMMANDS. It ends by itself after a few
// minutes, so a failed test leaves nothing running.
#include "host/child_link.h"
#include "host/host_app.h"

#include "app/core/user_default.h"
#include "native/native_link.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <memory>

using namespace tessaly::host;

namespace {

constexpr int kLifetimeMs = 300000;
constexpr int kPollMs = 20;

void report(const QByteArray& line)
{
    QFile file(qEnvironmentVariable("TESSALY_TEST_REPORT"));
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    HostApp host;
    const int status = host.start(QCoreApplication::arguments());
    if (status != HostApp::kContinue)
        return status;
    QTimer::singleShot(kLifetimeMs, &app, [] { QCoreApplication::exit(3); });

    auto done = std::make_shared<int>(0); // command lines already carried out
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&host, done] {
        if (!host.window() || !host.window()->isVisible())
            return;
        if (*done == 0) {
            auto* link = dynamic_cast<ChildLink*>(host.backend());
            if (link)
                QObject::connect(link, &ChildLink::closed, link, [] { report("closed"); });
            report("ready " + QByteArray::number(QCoreApplication::applicationPid()) + (link ? " linked " : " alone ")
                   + (tessaly::native::isForwarding() ? "1" : "0"));
            *done = 1;
        }
        QFile file(qEnvironmentVariable("TESSALY_TEST_COMMANDS"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The last element is the part after the last newline: not a whole line yet.
        for (int i = *done - 1; i + 1 < lines.size(); ++i, ++*done) {
            const QString line = QString::fromUtf8(lines.at(i));
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            if (space <= 0)
                continue;
            UserDefault::SetStringForKey(line.left(space), line.mid(space + 1));
            report("wrote " + line.left(space).toUtf8());
        }
    });
    poll->start(kPollMs);
    QApplication::exec();
    return 0;
}
