/*
 * Runs a guided tour over Showcase-wrapped targets. ShowCaseWidget keeps the ordered keys and the
 * current index, and showStep finds the Showcase child with the active key. It puts a TourLayer in
 * the window's Overlay and gives it the target's rectangle in window coordinates, sent again
 * through an event filter whenever the target moves or resizes. TourLayer places the bobbing
 * tooltip with TourMath, masks itself around the target, can blur a rendered copy of the window
 * behind it, and reports a tap through completed, which advances the index and shows the next
 * step.
 */
#include "app/controls/guided_tour.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/paint_util.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TourMath {

// Example: a 40×20 target at (10,10) becomes 56×36 at (2,2).
QRectF tapArea(const QRectF &t) { return t.adjusted(-8, -8, 8, 8); }

// The 1-D kernel reaches 3 sigma to each side with at least one tap, and it is normalised so its
// weights sum to 1. Example: sigma 1 gives radius 3 and 7 weights, and sigma 0.2 gives
// ceil(0.6)=1, so radius 1.
QImage gaussianBlur(const QImage &image, double sigma)
{
    if (sigma <= 0 || image.isNull())
        return image;
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int k = -radius; k <= radius; ++k)
        sum += kernel[k + radius] = std::exp(-(k * k) / (2 * sigma * sigma));
    for (double &w : kernel)
        w /= sum;
    // Converted to premultiplied 32-bit format so each pass can read QRgb words from scanlines
    // directly.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    // One pass along each axis; premultiplied channels blend without dark fringes.
    auto pass = [&](const QImage &in, bool horizontal) {
        QImage out(in.size(), in.format());
        for (int y = 0; y < h; ++y) {
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // Samples beyond an edge clamp to the border pixel, so the edges repeat
                    // instead of fading to transparent.
                    const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    const QRgb px = reinterpret_cast<const QRgb *>(in.constScanLine(sy))[sx];
                    const double f = kernel[k + radius];
                    a += f * qAlpha(px);
                    r += f * qRed(px);
                    g += f * qGreen(px);
                    b += f * qBlue(px);
                }
                // Because the weights sum to 1, each rounded channel stays within the range of its
                // inputs.
                dst[x] = qRgba(static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                               static_cast<int>(std::lround(b)), static_cast<int>(std::lround(a)));
            }
        }
        return out;
    };
    // Blurs horizontally, then vertically; the two 1-D passes together give the 2-D Gaussian.
    QImage out = pass(pass(src, true), false);
    // Keeps the source ratio so the result draws at the same logical size.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

// Goes above only when at most 120 is left below the target and at least 120 above it. Example:
// with H=800 and a target at cy=750 and h=40, the 30 below and 730 above give above.
TipPlacement placeTip(QSizeF window, const QRectF &target, double t, double boxHeight)
{
    const double W = window.width(), H = window.height();
    const double cy = target.center().y(), h = target.height();
    const double c = target.center().x();
    TipPlacement p;
    p.above = H - (cy + h / 2) <= 120 && cy - h / 2 >= 120;
    t = std::max(0.0, t);
    // The box is the text plus padding plus 15, capped at the window width minus 20. Example:
    // W=400 gives 215 for t=200 and 380 for t=390.
    p.width = t > W - 20 ? W - 20 : t + 15;
    const double w = p.width;
    // Left third: the box starts a tenth of its width left of the centre; elsewhere it is
    // centred; either way it stays 14 inside both window edges.
    double left = c < W / 3 ? c - 0.1 * w : c - 0.5 * w;
    // When the window cannot keep both 14-wide margins (hi<14), the box is centred instead, never
    // left of 0. Example: W=300, w=215, c=50 lies in the left third, so left=50-21.5=28.5, which
    // fits under hi=71.
    const double hi = W - 14 - w;
    left = hi >= 14 ? std::clamp(left, 14.0, hi) : std::max(0.0, (W - w) / 2);
    p.left = left;
    // The arrow aims its centre at the target's centre but stays inside the box. Continuing the
    // example: 50-28.5-9=12.5, so arrowLeft is 41.
    p.arrowLeft = left + std::clamp(c - left - 9, 0.0, std::max(0.0, w - 18));
    // Above, the box and then the arrow sit over the point 3 above the target, and the bob runs
    // from -0.1 to 0.1 of extent. Below, the arrow starts 13 under the target and the box 8 under
    // that, and the bob runs from 0 to 0.1.
    if (p.above) {
        const double bottom = target.top() - 3;
        p.extent = 18 + 8 + boxHeight;
        p.boxTop = bottom - 18 - 8 - boxHeight;
        p.arrowTop = bottom - 18 - 9;
        p.bobFrom = -0.1;
    } else {
        const double top = target.bottom() + 3;
        p.extent = 13 + 8 + boxHeight;
        p.arrowTop = top + 13;
        p.boxTop = top + 13 + 8;
        p.bobFrom = 0;
    }
    p.bobTo = 0.1;
    return p;
}

} // namespace TourMath

