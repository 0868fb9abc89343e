#pragma once
// A lock file in the resource directory that is held, not merely present, while its process runs.
//
// The file carries an advisory lock (flock) for the life of the object, so a file left behind
// by a crashed process is recognised as stale: nobody holds its lock. The descriptor is not
// inherited by child processes, so a lock never outlives the process that took it.

#include <QString>
#include <memory>

namespace tessaly::host {

class ResourceLock {
public:
    enum class Mode { Exclusive, Shared };
    enum class Result { Acquired, HeldElsewhere, Failed };

    ~ResourceLock();
    ResourceLock(const ResourceLock&) = delete;
    ResourceLock& operator=(const ResourceLock&) = delete;

    // Creates the file when missing and locks it without waiting. *result says why the answer
    // is null: HeldElsewhere when a live process holds a conflicting lock.
    static std::unique_ptr<ResourceLock> acquire(const QString& path, Mode mode, Result* result);
    // Whether a live process holds any lock on the file (a missing or stale file is not held).
    static bool isHeld(const QString& path);

    const QString& path() const { return m_path; }

private:
    ResourceLock(QString path, int fd);
    QString m_path;
    int m_fd = -1;
};

} // namespace tessaly::host
