/*
 * Takes and probes flock locks on files in the resource directory. acquire() keeps the descriptor
 * open inside the returned object, and the lock lasts until the destructor closes it.
 */
#include "host/resource_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly::host {

ResourceLock::ResourceLock(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}

ResourceLock::~ResourceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the flock
}

std::unique_ptr<ResourceLock> ResourceLock::acquire(const QString& path, Mode mode, Result* result)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps started window processes from inheriting the descriptor, and with it the
    // lock.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (result)
            *result = Result::Failed;
        return nullptr;
    }
    const int how = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, how);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is read before close, which may overwrite it; any error other than a conflicting
        // lock counts as Failed.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        if (result)
            *result = busy ? Result::HeldElsewhere : Result::Failed;
        return nullptr;
    }
    if (result)
        *result = Result::Acquired;
    return std::unique_ptr<ResourceLock>(new ResourceLock(path, fd));
}

bool ResourceLock::isHeld(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened without O_CREAT, so a missing file reads as not held and is not created.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // Getting the exclusive lock shows that nobody holds one. Only a refusal for a conflicting
    // lock counts as held; other errors read as not held.
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd); // drops the probe's own lock, if it got one
    return held;
}

} // namespace tessaly::host
