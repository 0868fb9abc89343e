#pragma once
// Placement arithmetic of the floating controls, kept free of widgets so that every rule can be
// checked as a table: overlay panels at a point, centred and dragged popups, toasts, the slide
// check and the reminder strip.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include <optional>

namespace Placement {

// An overlay panel's requested point after the upper bounds against the window: only when both
// sizes are non-zero (they are then already scaled) x is kept at most W - fWidth and y at most
// H - fHeight.
QPointF clampShowOffset(QPointF offset, QSizeF area, double fWidth, double fHeight);

// Top-left of a child of size `child` placed at `offset` (the area's centre when absent) with
// `alignment` (-1..1 per axis: bottom-right (1,1) puts the top-left corner at the point, centre
// (0,0) centres the child on it). A position not greater than 0 becomes 1 in x and the caption
// bar's height in y.
QPointF anchoredPosition(std::optional<QPointF> offset, QSizeF area, QSizeF child,
                         QPointF alignment, double captionHeight);

// Where a modal popup stands: at the dragged position while it fits inside the area, else
// centred.
QPointF popupPosition(QSizeF area, QSizeF child, std::optional<QPointF> dragged);

// The popup's new top-left during a drag: the pointer's window position minus the grab point,
// kept right of x 0, below the caption bar, and inside the right and bottom edges (those win
// when the popup is larger than the area).
QPointF dragPosition(QPointF pointer, QPointF grab, QSizeF area, QSizeF child,
                     double captionHeight);

// The toast's centre: dx from the left edge, dy from the bottom edge.
QPointF toastCentre(QPointF offset, QSizeF area);

// Slide check: the slider offset of a drag (from its start), clamped to the track, and whether
// a release at `offset` fills the gap. Every length is in design units times `scale`, the
// tolerance as well, so the check means the same at every interface scale.
double slideOffset(double startX, double currentX, double scale);
bool slidePasses(double offset, double gapDesign, double scale);
inline constexpr double kSlideTrackWidth = 300;
inline constexpr double kSlideThumb = 32;
inline constexpr double kSlideTolerance = 10;

} // namespace Placement