// Zero margins make the Showcase's geometry match its child's, and that geometry is what showStep
// measures.
Showcase::Showcase(QWidget *child, const Args &args, QWidget *parent)
    : QWidget(parent), m_args(args)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (child)
        lay->addWidget(child);
}

ShowCaseWidget::ShowCaseWidget(QWidget *content,
                               std::function<void(int, const QString &)> onComplete,
                               QWidget *parent)
    : QWidget(parent), m_onComplete(std::move(onComplete))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (content)
        lay->addWidget(content);
}

// Removes the layer and the filter on the target so neither outlives the host.
ShowCaseWidget::~ShowCaseWidget() { clearLayer(); }

// Starts with w itself, then walks up through its parents.
ShowCaseWidget *ShowCaseWidget::of(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *host = qobject_cast<ShowCaseWidget *>(w))
            return host;
    return nullptr;
}

QString ShowCaseWidget::activeKey() const
{
    return m_index >= 0 && m_index < m_keys.size() ? m_keys[m_index] : QString();
}

// Searches all descendants, and the first match found wins when keys repeat.
Showcase *ShowCaseWidget::find(const QString &key) const
{
    for (Showcase *s : findChildren<Showcase *>())
        if (s->key() == key)
            return s;
    return nullptr;
}

// Replaces any running tour without calling onComplete; showStep removes the old layer.
void ShowCaseWidget::startShowCase(const QStringList &keys)
{
    m_keys = keys;
    m_index = keys.isEmpty() ? -1 : 0;
    showStep();
}

// Keys that are stale or unknown are ignored. Example: with keys {a, b}, completed("a") reports
// (0, "a") and shows b, and completed("b") reports (1, "b") and then clears the tour.
void ShowCaseWidget::completed(const QString &key)
{
    if (m_keys.isEmpty() || key != activeKey())
        return;
    // The callback sees the index and key of the step that ends.
    if (m_onComplete)
        m_onComplete(m_index, key);
    ++m_index;
    if (m_index >= m_keys.size()) {
        m_keys.clear();
        m_index = -1;
    }
    showStep();
}

// Without an overlay that holds the layer, deleteLater defers the deletion to the event loop, so a
// layer whose own release handler led here is not destroyed while that handler runs.
void ShowCaseWidget::clearLayer()
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target.clear();
    if (m_layer) {
        QWidget *l = m_layer;
        m_layer.clear();
        if (Overlay *o = Overlay::of(this); o && o->contains(l))
            o->remove(l);
        else
            l->deleteLater();
    }
}

// Shows nothing, yet keeps the index, when no Showcase has the active key or the host has no
// overlay.
void ShowCaseWidget::showStep()
{
    clearLayer();
    Showcase *step = find(activeKey());
    if (!step)
        return;
    Overlay *overlay = Overlay::of(this);
    if (!overlay)
        return;
    m_target = step;
    auto *layer = new TourLayer(this, step, nullptr);
    m_layer = layer;
    overlay->insert(layer, true);
    // The target is passed in window coordinates, the layer's frame in the overlay.
    layer->setTarget(QRectF(step->mapTo(step->window(), QPoint(0, 0)), QSizeF(step->size())));
    layer->show();
    // The step follows its target when it moves or changes size.
    step->installEventFilter(this);
}

bool ShowCaseWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && m_layer
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        m_layer->setTarget(
            QRectF(m_target->mapTo(m_target->window(), QPoint(0, 0)), QSizeF(m_target->size())));
    }
    return QWidget::eventFilter(watched, event);
}

// The translucent background lets the layer cover only what it paints.
TourLayer::TourLayer(ShowCaseWidget *host, Showcase *step, QWidget *parent)
    : QWidget(parent), m_host(host), m_args(step->args())
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *bob = new QVariantAnimation(this);
    // A minimum of 1 ms keeps the duration positive.
    bob->setDuration(std::max(1, m_args.tipDurationMs));
    bob->setStartValue(0.0);
    bob->setEndValue(1.0);
    bob->setEasingCurve(PaintUtil::easeInOut());
    connect(bob, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_bob = v.toDouble();
        update();
    });
    // Forward, then back, endlessly.
    connect(bob, &QVariantAnimation::finished, bob, [bob] {
        bob->setDirection(bob->direction() == QAbstractAnimation::Forward
                              ? QAbstractAnimation::Backward
                              : QAbstractAnimation::Forward);
        bob->start();
    });
    bob->start();
}

// The pixel size is rounded and falls back to the environment's big font size.
QFont TourLayer::tipFont() const
{
    QFont f(ControlsEnv::fontFamily());
    f.setPixelSize(static_cast<int>(std::lround(
        m_args.tipTextPixelSize.value_or(ControlsEnv::fontSize(ControlsEnv::FontSize::Big)))));
    return f;
}

void TourLayer::setTarget(const QRectF &target)
{
    m_target = target;
    relayout();
}

void TourLayer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

