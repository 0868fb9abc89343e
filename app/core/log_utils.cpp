/*
 * Buffers log lines in one leaked LogState and writes them to a file that Init opens once.
 * _collectLog appends a stamped line and publishes the buffer's address and size; flush writes and
 * clears the buffer from normal code, while flushFromSignalHandler writes only the published
 * bytes, using atomics and write(). The appending flag brackets every change to the buffer so the
 * handler skips a buffer being reallocated. Until Init succeeds, flush returns false and lines
 * only accumulate.
 */
#include "app/core/log_utils.h"

#include "app/core/global.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Beyond this the oldest lines go, so a log that cannot be written does not eat the memory.
constexpr std::size_t kBufferCap = 8u << 20;
constexpr int kFlushIntervalMs = 5000;

struct LogState
{
    std::string buffer;
    // What a signal handler may write: the buffer as it stood after the last complete append.
    std::atomic<const char *> publishedData{nullptr};
    std::atomic<std::size_t> publishedSize{0};
    std::atomic<bool> appending{false};
    std::atomic<int> fd{-1};
    QString path;
    QTimer *timer = nullptr;
    // stampSecond caches the second already formatted in stamp, so strftime runs at most once per
    // second; 24 bytes hold the 19-character stamp and its NUL.
    std::time_t stampSecond = -1;
    char stamp[24] = {};
    bool exitHookInstalled = false;
    bool signalsInstalled = false;
};

LogState &state()
{
    static LogState *s = new LogState(); // never destroyed: the exit and signal paths use it
    return *s;
}

// Called after every change, since an append can reallocate and move buffer.data().
void publish(LogState &s)
{
    s.publishedData.store(s.buffer.data(), std::memory_order_release);
    s.publishedSize.store(s.buffer.size(), std::memory_order_release);
}

// write may take fewer bytes than asked; the loop advances through the rest and retries after
// EINTR.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void onFatalSignal(int signo)
{
    LogUtils::flushFromSignalHandler();
    // The handler was installed with SA_RESETHAND: the default action ends the process.
    ::raise(signo);
}

void installSignalHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER lets the raise in the handler be delivered at once instead of after the handler
    // returns.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signo, &action, nullptr);
}

void flushAtExit() { LogUtils::flush(); }

} // namespace

bool LogUtils::Init(const QString &windowKey, QString *error)
{
    LogState &s = state();
    if (s.fd.load() >= 0)
        return true;
    const QString folder = Global::getWritablePath() + QStringLiteral("/log/");
    QString reason;
    if (!Global::CreateDirectory(folder, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    QString key = windowKey.isEmpty() ? QStringLiteral("main") : windowKey;
    // The key comes from the start argument: keep it to characters that are safe in a name.
    for (QChar &c : key) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    // The first arg call fills %1 and %2 with the start time and key; the second fills %3 with the
    // process id.
    const QString name = QStringLiteral("log_%1_%2_%3.txt")
                             .arg(QDateTime::currentDateTime().toString(
                                      QStringLiteral("yyyyMMdd_HHmmss")),
                                  key)
                             .arg(QCoreApplication::applicationPid());
    const QString path = folder + name;
    // O_APPEND keeps every write at the end of the file, 0600 limits it to its owner, and
    // O_CLOEXEC keeps the descriptor out of started processes.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    s.path = path;
    s.fd.store(fd);
    // These flags survive resetForTest, so the exit hook and the handlers are installed once per
    // process however often Init runs.
    if (!s.exitHookInstalled) {
        std::atexit(flushAtExit);
        s.exitHookInstalled = true;
    }
    if (!s.signalsInstalled) {
        installSignalHandlers();
        s.signalsInstalled = true;
    }
    // Without an application object no timer is made, and lines reach the file only on an explicit
    // flush, at exit or at a fatal signal.
    if (QCoreApplication::instance()) {
        s.timer = new QTimer(QCoreApplication::instance());
        s.timer->setInterval(kFlushIntervalMs);
        QObject::connect(s.timer, &QTimer::timeout, [] { LogUtils::flush(); });
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         s.timer, [] { LogUtils::flush(); });
        s.timer->start();
    }
    return true;
}

void LogUtils::_collectLog(char tag, const QString &text)
{
    LogState &s = state();
    const std::time_t now = std::time(nullptr);
    if (now != s.stampSecond) {
        std::tm local;
        localtime_r(&now, &local);
        std::strftime(s.stamp, sizeof s.stamp, "%Y-%m-%d %H:%M:%S", &local);
        s.stampSecond = now;
    }
    const QByteArray utf8 = text.toUtf8();
    s.appending.store(true, std::memory_order_release);
    // e.g. with 8 MiB held and a new line pushing past it, everything up to the first newline
    // after the 4 MiB mark goes; with no newline there, the whole buffer goes.
    if (s.buffer.size() + utf8.size() > kBufferCap) {
        // Drop the oldest half at a line boundary and say so.
        std::size_t cut = s.buffer.find('\n', s.buffer.size() / 2);
        s.buffer.erase(0, cut == std::string::npos ? s.buffer.size() : cut + 1);
        s.buffer.insert(0, "[log buffer full: older lines dropped]\n");
    }
    s.buffer.append(s.stamp);
    s.buffer.append(" [");
    s.buffer.push_back(tag);
    s.buffer.append("] ");
    s.buffer.append(utf8.constData(), std::size_t(utf8.size()));
    s.buffer.push_back('\n');
    publish(s);
    s.appending.store(false, std::memory_order_release);
}

bool LogUtils::flush()
{
    LogState &s = state();
    const int fd = s.fd.load();
    if (fd < 0)
        return false;
    if (s.buffer.empty())
        return true;
    if (!writeAll(fd, s.buffer.data(), s.buffer.size()))
        return false; // kept for the next attempt
    s.appending.store(true, std::memory_order_release);
    s.buffer.clear();
    publish(s);
    s.appending.store(false, std::memory_order_release);
    return true;
}

void LogUtils::flushFromSignalHandler()
{
    LogState &s = state();
    const int fd = s.fd.load(std::memory_order_acquire);
    // Nothing is written while an append or clear is under way, as the published pointer may then
    // point at freed memory.
    if (fd < 0 || s.appending.load(std::memory_order_acquire))
        return;
    const char *data = s.publishedData.load(std::memory_order_acquire);
    const std::size_t size = s.publishedSize.load(std::memory_order_acquire);
    if (data && size > 0)
        writeAll(fd, data, size);
}

QString LogUtils::logFilePath() { return state().path; }

bool LogUtils::isInitialised() { return state().fd.load() >= 0; }

std::string LogUtils::pendingText() { return state().buffer; }

void LogUtils::resetForTest()
{
    LogState &s = state();
    // Flushing first sends pending lines to the old file; the exchange makes any later signal see
    // no file before the close.
    flush();
    const int fd = s.fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    delete s.timer;
    s.timer = nullptr;
    s.path.clear();
    s.buffer.clear();
    publish(s);
}

QString LogUtils::toText(const QVariant &value) { return value.toString(); }
