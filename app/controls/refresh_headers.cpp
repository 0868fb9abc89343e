/*
 * Implements a clamped, animatable number (HeaderAnimation) and two pull-to-refresh headers built
 * on RefreshIndicator's hooks. Each header keeps its visual state in HeaderAnimation objects and
 * repaints whenever one of them emits changed, and paintContent draws from those values plus the
 * current status. WaterDropHeader stretches a drop with the pull offset, fades and shrinks it when
 * a refresh starts, then shows a spinner driven by a 16 ms timer and finally a tick or cross with
 * a text line. MaterialClassicHeader slides a disc down with the offset, fills a progress arc,
 * spins while floating and scales to nothing on endRefresh.
 */
#include "app/controls/refresh_headers.h"

#include "app/controls/base/controls_env.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

// ---- HeaderAnimation ------------------------------------------------------------------------

HeaderAnimation::HeaderAnimation(double lower, double upper, int durationMs, double initial,
                                 QObject *parent)
    : QObject(parent), m_lower(lower), m_upper(upper), m_duration(durationMs),
      m_value(std::clamp(initial, lower, upper)), m_anim(new QVariantAnimation(this))
{
    // Values reported while the animation is not running are ignored, so only running frames reach
    // store.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (m_anim->state() == QAbstractAnimation::Running)
            store(v.toDouble());
    });
    // The end value is stored exactly on finish. The callback is moved out and m_done cleared
    // before it runs, so a done that calls animateTo or setValue can install a new callback
    // without it being wiped afterwards.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        store(m_anim->endValue().toDouble());
        auto done = std::move(m_done);
        m_done = {};
        if (done)
            done();
    });
}

// Every write passes through here: the value is clamped to the range and changed is emitted only
// on a real change, so setting the same value twice triggers one repaint at most.
void HeaderAnimation::store(double v)
{
    v = std::clamp(v, m_lower, m_upper);
    if (v == m_value)
        return;
    m_value = v;
    emit changed(v);
}

// Setting a value cancels any running animation and discards its pending done, which then never
// runs.
void HeaderAnimation::setValue(double v)
{
    m_anim->stop();
    m_done = {};
    store(v);
}

bool HeaderAnimation::isAnimating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

// The duration is proportional to the distance covered. For example, with range 0 to 50, 400 ms,
// moving from 30 to 0 takes lround(400 * 30 / 50) = 240 ms.
void HeaderAnimation::animateTo(double target, std::function<void()> done)
{
    m_anim->stop();
    target = std::clamp(target, m_lower, m_upper);
    const double range = m_upper - m_lower;
    const int ms = range > 0 ? static_cast<int>(std::lround(m_duration * std::abs(target - m_value)
                                                            / range))
                             : 0;
    // A move that rounds to no time completes at once. This covers an equal target, an empty
    // range, or a tiny step such as 0.05 of 50 at 400 ms, which gives 0.4 and rounds to 0. done is
    // still deferred to the next event-loop turn, so callers always get it asynchronously.
    if (ms <= 0) {
        store(target);
        m_done = {};
        if (done)
            QTimer::singleShot(0, this, std::move(done));
        return;
    }
    // This replaces any earlier callback, which then never runs.
    m_done = std::move(done);
    // Starting from the current value lets an interrupted animation continue without a jump.
    m_anim->setStartValue(m_value);
    m_anim->setEndValue(target);
    m_anim->setDuration(ms);
    m_anim->start();
}

// ---- shared drawing -------------------------------------------------------------------------

