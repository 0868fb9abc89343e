/*
 * Reports errors by writing marker-framed entries to the error log through ControlsEnv. A Qt
 * message handler and a terminate handler are installed once. Critical and fatal Qt messages go to
 * CatchErr before the previous handler runs. Uncaught exceptions, caught by runGuarded,
 * GuardedApplication::notify or the terminate handler, go to reportAppError, which also shows the
 * user a short dialog. Stacks come from backtrace, with C++ names demangled.
 */
#include "app/core/err_mgr.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/notices.h"

#include <QtCore/QTimer>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace {

QtMessageHandler g_previousHandler = nullptr;
// Per-thread re-entry guard: messages raised while CatchErr is logging are not reported again.
thread_local bool g_inHandler = false;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !g_inHandler) {
        g_inHandler = true;
        // Only fatal messages get a stack trace.
        ErrMgr::CatchErr(msg, type == QtFatalMsg ? ErrMgr::currentStack() : QString());
        g_inHandler = false;
    }
    // The previous handler is always called, so normal output and Qt's own fatal handling still
    // happen.
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

void onTerminate()
{
    QString what = QStringLiteral("terminate called");
    // A terminate caused by an uncaught exception has a current exception to describe; one without
    // it keeps the generic text.
    if (std::current_exception())
        what = ErrMgr::describeCurrentException();
    ErrMgr::reportAppError(what, ErrMgr::currentStack());
    // A terminate handler must not return.
    std::abort();
}

} // namespace

QString ErrMgr::userMessage()
{
    return QStringLiteral("程序运行出现异常，详细信息已记录在日志中。");
}

void ErrMgr::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    std::set_terminate(onTerminate);
}

void ErrMgr::zonedRun(const std::function<void()> &body)
{
    install();
    runGuarded(body);
}

void ErrMgr::CatchErr(const QString &error, const QString &stack)
{
    ControlsEnv::logE(QStringLiteral("VellumErr >>>> start"));
    ControlsEnv::logE(error);
    ControlsEnv::logE(QStringLiteral("---------------"));
    if (!stack.isEmpty())
        ControlsEnv::logE(stack);
    ControlsEnv::logE(QStringLiteral("VellumErr >>>> end"));
}

void ErrMgr::reportAppError(const QString &error, const QString &stack)
{
    ControlsEnv::logE(QStringLiteral("AppErr >>>> start"));
    ControlsEnv::logE(error);
    ControlsEnv::logE(QStringLiteral("---------------"));
    ControlsEnv::logE(stack);
    // The stack stays in the log; the user gets a short message. The dialog must not be able
    // to raise another report.
    try {
        if (QWidget *home = ControlsEnv::homePage())
            Notices::ShowDialog(home, userMessage(), Notices::DialogArgs{});
    } catch (...) {
    }
    ControlsEnv::logE(QStringLiteral("AppErr >>>> end"));
}

QString ErrMgr::describeCurrentException()
{
    try {
        // Rethrows the exception being handled, so this must be called from a catch block or
        // during terminate with a current exception.
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &s) {
        return s;
    } catch (const char *s) {
        return QString::fromUtf8(s);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

bool ErrMgr::runGuarded(const std::function<void()> &fn)
{
    try {
        if (fn)
            fn();
        return true;
    } catch (...) {
        reportAppError(describeCurrentException(), currentStack());
        return false;
    }
}

QString ErrMgr::currentStack()
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
    QStringList lines;
    // Starts at 1 to leave out this function's own frame, and numbers the remaining frames from
    // #0.
    for (int i = 1; i < n; ++i) {
        QString line = symbols ? QString::fromLocal8Bit(symbols.get()[i]) : QStringLiteral("?");
        // "binary(mangled+0x12) [0x...]": show the demangled function name where there is one.
        const int open = line.indexOf(QLatin1Char('('));
        const int plus = line.indexOf(QLatin1Char('+'), open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> demangled(
                abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
            if (status == 0 && demangled)
                line = line.left(open + 1) + QString::fromLocal8Bit(demangled.get()) + line.mid(plus);
        }
        lines << QStringLiteral("#%1 %2").arg(i - 1).arg(line);
    }
    return lines.join(QLatin1Char('\n'));
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    ErrMgr::install();
}

// Exceptions thrown by any event handler end here; they are reported and the event counts as
// unhandled.
bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrMgr::reportAppError(ErrMgr::describeCurrentException(), ErrMgr::currentStack());
        return false;
    }
}
