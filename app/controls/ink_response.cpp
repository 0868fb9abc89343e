/*
 * Implements a tappable area that draws hover, pressed and splash ink over its surface. Three 0→1
 * animations built by fader drive the hover level, pressed level and splash alpha, and paintEvent
 * layers them inside a rounded clip. A left release inside the box confirms the splash, drops the
 * pressed state and calls deliverTap, which calls onTap at once or, when onDoubleTap is set, waits
 * one double-click interval for a second press. simulateTap runs the same sequence from the
 * centre.
 */
#include "app/controls/ink_response.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace InkMath {

// A given radius above 0 wins, and uncontained splashes use 35. Otherwise the radius reaches the
// farthest corner, rounded up. Example: a 100×40 box tapped at (10,10) gives hypot(90,30)=94.87,
// so 95.
double splashTargetRadius(QSizeF box, QPointF tap, bool contained, double givenRadius)
{
    if (givenRadius > 0)
        return givenRadius;
    if (!contained)
        return 35;
    double far = 0;
    for (QPointF c : {QPointF(0, 0), QPointF(box.width(), 0), QPointF(0, box.height()),
                      QPointF(box.width(), box.height())})
        far = std::max(far, std::hypot(c.x() - tap.x(), c.y() - tap.y()));
    return std::ceil(far);
}

} // namespace InkMath

namespace {
// Each animation step passes its value to apply, and the owner is both the parent and the
// connection context.
QVariantAnimation *fader(QObject *owner, int ms, std::function<void(double)> apply)
{
    auto *a = new QVariantAnimation(owner);
    a->setDuration(ms);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant &v) { apply(v.toDouble()); });
    return a;
}

// Restarting from the current level lets a reversal midway continue from the value on screen.
void runTo(QVariantAnimation *a, double from, double to)
{
    a->stop();
    a->setStartValue(from);
    a->setEndValue(to);
    a->start();
}
} // namespace

MyInkWell::MyInkWell(QWidget *child, QWidget *parent)
    : QAbstractButton(parent), m_child(child)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The whole given box is the tap area, in both directions.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (child) {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(child);
        // The content never takes the press: the whole box is the tap area.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Hover fades in 50 ms, and the pressed highlight and splash in 200 ms.
    m_hoverFade = fader(this, 50, [this](double v) { m_hoverLevel = v; update(); });
    m_pressFade = fader(this, 200, [this](double v) { m_pressLevel = v; update(); });
    m_splashFade = fader(this, 200, [this](double v) { m_splashAlpha = v; update(); });
    // Fires onTap once a first tap has waited the double-click interval with no second press.
    m_tapTimer = new QTimer(this);
    m_tapTimer->setSingleShot(true);
    connect(m_tapTimer, &QTimer::timeout, this, [this] {
        if (onTap)
            onTap();
    });
}

MyInkWell::~MyInkWell() = default;

// Without a child the hint is 0×0.
QSize MyInkWell::sizeHint() const
{
    return m_child ? QAbstractButton::sizeHint().expandedTo(layout()->sizeHint())
                   : QSize(0, 0);
}

// Runs press and release at the centre, so the same callbacks and timing apply.
void MyInkWell::simulateTap()
{
    if (!isInkEnabled())
        return;
    startSplash(QRectF(rect()).center());
    confirmSplash();
    setPressed(false);
    deliverTap();
}

// The splash appears at full alpha at once and fades only when confirmed.
void MyInkWell::startSplash(QPointF local)
{
    if (noSplash)
        return;
    m_splashFade->stop();
    m_splashCentre = local;
    m_splashRadius = InkMath::splashTargetRadius(size(), local, true);
    m_splashAlpha = 1;
    update();
}

// The fade starts from the current alpha only when it is not already running, so repeated confirms
// do not restart it.
void MyInkWell::confirmSplash()
{
    if (m_splashAlpha > 0 && m_splashFade->state() != QAbstractAnimation::Running)
        runTo(m_splashFade, m_splashAlpha, 0);
}

void MyInkWell::cancelSplash() { confirmSplash(); }

// The notifications fire only on an actual change.
void MyInkWell::setPressed(bool on)
{
    if (on == m_pressed)
        return;
    m_pressed = on;
    runTo(m_pressFade, m_pressLevel, on ? 1 : 0);
    pressedChanged(on);
    if (onHighlightChanged)
        onHighlightChanged(on);
}

