#pragma once
// A temporary TESSALY_HOME per test, and waiting on the event loop with a generous limit.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace tessaly::test {

class HostHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("TESSALY_HOME", m_home.path().toUtf8());
    }
    QString home() const { return m_home.path(); }
    QString resources() const { return m_home.path() + QStringLiteral("/resources"); }

private:
    QTemporaryDir m_home;
};

// Runs the event loop until done() holds or the limit passes; returns done().
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 60000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline QString binDir()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR");
}

} // namespace tessaly::test
