/*
 * Builds a navigator popup around a body widget that a subclass returns from singleContainer().
 * buildPage wraps the body in a transparent page with room for its shadow and an opacity effect.
 * layoutPage sizes the body and computes its place. onAnimation applies the fade and a short
 * downward slide into that place, and runs on each frame, on each layout and on each drag step.
 * Any widget passed to singleMove becomes a drag handle whose filtered mouse events move the
 * popup. m_placed is shared: layoutPage and the drag write it, and onAnimation reads it.
 */
#include "app/controls/base/popup_panel.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/placement.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/hover_buttons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>

using ControlsEnv::SkinColor;

namespace {
// A title bar with a 1-pixel bottom rule.
class TitleBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Paints only the bottom row, so the rest of the bar shows whatever lies behind it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), ControlsEnv::skin(SkinColor::Line));
    }
};
} // namespace

PopupPanel::PopupPanel(bool isDimissible, bool isNoBarrier, RouteSettings settings)
    : MyPopupRoute(std::move(settings))
{
    this->isDimissible = isDimissible;
    this->isNoBarrier = isNoBarrier;
    // Length of the open and close fade-and-slide that onAnimation plays.
    transitionDuration = 350;
}

QWidget *PopupPanel::buildPage(QWidget *window)
{
    auto *page = new PopupPage(window);
    page->setAttribute(Qt::WA_NoSystemBackground);
    m_pageWidget = page;
    // The subclass may return null; then the page stays empty, and layoutPage and onAnimation
    // return early.
    m_body = singleContainer();
    page->content = m_body;
    // A tap outside closes the popup only when it is dismissible, has a barrier, is not already
    // closing and is still on a navigator.
    page->onOutsideTap = [this] {
        if (isDimissible && !isNoBarrier && !isClosing() && navigator())
            navigator()->close(this);
    };

    if (m_body) {
        m_body->setParent(page);
        QFont f = m_body->font();
        // Clamped to at least 1 px, so a tiny scale cannot produce a zero pixel size.
        f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
        m_body->setFont(f);
        m_body->show();
        // Room around the body for its painted shadow.
        m_margin = std::ceil(PaintUtil::shadowExtent(48)) + 2;
    }
    // The page starts fully transparent, so nothing shows before the first animation frame.
    m_opacity = new QGraphicsOpacityEffect(page);
    m_opacity->setOpacity(0);
    page->setGraphicsEffect(m_opacity);
    return page;
}

void PopupPanel::layoutPage(QSize area)
{
    if (!m_pageWidget || !m_body)
        return;
    // The body never gets larger than the area. The stored drag position goes to the placement, so
    // a dragged popup is placed from where it was left.
    const QSize s = preferredSize(m_body).boundedTo(area);
    m_body->resize(s);
    m_placed = Placement::popupPosition(QSizeF(area), QSizeF(s), m_position);
    // Reapplies the geometry at the current progress, so a relayout during the animation does not
    // jump.
    onAnimation(animationValue());
}

void PopupPanel::onAnimation(double value)
{
    if (!m_pageWidget || !m_body)
        return;
    if (m_opacity)
        m_opacity->setOpacity(value);
    // k is 1 when the eased progress is 0 and 0 when it is 1. For a body 200 px tall, the start
    // offset is -20 px, so the body slides down into m_placed.
    const double k = 1.0 - PaintUtil::fastOutSlowIn().valueForProgress(value);
    const QPointF slide(0, -0.1 * m_body->height() * k);
    const QPoint bodyPos = (m_placed + slide).toPoint();
    const int m = static_cast<int>(m_margin);
    // The page is the body's rectangle grown by the margin on every side. For example, a margin of
    // 30 and a 300x200 body placed at (100,50) give a page at (70,20) of size 360x260, with the
    // body at (30,30) inside it.
    m_pageWidget->setGeometry(bodyPos.x() - m, bodyPos.y() - m, m_body->width() + 2 * m,
                              m_body->height() + 2 * m);
    m_body->move(m, m);
}

void PopupPanel::hide()
{
    if (!m_pageWidget || !navigator())
        return;
    navigator()->close(this);
}

QWidget *PopupPanel::singleTop(const QString &title)
{
    auto *bar = new TitleBar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    auto *label = new MyLabel(title, ControlsEnv::fontSize(ControlsEnv::FontSize::Big),
                              ControlsEnv::skin(SkinColor::Font));
    row->addWidget(label);
    row->addStretch(1);
    MyIconButton::Args a;
    a.width = 16;
    a.height = 16;
    a.iconD = Glyphs::Close;
    a.iconSize = 16;
    a.iconNomalColor = ControlsEnv::skin(SkinColor::IconDefault);
    a.skipTraversal = true;
    // The close button leaves through the navigator like any other close.
    a.action = [this] { hide(); };
    auto *close = new MyIconButton(a);
    close->setObjectName(QStringLiteral("popupClose"));
    row->addWidget(close, 0, Qt::AlignVCenter);
    return bar;
}

QWidget *PopupPanel::singleMove(QWidget *view)
{
    // One popup can filter several handles. All of them share the same press and grab state.
    if (view)
        view->installEventFilter(this);
    return view;
}

bool PopupPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QWidget *>(watched);
    if (!view || !m_body || !navigator())
        return MyPopupRoute::eventFilter(watched, event);
    QWidget *win = navigator()->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // Window coordinates stay stable while the handle itself moves with the popup.
            const QPointF inWindow = view->mapTo(win, me->position().toPoint());
            m_pressAt = inWindow;
            m_dragGrab.reset();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A move counts only while the left button is held after a press on a handle.
        if (!(me->buttons() & Qt::LeftButton) || !m_pressAt)
            break;
        const QPointF inWindow = view->mapTo(win, me->position().toPoint());
        if (!m_dragGrab) {
            // Only a horizontal movement beyond the drag distance starts a move.
            if (std::abs(inWindow.x() - m_pressAt->x()) <= QApplication::startDragDistance())
                break;
            // The grab is the pointer's offset from the popup's corner, so the same point stays
            // under the pointer. A press at (250,80) on a popup placed at (200,60) gives (50,20).
            m_dragGrab = *m_pressAt - m_placed;
        }
        const QPointF pos = Placement::dragPosition(inWindow, *m_dragGrab, QSizeF(win->size()),
                                                    QSizeF(m_body->size()),
                                                    ControlsEnv::captionHeight());
        // Stored so that later layouts place the popup from the dragged position.
        m_position = pos;
        m_placed = pos;
        onAnimation(animationValue());
        // Drag moves are consumed, so the handle's own widgets do not also react to them.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Clearing both means a move after release, or without a press, never drags.
        m_pressAt.reset();
        m_dragGrab.reset();
        break;
    default:
        break;
    }
    return MyPopupRoute::eventFilter(watched, event);
}