void MyInkWell::setHovered(bool on)
{
    if (on == m_hovering)
        return;
    m_hovering = on;
    runTo(m_hoverFade, m_hoverLevel, on ? 1 : 0);
    hoveredChanged(on);
    if (onHover)
        onHover(on);
}

// Example with onDoubleTap set: the first release starts the timer, a press within the interval
// stops it and sets m_secondTap, and that press's release calls onDoubleTap without onTap.
void MyInkWell::deliverTap()
{
    if (m_secondTap) {
        m_secondTap = false;
        if (onDoubleTap)
            onDoubleTap();
        return;
    }
    if (onDoubleTap) {
        // Wait for a possible second tap before this one counts as a tap.
        m_tapTimer->start(QApplication::doubleClickInterval());
        return;
    }
    if (onTap)
        onTap();
}

// Presses are accepted even when ink is disabled, so they never pass to the parent.
void MyInkWell::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    if (!isInkEnabled())
        return;
    if (e->button() == Qt::RightButton) {
        m_secondaryDown = true;
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_swallowRelease = false;
    if (m_tapTimer->isActive()) {
        m_tapTimer->stop();
        m_secondTap = true;
    }
    m_primaryDown = true;
    startSplash(e->position());
    setPressed(true);
}

// Without onDoubleTap, the platform's double click counts as an ordinary press, so quick taps each
// count.
void MyInkWell::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() != Qt::LeftButton || !isInkEnabled())
        return;
    if (!onDoubleTap) {
        mousePressEvent(e);
        return;
    }
    // A second press already seen as such ends at its release; otherwise the platform's
    // double click is the double tap, and its release is not a tap of its own.
    if (m_secondTap)
        return;
    // Stopping the timer keeps the first tap from also firing onTap.
    m_tapTimer->stop();
    m_primaryDown = false;
    m_swallowRelease = true;
    confirmSplash();
    setPressed(false);
    onDoubleTap();
}

void MyInkWell::mouseMoveEvent(QMouseEvent *e) { e->accept(); }

void MyInkWell::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const bool inside = rect().contains(e->position().toPoint());
    // A secondary tap fires only for a right press taken here and released inside the box. Its
    // first point is in window coordinates when a window exists.
    if (e->button() == Qt::RightButton) {
        const bool was = m_secondaryDown;
        m_secondaryDown = false;
        if (was && inside && isInkEnabled()) {
            if (onSecondaryTap)
                onSecondaryTap();
            if (onSecondaryTapUp) {
                const QPointF global = window() ? mapTo(window(), e->position().toPoint())
                                                : e->globalPosition();
                onSecondaryTapUp(global, e->position());
            }
        }
        return;
    }
    if (e->button() == Qt::LeftButton && m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    if (e->button() != Qt::LeftButton || !m_primaryDown)
        return;
    m_primaryDown = false;
    // Releasing outside cancels and clears m_secondTap, so the next press starts afresh.
    if (!inside) {
        m_secondTap = false;
        cancelSplash();
        setPressed(false);
        return;
    }
    confirmSplash();
    // The pressed highlight goes off before the owner hears of the tap.
    setPressed(false);
    deliverTap();
}

void MyInkWell::enterEvent(QEnterEvent *)
{
    setCursor(isInkEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (isInkEnabled())
        setHovered(true);
}

void MyInkWell::leaveEvent(QEvent *)
{
    // Always taken down, so a pointer that leaves after the area was disabled still reports it.
    setHovered(false);
}

// Over the surface, inside the rounded shapeRadius clip, it paints hover, then highlight, then the
// splash circle, each alpha scaled by its level.
void MyInkWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSurface(p);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), shapeRadius, shapeRadius);
    p.setClipPath(clip);
    auto layer = [&](const QColor &c, double level) {
        if (level <= 0 || c.alpha() == 0)
            return;
        QColor col = c;
        col.setAlphaF(c.alphaF() * level);
        p.fillRect(rect(), col);
    };
    layer(hoverColor, m_hoverLevel);
    layer(highlightColor, m_pressLevel);
    if (m_splashAlpha > 0 && splashColor.alpha() > 0) {
        QColor col = splashColor;
        col.setAlphaF(splashColor.alphaF() * m_splashAlpha);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(m_splashCentre, m_splashRadius, m_splashRadius);
    }
}
