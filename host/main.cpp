// The terminal's program: one process per window (see host/host_app.h).
#include "host/host_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    tessaly::host::HostApp host;
    const int status = host.start(QCoreApplication::arguments());
    if (status != tessaly::host::HostApp::kContinue)
        return status;
    QApplication::exec();
    return 0;
}
