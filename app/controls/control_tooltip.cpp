/*
 * Places tooltip boxes with ToolTipMath and drives their life with timers, a fade animation and an
 * application-wide event filter. Entering the tooltip starts the wait timer, and its timeout calls
 * ensureTooltipVisible, which creates a ToolTipBox in the window's Overlay and fades it in.
 * Leaving fades it out, or after a long press starts the hide timer first. When a fade-out reaches
 * 0, removeEntry takes the box out. A press anywhere removes the box at once and starts the
 * long-press timer if it lands on the tooltip or its child.
 */
#include "app/controls/control_tooltip.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/scaled.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace ToolTipMath {

QPointF position(QPointF target, QSizeF box, QPointF alignment, double verticalOffset)
{
    // Example: target (100, 50), a box of 80×24, alignment (0, -1) and a gap of 20 give x = 100 -
    // 40 = 60 and y = 50 - 12 - 12 - 20 = 6. The box's bottom is then 20 above the target.
    const double x = target.x() - box.width() / 2 + alignment.x() * box.width() / 2;
    const double y = target.y() - box.height() / 2 + alignment.y() * box.height() / 2
                     + alignment.y() * verticalOffset;
    return {x, y};
}

QPointF clampInto(QPointF topLeft, QSizeF box, QSizeF area)
{
    // min comes before max, so a box wider than the area gets 0. Example: area 50, box 80 gives
    // min(x, -30), then max(0, ...) = 0.
    return {std::max(0.0, std::min(topLeft.x(), area.width() - box.width())),
            std::max(0.0, std::min(topLeft.y(), area.height() - box.height()))};
}

} // namespace ToolTipMath

// The box itself: message centred in padding, at least the minimum height, painted at the
// tooltip's current opacity; clicks pass through it.
class ToolTipBox : public QWidget
{
public:
    ToolTipBox(const MyToolTip::Args &a, const MyToolTip *owner)
        : m_args(a), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        m_font = QFont(ControlsEnv::fontFamily());
        const double px = a.textPixelSize.value_or(ControlsEnv::fontSize(ControlsEnv::FontSize::Default));
        // The pixel size is kept at 1 or more, however small the configured size.
        m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
        const QMarginsF design = a.padding.value_or(QMarginsF(8, 0, 8, 0));
        m_padding = Scaled::insets(design.left(), design.top(), design.right(), design.bottom());
        m_minHeight = Scaled::v(a.height.value_or(24));
        const QFontMetricsF fm(m_font);
        // The size is measured once from the message at construction.
        const double w = fm.horizontalAdvance(a.message) + m_padding.left() + m_padding.right();
        const double h = std::max(m_minHeight, fm.height() + m_padding.top() + m_padding.bottom());
        resize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The owner's current opacity is read on every paint; the fade's valueChanged triggers
        // these repaints.
        p.setOpacity(m_owner->opacity());
        if (m_args.background) {
            p.setPen(Qt::NoPen);
            p.setBrush(*m_args.background);
            p.drawRoundedRect(QRectF(rect()), m_args.radius, m_args.radius);
        }
        p.setFont(m_font);
        p.setPen(m_args.textColor.value_or(ControlsEnv::skin(ControlsEnv::SkinColor::Font)));
        p.drawText(QRectF(rect()).marginsRemoved(m_padding), Qt::AlignCenter, m_args.message);
    }

private:
    MyToolTip::Args m_args;
    const MyToolTip *m_owner;
    QFont m_font;
    QMarginsF m_padding;
    double m_minHeight;
};

