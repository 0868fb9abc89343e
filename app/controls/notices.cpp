/*
 * Routes the app's notices to their displays. Error, info, warning, notify and live messages go as
 * RemindData through ControlsEnv::post under "onAddRemindInfo", or, when bRemind is false, to a
 * toast near the bottom of the home page's window. Success and loading states go to the
 * LoadingOverlay on the home page, or else on the active window, and dialogs go to
 * Dialogs::showAlert. The one shared state is _loadingTime, the pending auto-hide of a timed
 * loading overlay, which the loading calls and HideLoading cancel first so that an older timer
 * never closes a newer overlay.
 */
#include "app/controls/notices.h"
#include "app/controls/base/paint_util.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/controls/notices/custom_toast.h"
#include "app/controls/notices/image_mgr.h"
#include "app/controls/notices/loading_overlay.h"
#include "app/core/event_dispatch.h"
#include "app/core/global_utils.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

// Created by ShowLoadingTime without a parent and released only through cancelLoadingTimer, so at
// most one auto-hide is pending at a time.
QTimer *Notices::_loadingTime = nullptr;

namespace {

// Packs one reminder and hands it to whatever handles "onAddRemindInfo"; the action is moved into
// the data rather than copied.
void postRemind(const QString &text, RemindType type, Notices::Action action, int showTime)
{
    RemindData d;
    d.message = text;
    d.type = type;
    d.action = std::move(action);
    d.showTime = showTime;
    ControlsEnv::post(QStringLiteral("onAddRemindInfo"), QVariant::fromValue(d));
}

// A bare rounded panel for the toasts built here; it paints only its fill, with no outline.
class ToastPanel : public QWidget
{
public:
    ToastPanel(QColor fill, double radius) : m_fill(fill), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        PaintUtil::drawPanel(p, QRectF(rect()), m_radius, m_fill, Qt::transparent, 0);
    }

private:
    QColor m_fill;
    double m_radius;
};

MyLabel *whiteText(const QString &text)
{
    auto *l = new MyLabel(text, ControlsEnv::fontSize(ControlsEnv::FontSize::Default), Qt::white);
    l->setObjectName(QStringLiteral("toastText"));
    return l;
}

// Placer example: a window area of 800×600 and a box of 200×40 give (300, 460), centred across and
// 100 px above the bottom edge.
void bottomToast(const QString &text)
{
    auto *box = new ToastPanel(QColor::fromRgba(0xFF33383E), 0);
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->addWidget(whiteText(text));
    CustomToast::showWidget(box, [](QSize area, QSize s) {
        return QPoint((area.width() - s.width()) / 2, area.height() - 100 - s.height());
    });
}

// The home page wins; without one the active window is used, which may itself be null.
QWidget *noticeHost()
{
    if (QWidget *home = ControlsEnv::homePage())
        return home;
    return QApplication::activeWindow();
}

} // namespace

void Notices::ShowError(const QString &text, Action action, bool bRemind, int showTime)
{
    if (bRemind)
        postRemind(text, RemindType::error, std::move(action), showTime);
    else
        bottomToast(text);
}

void Notices::ShowInfo(const QString &text, Action action, bool bRemind)
{
    // Info and warning reminders always get a showTime of 3; only ShowError lets the caller choose
    // it.
    if (bRemind)
        postRemind(text, RemindType::info, std::move(action), 3);
    else
        bottomToast(text);
}

void Notices::ShowWarning(const QString &text, Action action, bool bRemind)
{
    if (bRemind)
        postRemind(text, RemindType::warn, std::move(action), 3);
    else
        bottomToast(text);
}

void Notices::ShowNotify(const QString &text) { postRemind(text, RemindType::notify, {}, 3); }

std::optional<QString> Notices::liveMessage(const QString &jsonText)
{
    // The push carries UTF-8 bytes one per character; decode them once.
    bool bytesOnly = true;
    for (QChar c : jsonText)
        if (c.unicode() > 0xFF) {
            bytesOnly = false;
            break;
        }
    // Example: a title "é" sent as the UTF-8 bytes C3 A9 arrives as the two characters U+00C3
    // U+00A9; toLatin1 restores the two bytes and the parser reads "é". Any character above U+00FF
    // means the text is already decoded, so it is encoded as UTF-8 instead.
    const QByteArray raw = bytesOnly ? jsonText.toLatin1() : jsonText.toUtf8();
    // The last argument turns off exceptions: malformed input yields a discarded value, which is
    // checked next.
    const nlohmann::json doc = nlohmann::json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        ControlsEnv::logE(QStringLiteral("live push is not a JSON object; ignored"));
        return std::nullopt;
    }
    const auto live = doc.find("is_live");
    const auto title = doc.find("title");
    // A string "1" or a float 1.0 for is_live fails is_number_integer, so it is logged and not
    // shown.
    if (live == doc.end() || !live->is_number_integer() || title == doc.end() || !title->is_string()) {
        ControlsEnv::logE(QStringLiteral("live push without is_live or title; ignored"));
        return std::nullopt;
    }
    const QString t = QString::fromStdString(title->get<std::string>());
    // Well-formed pushes with is_live other than 1, or with an empty title, return none without a
    // log.
    if (live->get<long long>() != 1 || t.isEmpty())
        return std::nullopt;
    return QStringLiteral("正在直播[") + GlobalUtils::SplitUTF8StringForLength(t, 11)
           + QStringLiteral("], 欢迎前往收看节目");
}

