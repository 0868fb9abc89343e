/*
 * Works out the scale limits and placement of the zoomable picture. A computed scale resolves to
 * the contained or covering ratio of view to picture, times its multiplier. ScaleBoundaries clamps
 * any scale between the resolved minimum and a maximum that is never below it, and each named
 * state maps to one clamped scale. It also cycles the tap states and sizes the thumbnail box of a
 * picture list.
 */
#include "app/controls/photo_view_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PhotoMath {

// The scale at which the whole picture fits is the smaller axis ratio: a 400x300 view over an
// 800x300 picture gives min(0.5, 1) = 0.5. An empty picture size gives 1, so nothing divides by
// zero.
double containedRatio(QSizeF o, QSizeF c)
{
    if (c.width() <= 0 || c.height() <= 0)
        return 1;
    return std::min(o.width() / c.width(), o.height() / c.height());
}

// The larger axis ratio fills the view on both axes; the same 400x300 view over 800x300 gives 1.
double coveringRatio(QSizeF o, QSizeF c)
{
    if (c.width() <= 0 || c.height() <= 0)
        return 1;
    return std::max(o.width() / c.width(), o.height() / c.height());
}

} // namespace PhotoMath

namespace {
// A plain number is used as it stands; a computed scale is its base ratio times its multiplier.
double resolve(const PhotoScale &s, QSizeF outer, QSizeF child)
{
    if (const double *d = std::get_if<double>(&s))
        return *d;
    const auto &c = std::get<PhotoViewComputedScale>(s);
    const double base = c.kind == PhotoViewComputedScale::Contained
                            ? PhotoMath::containedRatio(outer, child)
                            : PhotoMath::coveringRatio(outer, child);
    return base * c.multiplier;
}
} // namespace

double ScaleBoundaries::minScale() const { return resolve(min, outer, child); }

// Raising the maximum to the minimum keeps std::clamp from ever getting a range with lo above hi.
double ScaleBoundaries::maxScale() const
{
    return std::max(resolve(max, outer, child), minScale());
}

double ScaleBoundaries::initialScale() const { return PhotoMath::containedRatio(outer, child); }

double ScaleBoundaries::clamp(double s) const { return std::clamp(s, minScale(), maxScale()); }

namespace PhotoMath {

// States without a scale of their own (initial, zoomedIn, zoomedOut) take the contained fit. Every
// result is clamped, so originalSize need not give 1.
double scaleForState(PhotoViewScaleState state, const ScaleBoundaries &b)
{
    switch (state) {
    case PhotoViewScaleState::covering:
        return b.clamp(coveringRatio(b.outer, b.child));
    case PhotoViewScaleState::originalSize:
        return b.clamp(1.0);
    default:
        return b.clamp(b.initialScale());
    }
}

// Cycles initial, covering, originalSize, then initial again; the zooming states also lead back to
// initial.
PhotoViewScaleState nextState(PhotoViewScaleState s)
{
    switch (s) {
    case PhotoViewScaleState::initial:
        return PhotoViewScaleState::covering;
    case PhotoViewScaleState::covering:
        return PhotoViewScaleState::originalSize;
    default:
        return PhotoViewScaleState::initial;
    }
}

// With the picture centred at 0, a picture w wide may move d = (w - outer) / 2 either way, so 1000
// wide in 600 gives ±200. An axis that does not overflow stays at 0.
QPointF clampPosition(QPointF p, double s, QSizeF outer, QSizeF child)
{
    double x = 0, y = 0;
    const double w = child.width() * s, h = child.height() * s;
    if (outer.width() < w) {
        const double d = (w - outer.width()) / 2;
        x = std::clamp(p.x(), -d, d);
    }
    if (outer.height() < h) {
        const double d = (h - outer.height()) / 2;
        y = std::clamp(p.y(), -d, d);
    }
    return {x, y};
}

QSizeF ninePictureSize(int n, double W, double givenWidth, double givenHeight)
{
    const int rows = n <= 3 ? 1 : (n <= 6 ? 2 : 3);
    const double cell = (W - 10 - 10 - 100) / 3;
    double w, h;
    if (n == 1) {
        w = (W - 100) * 0.55;
        h = (W - 100) * 0.75;
    } else {
        w = n == 4 ? 15 + 2 * cell : W - 100;
        h = rows * cell + 10 + (rows - 1) * 5;
    }
    return {givenWidth != 0 ? givenWidth : w, givenHeight != 0 ? givenHeight : h};
}

} // namespace PhotoMath