MyToolTip::MyToolTip(QWidget *child, const Args &args, QWidget *parent)
    : QWidget(parent), m_args(args)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (child) {
        lay->addWidget(child);
        // The child passes mouse events through, so the tooltip widget itself gets them.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setAccessibleName(args.message);
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, [this] { ensureTooltipVisible(); });
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { fade(false); });
    m_longPressTimer = new QTimer(this);
    m_longPressTimer->setSingleShot(true);
    connect(m_longPressTimer, &QTimer::timeout, this, [this] { handleLongPress(); });
    m_fade = new QVariantAnimation(this);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toDouble();
        if (m_box)
            m_box->update();
    });
    // Only a fade that ended at 0 removes the box; a finished fade-in keeps it.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_opacity <= 0)
            hideTooltip(true);
    });
    // Every press of the application reaches the tooltip, wherever it lands.
    qApp->installEventFilter(this);
    m_filtering = true;
}

MyToolTip::~MyToolTip()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
    removeEntry();
}

QWidget *MyToolTip::box() const { return m_box.data(); }

void MyToolTip::fade(bool in)
{
    m_fade->stop();
    // Each fade starts from the current opacity, so a reversal mid-fade carries on from where it
    // was.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(in ? 1.0 : 0.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setDuration(in ? 150 : 75);
    m_fade->start();
}

void MyToolTip::createNewEntry()
{
    Overlay *overlay = Overlay::of(this);
    if (!overlay)
        return;
    auto *b = new ToolTipBox(m_args, this);
    const QPointF target = QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size())).center();
    const QPointF at = ToolTipMath::position(target, b->size(), m_args.alignment,
                                             Scaled::v(m_args.verticalOffset));
    // The box is clamped to the overlay's size, not the window's.
    b->move(ToolTipMath::clampInto(at, b->size(), overlay->size()).toPoint());
    m_box = b;
    overlay->insert(b, false);
    b->show();
}

bool MyToolTip::ensureTooltipVisible()
{
    m_showTimer->stop();
    if (!m_box) {
        // A new box starts from 0, so it always fades in from fully transparent.
        m_opacity = 0;
        createNewEntry();
        fade(true);
        return true;
    }
    m_hideTimer->stop();
    fade(true);
    return false;
}

void MyToolTip::showTooltip()
{
    m_hideTimer->stop();
    // A running wait is not restarted, so re-entering does not delay the tooltip further.
    if (m_showTimer->isActive())
        return;
    m_showTimer->start(std::max(0, m_args.waitMs));
}

void MyToolTip::hideTooltip(bool immediately)
{
    m_showTimer->stop();
    if (immediately) {
        removeEntry();
        m_longPress = false;
        return;
    }
    // After a long press the box stays for showMs and then fades; otherwise it fades now.
    if (m_longPress) {
        if (!m_hideTimer->isActive())
            m_hideTimer->start(std::max(0, m_args.showMs));
    } else if (m_box) {
        fade(false);
    }
    m_longPress = false;
}

void MyToolTip::removeEntry()
{
    m_showTimer->stop();
    m_hideTimer->stop();
    m_fade->stop();
    m_opacity = 0;
    if (m_box) {
        QWidget *b = m_box;
        m_box.clear();
        // The overlay removes the box if it holds it; otherwise the box is deleted later.
        if (Overlay *o = Overlay::of(this); o && o->contains(b))
            o->remove(b);
        else
            b->deleteLater();
    }
}

void MyToolTip::handleLongPress()
{
    m_longPress = true;
    ensureTooltipVisible();
}

void MyToolTip::enterEvent(QEnterEvent *) { showTooltip(); }

void MyToolTip::leaveEvent(QEvent *) { hideTooltip(); }

bool MyToolTip::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A press anywhere takes the box down at once; a press on the child may become a long
        // press.
        if (m_box)
            hideTooltip(true);
        auto *w = qobject_cast<QWidget *>(watched);
        // Only a press on the tooltip or one of its descendants starts the long-press wait.
        if (w && (w == this || isAncestorOf(w)))
            m_longPressTimer->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    } else if (type == QEvent::MouseButtonRelease) {
        m_longPressTimer->stop();
        if (m_box)
            hideTooltip();
    }
    // Returns false, so every event still goes on to its target.
    return false;
}
