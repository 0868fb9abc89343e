#pragma once
// The alert box (a message, an optional icon, up to two buttons and an optional "No more
// reminder" check box) and DialogRoute, the navigator route that shows any dialog view
// centred over a transparent barrier. A dialog closes itself with
// Navigator::of(view)->close(route, value).

#include "app/controls/base/navigator.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DialogRoute : public MyPopupRoute
{
    Q_OBJECT
public:
    DialogRoute(QWidget *content, bool barrierDismissible, RouteSettings settings = {});
    QWidget *content() const { return m_content; }

protected:
    QWidget *buildPage(QWidget *window) override;
    void layoutPage(QSize area) override;
    void onAnimation(double value) override;

private:
    QWidget *m_content;
    QWidget *m_page = nullptr;
    int m_margin = 0;
};

struct AlertArgs {
    QString text;
    std::optional<QString> strOK;
    std::optional<QString> strCancel;
    char32_t icon = 0; // an icon glyph left of the message, none when 0
    bool showConfirmation = false;
    bool confirmationVal = false;
    std::function<void(bool)> confirmationCall;
};

class MyAlertDialog : public QWidget
{
    Q_OBJECT
public:
    explicit MyAlertDialog(const AlertArgs &args, QWidget *parent = nullptr);
    bool hasButtons() const { return m_hasButtons; }

signals:
    void chosen(bool confirmed);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_hasButtons;
};

namespace Dialogs {
// Opens `content` as a modal dialog on `context`'s window with a transparent barrier; `done`
// gets the popped value, none after the barrier or Escape. Returns the route.
DialogRoute *showDialog(QWidget *context, QWidget *content, bool barrierDismissible,
                        std::function<void(std::optional<QVariant>)> done,
                        MyPopupRoute::RouteSettings settings = {});
// The alert box as such a dialog: true for confirm, false for cancel, none otherwise. An alert
// without buttons also closes on Escape, so nothing can leave it stuck on screen.
DialogRoute *showAlert(QWidget *context, const AlertArgs &args, bool barrierDismissible,
                       std::function<void(std::optional<bool>)> done);
} // namespace Dialogs
