#pragma once
// The base of the modal dialog popups: a route of the window's navigator that opens with a
// 350 ms fade-and-slide, stands centred (or where the user dragged it while it fits), and
// closes through the navigator. A subclass supplies only its body.

#include "app/controls/base/navigator.h"

#include <QtCore/QPointF>

#include <optional>

class QGraphicsOpacityEffect;
class QWidget;

class PopupPanel : public MyPopupRoute
{
    Q_OBJECT
public:
    explicit PopupPanel(bool isDimissible = true, bool isNoBarrier = false,
                        RouteSettings settings = {});

    // Pops this popup (nothing before it was built).
    void hide();
    // The title bar: title at the big size and a close button.
    QWidget *singleTop(const QString &title);
    // Makes `view` a drag handle that moves the popup within the window, below the caption bar.
    QWidget *singleMove(QWidget *view);
    QWidget *singleMoveTop(const QString &title) { return singleMove(singleTop(title)); }

    std::optional<QPointF> position() const { return m_position; }
    QWidget *body() const { return m_body; }

protected:
    virtual QWidget *singleContainer() = 0;
    QWidget *buildPage(QWidget *window) override;
    void layoutPage(QSize area) override;
    void onAnimation(double value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_pageWidget = nullptr;
    QWidget *m_body = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    std::optional<QPointF> m_position;
    std::optional<QPointF> m_dragGrab;   // pointer position inside the popup at press
    std::optional<QPointF> m_pressAt;    // window position of the press, until the drag starts
    QPointF m_placed;
    double m_margin = 0;
};
