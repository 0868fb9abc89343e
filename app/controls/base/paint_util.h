#pragma once
// Painting helpers of the common look: colour opacity, the named curves, and the soft panel
// shadow (painted, because a widget holds only one graphics effect and fades need it).

#include <QtCore/QEasingCurve>
#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace PaintUtil {

// Replaces the alpha by round(p x 255).
QColor withOpacity(const QColor &c, double p);

QEasingCurve fastOutSlowIn();
QEasingCurve easeInOut();

// How far a shadow of this blur radius reaches beyond its shape.
double shadowExtent(double blurRadius);

// A blurred rounded-rectangle shadow of `rect` moved by `offset`.
void drawShadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color,
                double blurRadius, QPointF offset = QPointF(0, 2));

// Fill and an inside border of `borderWidth` (none when 0), corners of `radius`.
void drawPanel(QPainter &painter, const QRectF &rect, double radius, const QColor &fill,
               const QColor &border, double borderWidth = 1);

// The input fields' box: `fill` with a hairline `outline`, inset by `margin` inside `rect`.
void drawInputBox(QPainter &painter, const QRectF &rect, double margin, const QColor &fill,
                  const QColor &outline);

} // namespace PaintUtil