void Notices::ShowLive(const QString &jsonText)
{
    if (const auto msg = liveMessage(jsonText))
        postRemind(*msg, RemindType::live, {}, 20);
}

void Notices::cancelLoadingTimer()
{
    if (_loadingTime) {
        _loadingTime->stop();
        _loadingTime->deleteLater();
        _loadingTime = nullptr;
    }
}

bool Notices::hasLoadingTimer() { return _loadingTime != nullptr; }

void Notices::ShowSuccess(const QString &text)
{
    QWidget *host = noticeHost();
    LoadingOverlay::showIn(host, text, false, false, true);
    QPointer<QWidget> guard(host);
    // After 1.5 s the overlay is dismissed only if it is still the success one, so a loading
    // overlay shown in the meantime stays; guard skips everything when the host is gone.
    QTimer::singleShot(1500, host, [guard] {
        if (guard)
            if (LoadingOverlay *o = LoadingOverlay::current(guard); o && o->isSuccess())
                LoadingOverlay::dismiss(guard);
    });
}

void Notices::ShowLoading(const QString &msg, bool dismissOnTap)
{
    const QString text = msg.isEmpty() ? ControlsEnv::text("loading", "Loading...") : msg;
    cancelLoadingTimer();
    LoadingOverlay::showIn(noticeHost(), text, !dismissOnTap, dismissOnTap);
}

void Notices::ShowLoadingTime(const QString &msg, int timeOut)
{
    cancelLoadingTimer();
    QWidget *host = noticeHost();
    LoadingOverlay::showIn(host, msg, true, false);
    // timeOut is in seconds: the default 5 starts a 5000 ms timer.
    _loadingTime = new QTimer;
    _loadingTime->setSingleShot(true);
    // HideLoading runs inside this timer's own timeout, which is why cancelLoadingTimer uses
    // deleteLater rather than delete.
    QObject::connect(_loadingTime, &QTimer::timeout, [] { HideLoading(); });
    _loadingTime->start(timeOut * 1000);
}

void Notices::HideLoading()
{
    cancelLoadingTimer();
    // The overlay is looked up on the current host, the home page or, without one, whichever
    // window is active now.
    LoadingOverlay::dismiss(noticeHost());
}

void Notices::showWarnWidget(const QString &text)
{
    _showToastWidget(text, QStringLiteral("img/ic_warn.png"));
}

void Notices::_showToastWidget(const QString &text, const QString &path)
{
    auto *box = new ToastPanel(QColor::fromRgba(0xB3000000), 4);
    auto *lay = new QVBoxLayout(box);
    // Without an image only the text shows, with even padding; with one, a 40×40 image sits
    // centred above the text.
    if (path.isEmpty()) {
        lay->setContentsMargins(16, 16, 16, 16);
    } else {
        lay->setContentsMargins(12, 9, 12, 9);
        lay->setSpacing(8);
        lay->addWidget(MyImage::memory(ImageMgr::getFile(path), 40, 40), 0, Qt::AlignHCenter);
    }
    lay->addWidget(whiteText(text), 0, Qt::AlignHCenter);
    CustomToast::showWidget(box, {});
}

void Notices::ShowDialog(QWidget *context, const QString &text, const DialogArgs &args,
                         std::function<void(std::optional<bool>)> done)
{
    AlertArgs a;
    a.text = text;
    a.strOK = args.strOK;
    a.strCancel = args.strCancel;
    a.icon = args.icon;
    a.showConfirmation = args.showConfirmation;
    a.confirmationVal = args.confirmationVal;
    a.confirmationCall = args.confirmationCall;
    // Without a context no dialog is shown and done gets none at once.
    if (!context) {
        if (done)
            done(std::nullopt);
        return;
    }
    // barrierDismissible is not part of AlertArgs, so it is passed to showAlert separately.
    Dialogs::showAlert(context, a, args.barrierDismissible, std::move(done));
}

void Notices::ShowExitFullDialog(QWidget *context, std::function<void(bool)> done)
{
    QWidget *win = context ? context->window() : nullptr;
    // A window that is not full screen needs no question: done(true) runs at once.
    if (!win || !win->isFullScreen()) {
        if (done)
            done(true);
        return;
    }
    DialogArgs args;
    args.strOK = ControlsEnv::text("ok", "OK");
    args.strCancel = ControlsEnv::text("cancel", "Cancel");
    QPointer<QWidget> guard(win);
    ShowDialog(context, ControlsEnv::text("exitFullTip", "Confirm to exit full screen mode?"), args,
               [guard, done](std::optional<bool> choice) {
                   // Closing the dialog without a button counts as Cancel.
                   const bool go = choice.value_or(false);
                   // guard skips showNormal when the window was destroyed while the dialog was
                   // open.
                   if (go && guard)
                       guard->showNormal();
                   if (done)
                       done(go);
               });
}