namespace {

// The water-drop header's layout extent, also the height within which its spinner and result line
// are centred.
constexpr double kDropHeight = 60;

// Round caps and joins are used for every stroked icon below.
QPen roundPen(const QColor &c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Two circular arrows chasing each other, in a box.
void paintAutoRenew(QPainter &p, const QRectF &box, const QColor &c)
{
    // s is the box's shorter side, so the icon stays square. For a 15-pixel box, r = 5.1 and the
    // pen is 1.8 wide.
    const double s = std::min(box.width(), box.height());
    const QPointF centre = box.center();
    const double r = s * 0.34;
    const QRectF ring(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    p.save();
    p.setPen(roundPen(c, s * 0.12));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. The two
    // 140-degree arcs start at 100 and 280, leave two 40-degree gaps, and end at 240 and 420 (that
    // is, 60) degrees, where the heads are drawn.
    p.drawArc(ring, 100 * 16, 140 * 16);
    p.drawArc(ring, 280 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (double endDeg : {240.0, 60.0}) {
        const double a = qDegreesToRadians(endDeg);
        // The sine is subtracted because screen y grows downward.
        const QPointF tip(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
        // The arrowhead points along the arc's direction of travel (counter-clockwise).
        const QPointF along(-std::sin(a), -std::cos(a));
        // across is the radial direction, perpendicular to along. The head is a triangle whose
        // point lies h ahead of the arc end and whose base is 1.6h wide.
        const QPointF across(std::cos(a), -std::sin(a));
        const double h = s * 0.22;
        QPolygonF head{tip + along * h, tip + across * h * 0.8, tip - across * h * 0.8};
        p.drawPolygon(head);
    }
    p.restore();
}

void paintTick(QPainter &p, const QRectF &box, const QColor &c)
{
    // o is the top-left of the centred s-by-s square, and the tick's three points are fractions of
    // s.
    const double s = std::min(box.width(), box.height());
    const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
    p.save();
    p.setPen(roundPen(c, s * 0.1));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(o + QPointF(0.2 * s, 0.52 * s));
    path.lineTo(o + QPointF(0.42 * s, 0.72 * s));
    path.lineTo(o + QPointF(0.8 * s, 0.3 * s));
    p.drawPath(path);
    p.restore();
}

void paintCross(QPainter &p, const QRectF &box, const QColor &c)
{
    // Two diagonals between the 25% and 75% points of the centred square.
    const double s = std::min(box.width(), box.height());
    const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
    p.save();
    p.setPen(roundPen(c, s * 0.1));
    p.drawLine(o + QPointF(0.25 * s, 0.25 * s), o + QPointF(0.75 * s, 0.75 * s));
    p.drawLine(o + QPointF(0.75 * s, 0.25 * s), o + QPointF(0.25 * s, 0.75 * s));
    p.restore();
}

QFont textFont()
{
    // The pixel size is rounded and kept at least 1, so a fractional or zero font size still
    // yields a usable pixel size.
    QFont f(ControlsEnv::fontFamily());
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(
                                   ControlsEnv::fontSize(ControlsEnv::FontSize::Default)))));
    return f;
}

void paintSpinner(QPainter &p, const QRectF &box, double stroke, int angle, const QColor &c)
{
    p.save();
    p.setPen(roundPen(c, stroke));
    p.setBrush(Qt::NoBrush);
    // The box is inset by half the stroke so the stroke stays inside it. The 270-degree arc starts
    // at -angle, so a growing angle turns it clockwise.
    const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.drawArc(r, -angle * 16, 270 * 16);
    p.restore();
}

} // namespace

// ---- WaterDropHeader ------------------------------------------------------------------------

namespace WaterDropMath {

Drop drop(double w, double v)
{
    // This matches the shapes paintDrop draws. For example, v = 30 gives k = 3, tailBottom 50 and
    // tailWidth 24 - 12 = 12.
    v = std::clamp(v, 0.0, 50.0);
    Drop d;
    d.circleCentre = QPointF(w / 2, 20);
    d.tailBottom = 20 + v;
    d.tailWidth = 24 - 4 * (v / 10);
    return d;
}

// The stretch begins at offset 44. For example, offset 70 gives 26, and 120 is capped at 50.
double stretchFor(double offset) { return std::clamp(offset - 44, 0.0, 50.0); }

} // namespace WaterDropMath

// Uses the UnFollow style with a 600 ms result display. The dismiss value starts at 1 (fully
// opaque), and the drop stretch runs from 0 to 50 with a 400 ms full-range duration.
WaterDropHeader::WaterDropHeader(QWidget *parent)
    : RefreshIndicator(RefreshStyle::UnFollow, kDropHeight, 600, parent),
      m_dismissCtl(new HeaderAnimation(0, 1, 400, 1, this)),
      dropController(new HeaderAnimation(0, 50, 400, 0, this)), m_spin(new QTimer(this))
{
    connect(dropController, &HeaderAnimation::changed, this, [this] { update(); });
    connect(m_dismissCtl, &HeaderAnimation::changed, this, [this] { update(); });
    // Each 16 ms tick turns the spinner 8 degrees, so a full turn takes 45 ticks, about 720 ms.
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 8) % 360;
        update();
    });
}