// The box width is the text advance plus the side paddings, and its height is one line plus the
// vertical paddings. The mask is the whole layer minus the hole plus the tap area. Example: with
// cutoutPadding 20, a ring 12 wide between the tap area's edge and the hole's edge lets presses
// through to the screen below.
void TourLayer::relayout()
{
    const QFontMetricsF fm(tipFont());
    const double t = fm.horizontalAdvance(m_args.tipText) + m_args.tipPadding.left()
                     + m_args.tipPadding.right();
    const double boxH = fm.height() + m_args.tipPadding.top() + m_args.tipPadding.bottom();
    m_tip = TourMath::placeTip(size(), m_target, t, boxH);
    // Presses inside the hole but beyond the tap area reach the screen below.
    const QRectF hole = m_target.marginsAdded(m_args.cutoutPadding);
    QRegion mask(rect());
    mask -= QRegion(hole.toAlignedRect());
    mask += QRegion(TourMath::tapArea(m_target).toAlignedRect());
    setMask(mask);
    update();
    // The backdrop is taken once the move or resize has been painted below the layer.
    if (!m_capturePending && m_host && m_host->blurValue() > 0) {
        m_capturePending = true;
        QTimer::singleShot(0, this, [this] { captureBackdrop(); });
    }
}

// m_capturing makes paintEvent draw nothing, so render captures only what lies under the layer.
// The image is in device pixels, so sigma is scaled by dpr: dpr 2 with blur 1 blurs with sigma 2.
void TourLayer::captureBackdrop()
{
    m_capturePending = false;
    QWidget *win = window();
    if (!m_host || m_host->blurValue() <= 0 || !win || win == this || size().isEmpty())
        return;
    // Render the window under the layer with the layer itself painting nothing.
    const qreal dpr = devicePixelRatioF();
    QImage under(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    under.setDevicePixelRatio(dpr);
    under.fill(Qt::transparent);
    m_capturing = true;
    win->render(&under, QPoint(), QRegion(QRect(mapTo(win, QPoint(0, 0)), size())));
    m_capturing = false;
    m_backdrop = TourMath::gaussianBlur(under, m_host->blurValue() * dpr);
    update();
}

// The shift is (bobFrom + (bobTo-bobFrom)·m_bob)·extent. Example: below with extent 53, bob 1
// moves the box 5.3 down, and above, bob 0 moves it 0.1·extent up.
QRectF TourLayer::tipBox() const
{
    const double shift = (m_tip.bobFrom + (m_tip.bobTo - m_tip.bobFrom) * m_bob) * m_tip.extent;
    const QFontMetricsF fm(tipFont());
    const double boxH = fm.height() + m_args.tipPadding.top() + m_args.tipPadding.bottom();
    return QRectF(m_tip.left, m_tip.boxTop + shift, m_tip.width, boxH);
}

// The odd-even rectangle plus rounded hole forms the dark area. The backdrop is clipped to it and
// then darkened with layerColor at layerOpacity.
void TourLayer::paintEvent(QPaintEvent *)
{
    if (m_capturing)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath layer;
    layer.setFillRule(Qt::OddEvenFill);
    layer.addRect(QRectF(rect()));
    layer.addRoundedRect(m_target.marginsAdded(m_args.cutoutPadding), 3, 3);
    // Blur and darkness both stop at the hole, so the target shows unchanged.
    if (!m_backdrop.isNull() && m_host && m_host->blurValue() > 0) {
        p.save();
        p.setClipPath(layer);
        p.drawImage(QPointF(0, 0), m_backdrop);
        p.restore();
    }
    p.fillPath(layer, PaintUtil::withOpacity(m_args.layerColor, m_args.layerOpacity));

    const double shift = (m_tip.bobFrom + (m_tip.bobTo - m_tip.bobFrom) * m_bob) * m_tip.extent;
    const QRectF box = tipBox();
    p.setPen(Qt::NoPen);
    p.setBrush(m_args.tipColor);
    QPainterPath arrow;
    const double ax = m_tip.arrowLeft, ay = m_tip.arrowTop + shift;
    // An 18-wide, 9-tall triangle that points down toward a target below the tooltip, or up toward
    // a target above it.
    if (m_tip.above) {
        arrow.moveTo(ax, ay);
        arrow.lineTo(ax + 18, ay);
        arrow.lineTo(ax + 9, ay + 9);
    } else {
        arrow.moveTo(ax, ay + 9);
        arrow.lineTo(ax + 9, ay);
        arrow.lineTo(ax + 18, ay + 9);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.drawRoundedRect(box, 8, 8);
    p.setFont(tipFont());
    p.setPen(m_args.tipTextColor);
    p.drawText(box.marginsRemoved(m_args.tipPadding), Qt::AlignCenter, m_args.tipText);
}

// Accepting the press makes the release come back to this layer.
void TourLayer::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    m_pressed = true;
}

// A release ends the step only after a press on this layer and only outside the tooltip's current
// box.
void TourLayer::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (!m_pressed)
        return;
    m_pressed = false;
    // The tooltip takes the tap and does nothing; the target's area and the layer end the step.
    if (tipBox().contains(e->position()))
        return;
    if (m_host)
        m_host->completed(m_args.key);
}
