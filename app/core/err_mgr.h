#pragma once
// The error zone: whatever nothing else caught (thrown by a slot, a timer, an event handler or a
// guarded callback) is logged between "AppErr >>>> start" and "AppErr >>>> end" with its stack,
// and the user is told in a short message dialog; errors the toolkit reports itself are logged
// between "VellumErr" markers. No exception leaves an event handler. Static members only.

#include <QtCore/QString>
#include <QtWidgets/QApplication>

#include <exception>
#include <functional>

class ErrMgr
{
public:
    // Installs the process-wide handlers (toolkit messages, terminate) and runs the body inside
    // the zone.
    static void zonedRun(const std::function<void()> &body);
    // Installs the handlers only; safe to call more than once.
    static void install();
    // A toolkit error: four lines without a stack, five with one.
    static void CatchErr(const QString &error, const QString &stack = QString());
    // An uncaught application error.
    static void reportAppError(const QString &error, const QString &stack);
    // Runs fn; anything it throws is reported and swallowed. True when it returned normally.
    static bool runGuarded(const std::function<void()> &fn);
    // fn wrapped in runGuarded, for callbacks handed to timers and other code.
    template <typename... Args>
    static std::function<void(Args...)> guard(std::function<void(Args...)> fn)
    {
        return [fn = std::move(fn)](Args... args) { runGuarded([&] { fn(args...); }); };
    }
    // The stack of the calling thread, one frame a line.
    static QString currentStack();
    // The text of the exception being handled (inside a catch block).
    static QString describeCurrentException();

    // What the user reads in the dialog.
    static QString userMessage();
};

// The application object to use in every window: events, slots and timers that throw are
// reported through ErrMgr and never unwind into the event loop.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
