/*
 * Resolves the host's per-user directories: a writable base taken from the environment or from
 * Qt's standard location, the resource directory beneath it, and the link directory. The link
 * directory is created and then checked for type, owner and mode before its path is returned.
 */
#include "host/host_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::host {

QString writableDirectory()
{
    const QString home = qEnvironmentVariable("TESSALY_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    // This can be empty when Qt knows no such location, and resourceDirectory then returns empty
    // too.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString resourceDirectory()
{
    const QString base = writableDirectory();
    if (base.isEmpty())
        return {};
    const QString dir = base + QStringLiteral("/resources");
    if (!QDir().mkpath(dir))
        return {};
    return dir;
}

QString linkDirectory(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a runtime directory the uid in the name keeps each user's directory apart; uid 1000
    // gives /tmp/tessaly-1000.
    const QString dir = runtime.isEmpty()
        ? QStringLiteral("/tmp/tessaly-%1").arg(::getuid())
        : QDir::cleanPath(runtime) + QStringLiteral("/tessaly");
    const QByteArray path = QFile::encodeName(dir);
    // A path that already exists is accepted here and then judged by the checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot create %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // lstat: a symbolic link planted by someone else must not redirect the socket.
    if (::lstat(path.constData(), &st) != 0)
        return fail(QStringLiteral("cannot inspect %1").arg(dir));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("%1 is not a directory").arg(dir));
    if (st.st_uid != ::getuid())
        return fail(QStringLiteral("%1 belongs to another user").arg(dir));
    // Group or other permission bits are cleared rather than refused; only a failing chmod ends in
    // an error.
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return fail(QStringLiteral("%1 is open to other users").arg(dir));
    return dir;
}

} // namespace tessaly::host
