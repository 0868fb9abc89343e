/*
 * Places floating controls by plain arithmetic on sizes and points, with no widget state, so each
 * function gives the same output for the same inputs.
 */
#include "app/controls/base/placement.h"

#include <algorithm>
#include <cmath>

namespace Placement {

QPointF clampShowOffset(QPointF offset, QSizeF area, double fWidth, double fHeight)
{
    if (fWidth == 0 || fHeight == 0)
        return offset;
    // Bounds only from above: x 700 with an 800 wide area and fWidth 200 becomes 600.
    return {std::min(offset.x(), area.width() - fWidth),
            std::min(offset.y(), area.height() - fHeight)};
}

QPointF anchoredPosition(std::optional<QPointF> offset, QSizeF area, QSizeF child,
                         QPointF alignment, double captionHeight)
{
    const QPointF o = offset.value_or(QPointF(area.width() / 2, area.height() / 2));
    const double w = child.width();
    const double h = child.height();
    // A 200x100 child at (400, 300) with alignment (1, 1) gets its top-left at (400, 300); with
    // (0, 0) at (300, 250).
    double x = o.x() - w / 2 + alignment.x() * w / 2;
    double y = o.y() - h / 2 + alignment.y() * h / 2;
    if (x <= 0)
        x = 1;
    if (y <= 0)
        y = captionHeight;
    return {x, y};
}

QPointF popupPosition(QSizeF area, QSizeF child, std::optional<QPointF> dragged)
{
    // Only the right and bottom edges are checked here.
    if (dragged && dragged->x() + child.width() <= area.width()
        && dragged->y() + child.height() <= area.height())
        return *dragged;
    return {area.width() / 2 - child.width() / 2, area.height() / 2 - child.height() / 2};
}

QPointF dragPosition(QPointF pointer, QPointF grab, QSizeF area, QSizeF child,
                     double captionHeight)
{
    double x = pointer.x() - grab.x();
    double y = pointer.y() - grab.y();
    if (x < 0)
        x = 0;
    if (y < captionHeight)
        y = captionHeight;
    // Checked after the left and top bounds, so these edges win for a child larger than the area.
    if (x + child.width() > area.width())
        x = area.width() - child.width();
    if (y + child.height() > area.height())
        y = area.height() - child.height();
    return {x, y};
}

QPointF toastCentre(QPointF offset, QSizeF area)
{
    return {offset.x(), area.height() - offset.y()};
}

double slideOffset(double startX, double currentX, double scale)
{
    // Scale 1.5 gives a track of (300 - 32) x 1.5 = 402.
    const double limit = (kSlideTrackWidth - kSlideThumb) * scale;
    return std::clamp(currentX - startX, 0.0, limit);
}

bool slidePasses(double offset, double gapDesign, double scale)
{
    // Gap 150 at scale 2 passes for offsets from 280 to 320.
    return std::abs(offset - gapDesign * scale) <= kSlideTolerance * scale;
}

} // namespace Placement
