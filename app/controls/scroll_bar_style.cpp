/*
 * Paints a thin rounded thumb in the skin's outline colour and uses a style sheet only to hide the
 * rest of the bar and fix its size, so the style still places and sizes the thumb. The first
 * switch away from always shown builds a fade animation, a one-shot delay timer and hooks on
 * scrolling and on the thumb. After that, activity fades the thumb in, and the delay's timeout
 * fades it out unless the pointer hovers over the bar or the thumb is held.
 */
#include "app/controls/scroll_bar_style.h"

#include "app/controls/base/controls_env.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCrossMargin = 2;
constexpr int kMinThumb = 48;
constexpr int kFadeMs = 300;
constexpr int kTimeToFadeMs = 600;
} // namespace

MyScrollBar::MyScrollBar(Qt::Orientation o, double thickness, QWidget *parent)
    : QScrollBar(o, parent), m_thickness(thickness)
{
    // The bar is the thumb plus a margin on each side, with the thickness rounded up: a thickness
    // of 6 or of 5.5 both give 6 + 2 × 2 = 10 pixels.
    const int extent = static_cast<int>(std::ceil(thickness)) + 2 * kCrossMargin;
    // The sheet only sets the geometry (no arrows, minimum thumb length); the thumb itself is
    // painted in the current skin's colour.
    const QString axis = o == Qt::Vertical ? QStringLiteral("vertical")
                                           : QStringLiteral("horizontal");
    const QString along = o == Qt::Vertical ? QStringLiteral("min-height")
                                            : QStringLiteral("min-width");
    const QString across = o == Qt::Vertical ? QStringLiteral("width") : QStringLiteral("height");
    // The two-value arg fills %1 and %2, and each later arg fills the lowest marker still left, so
    // %3, %4 and %5 get the extent, the length property and 48.
    setStyleSheet(QStringLiteral("QScrollBar:%1{%2:%3px;background:transparent;border:none;"
                                 "margin:0}"
                                 "QScrollBar::handle:%1{%4:%5px;background:transparent}"
                                 "QScrollBar::add-line:%1,QScrollBar::sub-line:%1{width:0;"
                                 "height:0;border:none;background:transparent}"
                                 "QScrollBar::add-page:%1,QScrollBar::sub-page:%1{background:"
                                 "transparent}")
                      .arg(axis, across)
                      .arg(extent)
                      .arg(along)
                      .arg(kMinThumb));
}

QSize MyScrollBar::sizeHint() const
{
    const int extent = static_cast<int>(std::ceil(m_thickness)) + 2 * kCrossMargin;
    const QSize base = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(extent, base.height())
                                         : QSize(base.width(), extent);
}

QRect MyScrollBar::thumbRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

void MyScrollBar::paintEvent(QPaintEvent *)
{
    if (maximum() <= minimum())
        return;
    // The style's slider rectangle gives the thumb's place and length; across the bar it is cut to
    // the thickness just past the margin, so a vertical thumb of thickness 6 spans x 2 to 8.
    QRectF r = thumbRect();
    if (orientation() == Qt::Vertical)
        r = QRectF(r.left() + kCrossMargin, r.top(), m_thickness, r.height());
    else
        r = QRectF(r.left(), r.top() + kCrossMargin, r.width(), m_thickness);
    if (m_opacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(ControlsEnv::skin(ControlsEnv::SkinColor::OutLine));
    const double rad = std::min(8.0, m_thickness / 2);
    p.drawRoundedRect(r, rad, rad);
}

void MyScrollBar::setAlwaysShown(bool shown)
{
    if (shown == m_alwaysShown)
        return;
    m_alwaysShown = shown;
    // These are built only on the first switch away from always shown, so m_fade and m_fadeDelay
    // exist whenever m_alwaysShown is false; the hooks then stay and return early while the bar is
    // always shown.
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(kFadeMs);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toDouble();
            update();
        });
        m_fadeDelay = new QTimer(this);
        m_fadeDelay->setSingleShot(true);
        m_fadeDelay->setInterval(kTimeToFadeMs);
        connect(m_fadeDelay, &QTimer::timeout, this, [this] { fadeTo(0); });
        connect(this, &QScrollBar::valueChanged, this, [this] { showForActivity(); });
        connect(this, &QScrollBar::sliderPressed, this, [this] { showForActivity(); });
        connect(this, &QScrollBar::sliderReleased, this, [this] { maybeStartFadeTimer(); });
    }
    m_fade->stop();
    m_fadeDelay->stop();
    // Switching jumps without a fade, so a bar that stops being always shown starts hidden.
    m_opacity = shown ? 1 : 0;
    update();
}

void MyScrollBar::fadeTo(double target)
{
    if (m_opacity == target && m_fade->state() != QAbstractAnimation::Running)
        return;
    m_fade->stop();
    // Part of the way takes that part of the time.
    const double part = std::abs(target - m_opacity);
    // Fading in from 0.4 covers 0.6 of the way and takes 180 ms; the duration never drops below 1
    // ms.
    m_fade->setDuration(std::max(1, static_cast<int>(std::lround(kFadeMs * part))));
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(target);
    m_fade->start();
}

void MyScrollBar::showForActivity()
{
    if (m_alwaysShown)
        return;
    fadeTo(1);
    maybeStartFadeTimer();
}

void MyScrollBar::maybeStartFadeTimer()
{
    if (m_alwaysShown)
        return;
    m_fadeDelay->stop();
    // Leaving the bar or releasing the thumb calls here again, and the countdown starts then.
    if (m_hovered || isSliderDown())
        return;
    m_fadeDelay->start();
}

void MyScrollBar::enterEvent(QEnterEvent *e)
{
    QScrollBar::enterEvent(e);
    m_hovered = true;
    if (!m_alwaysShown) {
        m_fadeDelay->stop();
        fadeTo(1);
    }
}

void MyScrollBar::leaveEvent(QEvent *e)
{
    QScrollBar::leaveEvent(e);
    m_hovered = false;
    maybeStartFadeTimer();
}

void MyScrollBar::install(QAbstractScrollArea *area, double thickness)
{
    area->setVerticalScrollBar(new MyScrollBar(Qt::Vertical, thickness));
    area->setHorizontalScrollBar(new MyScrollBar(Qt::Horizontal, thickness));
}
