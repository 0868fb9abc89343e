/*
 * Paints the common look: colour opacity, two bezier curves, and a cached soft shadow. The shadow
 * is made as a rounded-rectangle alpha mask, blurred by three box passes, tinted with the colour,
 * and kept in a cache keyed by every input. Its margin, shadowExtent, is three times the sigma, so
 * the blur fits inside the image.
 */
#include "app/controls/base/paint_util.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <vector>

namespace PaintUtil {

QColor withOpacity(const QColor &c, double p)
{
    QColor out = c;
    // Out-of-range opacities are clamped: 0.5 gives round(127.5) = 128, and 1.4 gives 255.
    out.setAlpha(static_cast<int>(std::lround(std::clamp(p, 0.0, 1.0) * 255)));
    return out;
}

QEasingCurve fastOutSlowIn()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0), QPointF(0.2, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

namespace {

// Zero or negative radii give sigma 0 and so no margin or blur; radius 10 gives sigma 6.27.
double sigmaOf(double blurRadius) { return blurRadius > 0 ? 0.57735 * blurRadius + 0.5 : 0; }

// Three box blurs approximate a gaussian of the given sigma; run on the alpha plane only.
void boxBlur(std::vector<float> &a, int w, int h, int r)
{
    // Each pass keeps a running sum over a window of 2r + 1 samples, adding the entering sample
    // and dropping the leaving one. Samples past an edge repeat the edge value. Rows go into tmp,
    // then columns back into a. Radius 2 averages 5 samples with norm 0.2.
    if (r < 1)
        return;
    std::vector<float> tmp(a.size());
    const float norm = 1.0f / (2 * r + 1);
    for (int y = 0; y < h; ++y) {
        float acc = 0;
        for (int x = -r; x <= r; ++x)
            acc += a[y * w + std::clamp(x, 0, w - 1)];
        for (int x = 0; x < w; ++x) {
            tmp[y * w + x] = acc * norm;
            acc += a[y * w + std::min(x + r + 1, w - 1)] - a[y * w + std::max(x - r, 0)];
        }
    }
    for (int x = 0; x < w; ++x) {
        float acc = 0;
        for (int y = -r; y <= r; ++y)
            acc += tmp[std::clamp(y, 0, h - 1) * w + x];
        for (int y = 0; y < h; ++y) {
            a[y * w + x] = acc * norm;
            acc += tmp[std::min(y + r + 1, h - 1) * w + x] - tmp[std::max(y - r, 0) * w + x];
        }
    }
}

QImage shadowImage(QSize size, double radius, const QColor &color, double blurRadius)
{
    // The key covers size, corner radius, the colour with its alpha, and blur, so each distinct
    // shadow is built once; the cache is emptied whole once it passes 64 entries.
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                            .arg(size.width()).arg(size.height()).arg(radius)
                            .arg(color.rgba()).arg(blurRadius);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Blur radius 10 gives extent 18.82, so a 19 pixel margin on every side holds the spread.
    const int margin = static_cast<int>(std::ceil(shadowExtent(blurRadius)));
    const int w = size.width() + 2 * margin;
    const int h = size.height() + 2 * margin;
    QImage shape(w, h, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Only the alpha of this drawing is used; the colour comes later.
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, size.width(), size.height()), radius, radius);
    }
    std::vector<float> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[y * w + x] = qAlpha(line[x]) / 255.0f;
    }
    const double sigma = sigmaOf(blurRadius);
    // Blur radius 10 gives sigma 6.27 and box round(6.27 x 1.118 - 0.5) = 7.
    const int box = static_cast<int>(std::lround(sigma * std::sqrt(12.0 / 3 + 1) / 2 - 0.5));
    for (int pass = 0; pass < 3; ++pass)
        boxBlur(alpha, w, h, box);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The mask scales the colour's own alpha, then the pixel is premultiplied to suit the
            // image format.
            const int a = static_cast<int>(alpha[y * w + x] * color.alpha() + 0.5);
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, out);
    return out;
}

} // namespace

double shadowExtent(double blurRadius) { return 3 * sigmaOf(blurRadius); }

void drawShadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color,
                double blurRadius, QPointF offset)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    // The rect's size is rounded to whole pixels, both for the image and for its cache key.
    const QSize size = rect.size().toSize();
    const QImage img = shadowImage(size, radius, color, blurRadius);
    const double margin = std::ceil(shadowExtent(blurRadius));
    // Stepping back by the margin puts the unblurred shape exactly on the rect moved by offset.
    painter.drawImage(rect.topLeft() + offset - QPointF(margin, margin), img);
}

void drawPanel(QPainter &painter, const QRectF &rect, double radius, const QColor &fill,
               const QColor &border, double borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (borderWidth > 0 && border.alpha() > 0) {
        QPainterPath outer;
        outer.addRoundedRect(rect, radius, radius);
        QPainterPath inner;
        // Drawn as the outer shape minus the inset one, so the border lies inside rect; the inner
        // radius shrinks by the width, so 8 with width 1 gives 7, never below 0.
        const double r = std::max(0.0, radius - borderWidth);
        inner.addRoundedRect(rect.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth),
                             r, r);
        painter.setBrush(border);
        painter.drawPath(outer.subtracted(inner));
    }
    painter.restore();
}

void drawInputBox(QPainter &painter, const QRectF &rect, double margin, const QColor &fill,
                  const QColor &outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(margin, margin, -margin, -margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, 0.5));
    // Inset by half the 0.5 pen so the hairline falls inside the filled box.
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter.restore();
}

} // namespace PaintUtil
