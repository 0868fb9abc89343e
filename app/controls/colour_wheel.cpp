/*
 * Holds the HSV conversions and wheel geometry in WheelMath, and the picker widget that uses them.
 * A press only records its position. The first move past the drag distance picks at the press
 * point and decides, once for the whole drag, whether the drag edits the square or the ring. Later
 * moves keep picking until release, and each pick repaints and reports a colour with the alpha of
 * m_color. Painting draws a cached ring pixmap, two gradient layers for the square and one marker
 * for each. An observer registered in the constructor and removed in the destructor lets outside
 * "changeColor" posts replace the HSV.
 */
#include "app/controls/colour_wheel.h"

#include "app/controls/base/controls_env.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

namespace WheelMath {

double vectorToHue(QPointF v)
{
    // atan2 with y pointing down on screen grows clockwise. Adding 360 and taking fmod maps (-180,
    // 180] onto [0, 360): straight up, (0, -1), gives -90 + 360 = 270.
    return std::fmod(std::atan2(v.y(), v.x()) * 180 / M_PI + 360, 360);
}

// Takes radians, while hues are degrees; the caller converts.
QPointF hueToVector(double radians, double radius, QPointF centre)
{
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

QColor toColor(const Hsv &hsv, double alpha)
{
    // The double fmod also wraps negative hues: -30 gives fmod(-30, 360) = -30, then +360 and fmod
    // give 330.
    const double h = std::fmod(std::fmod(hsv.hue, 360) + 360, 360);
    const double s = std::clamp(hsv.saturation, 0.0, 1.0);
    const double v = std::clamp(hsv.value, 0.0, 1.0);
    const double chroma = v * s;
    const double sector = h / 60;
    // x is the secondary channel. For h 90, sector 1.5, fmod(1.5, 2) - 1 = 0.5, so x = chroma *
    // 0.5.
    const double x = chroma * (1 - std::abs(std::fmod(sector, 2) - 1));
    const double m = v - chroma;
    double r = 0, g = 0, b = 0;
    // h < 360 keeps sector below 6, so the default covers sector 5 only. Example (120, 1, 1):
    // sector 2, chroma 1, x 0, giving (0, 255, 0).
    switch (static_cast<int>(sector)) {
    case 0: r = chroma; g = x; break;
    case 1: r = x; g = chroma; break;
    case 2: g = chroma; b = x; break;
    case 3: g = x; b = chroma; break;
    case 4: r = x; b = chroma; break;
    default: r = chroma; b = x; break;
    }
    // The value is clamped, then rounded: an alpha of 0.5 gives lround(127.5) = 128.
    auto byte = [](double f) { return static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * 255)); };
    return QColor(byte(r + m), byte(g + m), byte(b + m), byte(alpha));
}

// Alpha is ignored. Hue is left at 0 for greys because the chroma is 0.
Hsv fromColor(const QColor &c)
{
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double chroma = mx - mn;
    Hsv out;
    out.value = mx;
    out.saturation = mx > 0 ? chroma / mx : 0;
    if (chroma > 0) {
        double h;
        if (mx == r)
            h = 60 * std::fmod((g - b) / chroma, 6);
        else if (mx == g)
            h = 60 * ((b - r) / chroma + 2);
        else
            h = 60 * ((r - g) / chroma + 4);
        out.hue = std::fmod(h + 360, 360);
    }
    return out;
}

// The 8 is half of the 16-pixel ring pen, so the stroke stays inside the box. A 200×180 box gives
// 90 - 8 = 82.
double wheelRadius(QSizeF box) { return std::min(box.width(), box.height()) / 2 - 8; }

// The square's corners touch the ring's inner edge at R - 8, so the half-side is (R - 8)/√2; R 82
// gives ≈ 52.3.
double squareRadius(double R) { return (R - 8) / std::sqrt(2.0); }

bool insideSquare(QPointF v, double q) { return std::abs(v.x()) < q && std::abs(v.y()) < q; }

Hsv squarePick(QPointF v, double q, double hue)
{
    Hsv out;
    out.hue = hue;
    // x = -q gives saturation 0 and x = q gives 1; y = -q (the top) gives value 1. Points outside
    // the square clamp to its edge.
    out.saturation = std::clamp(0.5 + v.x() * 0.5 / q, 0.0, 1.0);
    out.value = std::clamp(0.5 - v.y() * 0.5 / q, 0.0, 1.0);
    return out;
}

} // namespace WheelMath

