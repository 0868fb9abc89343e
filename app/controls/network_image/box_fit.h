#pragma once
// How a picture is fitted into a box, as the image views of the controls take it.

#include <QtCore/QRectF>

enum class BoxFit { contain, cover, fill, fitWidth, fitHeight, none, scaleDown };

// Where a picture of `picture` size is drawn inside `box`, placed by `alignment`. The result
// may reach beyond the box (cover, fitWidth, fitHeight, none); callers clip.
QRectF fittedRect(BoxFit fit, QSizeF picture, const QRectF &box, Qt::Alignment alignment);