WaterDropHeader::~WaterDropHeader() = default;

double WaterDropHeader::dropValue() const { return dropController->value(); }
double WaterDropHeader::dismissValue() const { return m_dismissCtl->value(); }
bool WaterDropHeader::dropAnimating() const { return dropController->isAnimating(); }

void WaterDropHeader::onOffsetChange(double offset)
{
    // While the shrink started by readyToRefresh runs, offsets are ignored; setValue would stop it
    // and drop the done that leads to refreshing. offset - 44 is clamped to 0 to 50, as in
    // stretchFor.
    if (!dropController->isAnimating())
        dropController->setValue(offset - 44);
}

void WaterDropHeader::readyToRefresh(std::function<void()> done)
{
    // The fade and the shrink run in parallel, but done is tied to the drop animation only.
    m_dismissCtl->animateTo(0);
    dropController->animateTo(0, std::move(done));
}

void WaterDropHeader::resetValue()
{
    // Restores a collapsed, fully visible drop for the next pull.
    dropController->setValue(0);
    m_dismissCtl->setValue(1);
}

void WaterDropHeader::paintDrop(QPainter &p, double w)
{
    // k = v / 10 moves each bottom corner of the tail 2k inward, so the tail narrows from 24 to 24
    // - 4k as it lengthens. L and Rx are the circle's left and right edges.
    const double v = dropController->value();
    const double k = v / 10;
    const double L = w / 2 - 12, Rx = w / 2 + 12;
    p.setPen(Qt::NoPen);
    p.setBrush(m_dropColor);
    p.drawEllipse(QPointF(w / 2, 20), 12, 12);
    QPainterPath tail;
    tail.moveTo(L, 20);
    // Each side is a cubic from the circle's edge to a bottom corner, bowed through a control
    // point at a fifth of the depth.
    tail.cubicTo(QPointF(L, 20), QPointF(L + k, 20 + v / 5), QPointF(L + 2 * k, 20 + v));
    tail.lineTo(Rx - 2 * k, 20 + v);
    tail.cubicTo(QPointF(Rx - 2 * k, 20 + v), QPointF(Rx - k, 20 + v / 5), QPointF(Rx, 20));
    tail.closeSubpath();
    p.drawPath(tail);
    // The tail's round end: the short clockwise arc of radius k from its right end to its left
    // end, its radius widened to half the chord where k is too small to span it.
    const double chord = (Rx - 2 * k) - (L + 2 * k);
    // For example, v = 50 gives k = 5, chord 24 - 20 = 4, r = max(5, 2) = 5, and rise = sqrt(25 -
    // 4) ≈ 4.58. The centre then sits 4.58 above the tail bottom, and the arc bulges below it.
    const double r = std::max(k, chord / 2);
    if (r <= 0)
        return;
    // The max keeps rounding from producing a negative root when r is exactly half the chord,
    // which gives rise 0 and a half circle.
    const double rise = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    const QPointF centre(w / 2, 20 + v - rise);
    // Angles are converted to Qt's convention: degrees counter-clockwise, with screen y flipped.
    auto angleOf = [&](QPointF pt) {
        return qRadiansToDegrees(std::atan2(-(pt.y() - centre.y()), pt.x() - centre.x()));
    };
    const double from = angleOf(QPointF(Rx - 2 * k, 20 + v));
    double sweep = angleOf(QPointF(L + 2 * k, 20 + v)) - from;
    // This forces a clockwise (negative) sweep. With v = 50, the ends lie at about -66.4 and
    // -113.6 degrees, so sweep is -47.2 and stays as it is.
    while (sweep > 0)
        sweep -= 360;
    QPainterPath cap;
    cap.moveTo(Rx - 2 * k, 20 + v);
    // The path already stands at the arc's start, and closing it runs back along the chord.
    cap.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), from, sweep);
    cap.closeSubpath();
    p.drawPath(cap);
}