ColorWheelPicker::ColorWheelPicker(const QColor &color,
                                   std::function<void(const QColor &)> onChanged, QWidget *parent)
    : QWidget(parent), m_color(color), m_onChanged(std::move(onChanged)),
      m_hsv(WheelMath::fromColor(color))
{
    // The QPointer lets a notification that arrives after destruction return without touching the
    // widget.
    QPointer<ColorWheelPicker> self(this);
    m_observer = ControlsEnv::addObserver(QStringLiteral("changeColor"),
                                          [self](const QVariant &data) {
        if (!self)
            return;
        // The data is a colour, or its 32-bit ARGB value; anything else is not one.
        if (data.metaType() == QMetaType::fromType<QColor>())
            self->updateColor(data.value<QColor>());
        else if (data.canConvert<qlonglong>() && data.typeId() != QMetaType::QString)
            self->updateColor(QColor::fromRgba(static_cast<QRgb>(data.toLongLong())));
        else
            ControlsEnv::logE(QStringLiteral("changeColor without a colour"));
    });
}

ColorWheelPicker::~ColorWheelPicker()
{
    if (m_observer >= 0)
        ControlsEnv::removeObserver(m_observer);
}

// Replaces the HSV only: it neither reports through onChanged nor changes m_color, whose alpha is
// still reported.
void ColorWheelPicker::updateColor(const QColor &c)
{
    m_hsv = WheelMath::fromColor(c);
    update();
}

void ColorWheelPicker::pick(QPointF local, bool start)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double R = WheelMath::wheelRadius(size());
    const double q = WheelMath::squareRadius(R);
    const QPointF v = local - centre;
    // The mode is fixed at the drag's start. A square drag that leaves the square keeps clamping
    // saturation and value instead of switching to hue.
    if (start)
        m_isSquare = WheelMath::insideSquare(v, q);
    if (m_isSquare)
        m_hsv = WheelMath::squarePick(v, q, m_hsv.hue);
    else
        m_hsv.hue = WheelMath::vectorToHue(v);
    update();
    if (m_onChanged)
        m_onChanged(WheelMath::toColor(m_hsv, m_color.alphaF()));
}

void ColorWheelPicker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The press picks nothing, so a click without a drag leaves the colour unchanged.
    m_pressed = true;
    m_dragging = false;
    m_pressPos = e->position();
}

void ColorWheelPicker::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return;
    if (!m_dragging) {
        if ((e->position() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        // The drag starts where the pointer went down, not where it was recognised.
        m_dragging = true;
        pick(m_pressPos, true);
    }
    pick(e->position(), false);
}

void ColorWheelPicker::mouseReleaseEvent(QMouseEvent *)
{
    // Any button's release ends the drag, not only the left one.
    m_pressed = false;
    m_dragging = false;
}

const QPixmap &ColorWheelPicker::ring()
{
    const qreal dpr = devicePixelRatioF();
    // The pixmap is rebuilt only when the widget size or the device pixel ratio changes it.
    if (m_ring.size() == size() * dpr && !m_ring.isNull())
        return m_ring;
    m_ring = QPixmap(size() * dpr);
    m_ring.setDevicePixelRatio(dpr);
    m_ring.fill(Qt::transparent);
    QPainter p(&m_ring);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double R = WheelMath::wheelRadius(size());
    if (R > 0) {
        const QRectF circle(c.x() - R, c.y() - R, 2 * R, 2 * R);
        // There are 360 one-degree hues. Each arc starts at -(i - 0.5)° and spans 1.5° (Qt uses
        // sixteenths of a degree), so neighbours overlap by half a degree.
        for (int i = 0; i < 360; ++i) {
            QPen pen(WheelMath::toColor({double(i), 1, 1}), 16);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            // Qt's angles run counter-clockwise; these hues run clockwise on screen.
            p.drawArc(circle, static_cast<int>(std::lround(-(i - 0.5) * 16)),
                      static_cast<int>(std::lround(1.5 * 16)));
        }
    }
    return m_ring;
}

void ColorWheelPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(0, 0, ring());
    const QPointF c(width() / 2.0, height() / 2.0);
    const double R = WheelMath::wheelRadius(size());
    const double q = WheelMath::squareRadius(R);
    // First layer: white to the pure hue from left to right. Second layer: transparent to black
    // from top to bottom, so lower points are darker.
    if (q > 0) {
        const QRectF sq(c.x() - q, c.y() - q, 2 * q, 2 * q);
        QLinearGradient across(sq.topLeft(), sq.topRight());
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, WheelMath::toColor({m_hsv.hue, 1, 1}));
        p.setPen(Qt::NoPen);
        p.setBrush(across);
        p.drawRoundedRect(sq, 4, 4);
        QLinearGradient down(sq.topLeft(), sq.bottomLeft());
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(1, QColor(0, 0, 0, 255));
        p.setBrush(down);
        p.drawRoundedRect(sq, 4, 4);
    }
    auto marker = [&](QPointF at) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 5));
        p.drawEllipse(at, 12, 12);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(at, 12, 12);
    };
    if (R > 0)
        marker(WheelMath::hueToVector((m_hsv.hue + 360) * M_PI / 180, R, c));
    if (q > 0)
        marker(QPointF(c.x() + (m_hsv.saturation - 0.5) * q / 0.5,
                       c.y() + (0.5 - m_hsv.value) * q / 0.5));
}
