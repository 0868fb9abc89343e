#pragma once
// The window's notices, for every subsystem: reminders in the reminder strip, toasts, the
// loading overlay, the alert dialog and the question before leaving full screen. Static
// members only; UI thread only. Each window process has its own strip, toast and overlay.

#include <QtCore/QString>

#include <functional>
#include <optional>

class QTimer;
class QWidget;

class Notices
{
public:
    using Action = std::function<QWidget *()>;

    static void ShowError(const QString &text, Action action = {}, bool bRemind = true,
                          int showTime = 3);
    static void ShowInfo(const QString &text, Action action = {}, bool bRemind = true);
    static void ShowWarning(const QString &text, Action action = {}, bool bRemind = true);
    static void ShowNotify(const QString &text);
    // A live-show push: {"is_live": 1, "title": ...}. Anything else is logged and ignored.
    static void ShowLive(const QString &jsonText);
    static void ShowSuccess(const QString &text);
    static void ShowLoading(const QString &msg = QString(), bool dismissOnTap = false);
    static void ShowLoadingTime(const QString &msg = QStringLiteral("加载中..."), int timeOut = 5);
    static void HideLoading();
    static void showWarnWidget(const QString &text);
    static void _showToastWidget(const QString &text, const QString &path = QString());

    struct DialogArgs {
        std::optional<QString> strOK;
        std::optional<QString> strCancel;
        char32_t icon = 0;
        bool showConfirmation = false;
        bool confirmationVal = false;
        std::function<void(bool)> confirmationCall;
        bool barrierDismissible = true;
    };
    // The alert dialog over `context`'s window; `done` gets true (OK), false (Cancel) or none
    // (closed otherwise). A dialog without buttons closes with Escape or a click outside.
    static void ShowDialog(QWidget *context, const QString &text, const DialogArgs &args,
                           std::function<void(std::optional<bool>)> done = {});
    // Asks before a new window opens over a full-screen one; `done(true)` when the caller may
    // go on (the window is then restored).
    static void ShowExitFullDialog(QWidget *context, std::function<void(bool)> done);

    // The loading overlay's pending auto-hide, for tests.
    static bool hasLoadingTimer();

    // The message of a live-show push, or none when it is not to be shown.
    static std::optional<QString> liveMessage(const QString &jsonText);

private:
    static QTimer *_loadingTime;
    static void cancelLoadingTimer();
};