void WaterDropHeader::paintContent(QPainter &p, RefreshStatus status)
{
    const double w = width();
    const QColor grey(0xFF9E9E9E);
    // The spin timer is started lazily from paint while refreshing and stopped by the first paint
    // in any other status, so it stops driving repaints once refreshing ends.
    if (status != RefreshStatus::refreshing)
        m_spin->stop();
    switch (status) {
    case RefreshStatus::idle:
    case RefreshStatus::canRefresh: {
        p.save();
        // The opacity fades the drop and its icon together as the dismiss value falls to 0.
        p.setOpacity(m_dismissCtl->value());
        p.save();
        // A half turn about the centre of the w-by-kDropHeight area maps (x, y) to (w - x,
        // kDropHeight - y), so the drop hangs the other way. The icon is placed separately and is
        // not rotated.
        if (axisPointsUp()) {
            p.translate(w, kDropHeight);
            p.rotate(180);
        }
        paintDrop(p, w);
        p.restore();
        // The 15-pixel icon spans 12 to 27, centred near the circle's centre at 20. When flipped,
        // it spans 33 to 48, around the mirrored centre at 40.
        const double top = axisPointsUp() ? kDropHeight - 12 - 15 : 12;
        paintAutoRenew(p, QRectF(w / 2 - 7.5, top, 15, 15), Qt::white);
        p.restore();
        break;
    }
    case RefreshStatus::refreshing:
        if (!m_spin->isActive())
            m_spin->start();
        // A 25-pixel spinner centred horizontally and within kDropHeight.
        paintSpinner(p, QRectF(w / 2 - 12.5, kDropHeight / 2 - 12.5, 25, 25), 2, m_spinAngle,
                     ControlsEnv::skin(ControlsEnv::SkinColor::Orange));
        break;
    case RefreshStatus::completed:
    case RefreshStatus::failed: {
        const QString text = status == RefreshStatus::completed ? QStringLiteral("Refresh completed")
                                                                : QStringLiteral("Refresh failed");
        const QFont f = textFont();
        p.setFont(f);
        const double icon = 20;
        const double tw = QFontMetricsF(f).horizontalAdvance(text);
        // The icon, a 15-pixel gap and the text are centred as one group. For example, w = 400 and
        // tw = 130 give left = (400 - 165) / 2 = 117.5.
        const double left = (w - (icon + 15 + tw)) / 2;
        const QRectF iconBox(left, kDropHeight / 2 - icon / 2, icon, icon);
        if (status == RefreshStatus::completed)
            paintTick(p, iconBox, grey);
        else
            paintCross(p, iconBox, grey);
        p.setPen(grey);
        // The text box starts after the icon and gap and spans the full height, so AlignVCenter
        // centres it vertically.
        p.drawText(QRectF(left + icon + 15, 0, tw + 2, kDropHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    }
    // Any other status, such as the two-level ones, draws nothing.
    default:
        break;
    }
}

// ---- MaterialClassicHeader ------------------------------------------------------------------

namespace {
// The disc's diameter.
constexpr double kClassicSize = 40;
} // namespace

// Uses the Front style. Position and progress start at 0, so the disc is hidden and the arc empty;
// scale starts at 1.
MaterialClassicHeader::MaterialClassicHeader(double height, QWidget *parent)
    : RefreshIndicator(RefreshStyle::Front, height, 600, parent),
      _positionController(new HeaderAnimation(0, 1, 300, 0, this)),
      _scaleFactor(new HeaderAnimation(0, 1, 300, 1, this)),
      _valueAni(new HeaderAnimation(0, 1, 300, 0, this)), m_spin(new QTimer(this))
{
    setAccessibleName(QStringLiteral("Refresh"));
    for (HeaderAnimation *a : {_positionController, _scaleFactor, _valueAni})
        connect(a, &HeaderAnimation::changed, this, [this] { update(); });
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 8) % 360;
        update();
    });
}

