/*
 * Centres the first window using the full screen's size, offset by the origin of the available
 * area.
 */
#include "host/window_frame.h"

#include <cmath>

namespace tessaly::host {

QRect firstWindowFrame(const QRect& screen, const QRect& available)
{
    const double x = available.x() + (screen.width() - kFirstWindowWidth) * 0.5;
    const double y = available.y() + (screen.height() - kFirstWindowHeight) * 0.5;
    // A 743-pixel-wide screen at x 0 leaves -0.5, which floor turns into -1.
    return QRect(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                 kFirstWindowWidth, kFirstWindowHeight);
}

} // namespace tessaly::host
