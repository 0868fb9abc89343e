#pragma once
// The arithmetic of the zoomable picture: computed scales ("contained"/"covered" with a
// multiplier), the scale limits for one view and picture size, the scale each named state
// stands for, the state cycle, the position clamp, and the thumbnail box of a picture list.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include <variant>

struct PhotoViewComputedScale {
    enum Kind { Contained, Covered };
    Kind kind = Contained;
    double multiplier = 1.0;
    // Replaces the multiplier (it does not multiply it).
    PhotoViewComputedScale operator*(double m) const { return {kind, m}; }
    PhotoViewComputedScale operator/(double d) const { return {kind, 1.0 / d}; }
    // Only the kind counts.
    bool operator==(const PhotoViewComputedScale &o) const { return kind == o.kind; }
    static PhotoViewComputedScale contained() { return {Contained, 1.0}; }
    static PhotoViewComputedScale covered() { return {Covered, 1.0}; }
};

using PhotoScale = std::variant<PhotoViewComputedScale, double>;

enum class PhotoViewScaleState { initial, covering, originalSize, zoomedIn, zoomedOut };

inline bool isZooming(PhotoViewScaleState s)
{
    return s == PhotoViewScaleState::zoomedIn || s == PhotoViewScaleState::zoomedOut;
}

struct ScaleBoundaries {
    PhotoScale min = PhotoViewComputedScale::contained();
    PhotoScale max = PhotoViewComputedScale::covered() * 1.5;
    PhotoScale initial = PhotoViewComputedScale::contained();
    QSizeF outer;
    QSizeF child;

    double minScale() const;
    // Never below the minimum.
    double maxScale() const;
    // Always the contained fit.
    double initialScale() const;
    double clamp(double s) const;
};

namespace PhotoMath {
double containedRatio(QSizeF outer, QSizeF child);
double coveringRatio(QSizeF outer, QSizeF child);
double scaleForState(PhotoViewScaleState state, const ScaleBoundaries &b);
PhotoViewScaleState nextState(PhotoViewScaleState s);
// A position moved into the range that keeps the picture's edges outside the view's edges; a
// picture not larger than the view along an axis is centred on it.
QPointF clampPosition(QPointF p, double scale, QSizeF outer, QSizeF child);
// The thumbnail box of a list of n pictures in a window `windowWidth` wide; a given size that is
// not 0 wins.
QSizeF ninePictureSize(int n, double windowWidth, double givenWidth = 0, double givenHeight = 0);
} // namespace PhotoMath