MaterialClassicHeader::~MaterialClassicHeader() = default;

double MaterialClassicHeader::positionValue() const { return _positionController->value(); }
double MaterialClassicHeader::scaleValue() const { return _scaleFactor->value(); }
double MaterialClassicHeader::progressValue() const { return _valueAni->value(); }

void MaterialClassicHeader::onOffsetChange(double offset)
{
    // While floating, the position is held by readyToRefresh or onModeChange, so pulls do not move
    // it. Both values are offset / 80, so with the default height 80 the disc's bottom follows the
    // pull. For example, offset 40 gives 0.5 and a bottom at 40, and offsets past 80 stay at 1.
    if (floating())
        return;
    _valueAni->setValue(offset / 80);
    _positionController->setValue(offset / 80);
}

void MaterialClassicHeader::readyToRefresh(std::function<void()> done)
{
    // The disc settles with its bottom 50 pixels down: 0.625 for height 80, clamped to 1 if the
    // height is below 50.
    _positionController->animateTo(50 / headerHeight(), std::move(done));
}

void MaterialClassicHeader::endRefresh(std::function<void()> done)
{
    // Instead of the base class's timed wait, the disc shrinks to nothing. done runs when the
    // scale reaches 0, or on the next event-loop turn if it is already 0.
    _scaleFactor->animateTo(0, std::move(done));
}

void MaterialClassicHeader::resetValue()
{
    _scaleFactor->setValue(1);
    _positionController->setValue(0);
    _valueAni->setValue(0);
}

void MaterialClassicHeader::onModeChange(RefreshStatus status)
{
    if (status != RefreshStatus::refreshing)
        return;
    // On refreshing, the disc snaps to its resting place at full scale. setValue also stops any
    // slide started by handleModeChange, along with its done.
    _positionController->setValue(50 / headerHeight());
    _scaleFactor->setValue(1);
}

void MaterialClassicHeader::paintContent(QPainter &p, RefreshStatus)
{
    const double w = width();
    // The spinner runs whenever the header floats; the status argument is not used.
    if (floating()) {
        if (!m_spin->isActive())
            m_spin->start();
    } else {
        m_spin->stop();
    }
    // The flip covers the whole widget, so the disc comes in from the bottom edge.
    if (axisPointsUp()) {
        p.translate(w, height());
        p.rotate(180);
    }
    // Slides down with the position and shrinks away with the scale.
    const double bottom = _positionController->value() * headerHeight();
    // At position 0 the bottom sits at y = 0, so the whole disc lies above the widget.
    const QPointF centre(w / 2, bottom - kClassicSize / 2);
    p.translate(centre);
    p.scale(_scaleFactor->value(), _scaleFactor->value());
    p.setPen(Qt::NoPen);
    // A faint shadow disc 1.5 pixels lower, drawn under the white one.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(QPointF(0, 1.5), kClassicSize / 2, kClassicSize / 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), kClassicSize / 2, kClassicSize / 2);
    const QRectF ring(-10, -10, 20, 20);
    const QColor accent = ControlsEnv::skin(ControlsEnv::SkinColor::Orange);
    if (floating()) {
        paintSpinner(p, ring, 2.5, m_spinAngle, accent);
    } else {
        QColor c = accent;
        // The arc fades in, from alpha 0.3 at progress 0 to opaque from 0.7 on.
        c.setAlphaF(std::clamp(0.3 + _valueAni->value(), 0.0, 1.0));
        p.setPen(roundPen(c, 2.5));
        p.setBrush(Qt::NoBrush);
        // The sweep grows to 80% of a turn (288 degrees) at progress 1, drawn clockwise from
        // twelve o'clock; for example, 0.5 gives 144. The 1.25 inset is half the pen width.
        const double sweep = std::min(1.0, _valueAni->value()) * 0.8 * 360;
        p.drawArc(ring.adjusted(1.25, 1.25, -1.25, -1.25), 90 * 16,
                  -static_cast<int>(sweep * 16));
    }
}
