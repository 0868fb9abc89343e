/*
 * Works out where a picture is drawn inside a box: the fit mode sets the size from the per-axis
 * box-to-picture ratios, and the box centres it unless the alignment pins an edge.
 */
#include "app/controls/network_image/box_fit.h"

#include <algorithm>

QRectF fittedRect(BoxFit fit, QSizeF picture, const QRectF &box, Qt::Alignment alignment)
{
    // An empty side would divide by zero below, so the result is a zero-size rect at the box's
    // top-left corner.
    if (picture.isEmpty() || box.isEmpty())
        return {box.topLeft(), QSizeF(0, 0)};
    const double sx = box.width() / picture.width();
    const double sy = box.height() / picture.height();
    QSizeF size = picture;
    switch (fit) {
    // Example: a 200x100 picture in a 100x100 box gives sx 0.5 and sy 1, so contain draws 100x50
    // and cover draws 200x100, which overflows the width.
    case BoxFit::contain: size = picture * std::min(sx, sy); break;
    case BoxFit::cover: size = picture * std::max(sx, sy); break;
    case BoxFit::fill: size = box.size(); break;
    case BoxFit::fitWidth: size = picture * sx; break;
    case BoxFit::fitHeight: size = picture * sy; break;
    case BoxFit::none: break;
    // This works like contain but the scale is capped at 1, so a small picture keeps its own size.
    case BoxFit::scaleDown: size = picture * std::min({sx, sy, 1.0}); break;
    }
    double x = box.left() + (box.width() - size.width()) / 2;
    double y = box.top() + (box.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = box.left();
    else if (alignment & Qt::AlignRight)
        x = box.right() - size.width();
    if (alignment & Qt::AlignTop)
        y = box.top();
    else if (alignment & Qt::AlignBottom)
        y = box.bottom() - size.height();
    return {QPointF(x, y), size};
}
