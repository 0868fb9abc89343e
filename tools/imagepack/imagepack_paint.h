#pragma once
// Shared painting helpers of the packer: a transparent canvas drawn at twice its design size,
// and the encoding of a picture into its file bytes.

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPen>

#include <functional>

class QPainter;

QImage packCanvas(int w, int h, const std::function<void(QPainter &)> &draw);
QByteArray packEncode(const QImage &img, const char *format = "PNG");
QPen packRoundPen(const QColor &c, double w);
