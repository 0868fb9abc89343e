#pragma once
// The first normal window's frame: 744 x 502, placed on the primary screen.

#include <QRect>

namespace tessaly::host {

inline constexpr int kFirstWindowWidth = 744;
inline constexpr int kFirstWindowHeight = 502;

// The origin is the available area's origin plus half of what the full screen leaves around the
// window, on each axis. With a 1440 x 900 screen whose available area starts at (0, 25) the frame
// is (348, 224) 744 x 502.
QRect firstWindowFrame(const QRect& screenGeometry, const QRect& availableGeometry);

} // namespace tessaly::host
