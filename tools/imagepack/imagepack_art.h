#pragma once
// The interface pictures of the packed asset, drawn with QPainter: one entry per name the
// screens ask for, as encoded PNG (or JPEG where the name says so).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

QList<QPair<QString, QByteArray>> drawAllPictures();

// The icons, pictures and backgrounds of the screens beyond the controls' own, in both skins
// where a name has a dark variant.
void appendInterfaceIcons(QList<QPair<QString, QByteArray>> &out);
