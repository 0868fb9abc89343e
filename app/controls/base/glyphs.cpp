/*
 * Draws a fixed set of simple vector icons with QPainter. lookup maps a character code to one
 * drawing function, and paint fits that function's 24 x 24 design square into the centre of the
 * target box. The helpers set the pen, brush and path for open strokes, filled polygons and the
 * outline ring shared by the circle icons. Unknown codes are drawn as a small dot, and isKnown
 * lets callers tell them apart first.
 */
#include "app/controls/base/glyphs.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace Glyphs {

namespace {

// Every drawing is made in a 24 x 24 design square.
using Draw = void (*)(QPainter &, const QColor &);

// Round caps and joins soften stroke ends and corners. Width is in design units: a 12-pixel box
// halves the square, so a width of 2.0 becomes 1 pixel.
QPen stroke(const QColor &c, double w = 2.0)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Joins the points into one open path: the first point is a moveTo and each later one a lineTo, so
// separate strokes need separate calls. No brush is set, so the path is never filled.
void polyline(QPainter &p, const QColor &c, std::initializer_list<QPointF> pts, double w = 2.0)
{
    p.setPen(stroke(c, w));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : pts) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    p.drawPath(path);
}

// Fills the polygon without an outline, joining the last point back to the first.
void filled(QPainter &p, const QColor &c, std::initializer_list<QPointF> pts)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF(QList<QPointF>(pts)));
}

// The circle of radius 9.5 sits in the middle of the square; with the 1.8 stroke its outer edge is
// 10.4 from the centre, leaving 1.6 units clear of each side.
void ring(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
}

void close(QPainter &p, const QColor &c)
{
    polyline(p, c, {{6, 6}, {18, 18}});
    polyline(p, c, {{18, 6}, {6, 18}});
}
// A filled disc with a tick over it; the tick is always white, whatever colour is passed.
void checked(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    polyline(p, Qt::white, {{7.5, 12.5}, {10.8, 15.6}, {16.8, 9}}, 2.2);
}
void unchecked(QPainter &p, const QColor &c) { ring(p, c); }
void chevDown(QPainter &p, const QColor &c) { polyline(p, c, {{6, 9}, {12, 15}, {18, 9}}); }
void chevUp(QPainter &p, const QColor &c) { polyline(p, c, {{6, 15}, {12, 9}, {18, 15}}); }
void chevRight(QPainter &p, const QColor &c) { polyline(p, c, {{9, 6}, {15, 12}, {9, 18}}); }
void chevLeft(QPainter &p, const QColor &c) { polyline(p, c, {{15, 6}, {9, 12}, {15, 18}}); }
// Two chevrons 6 units apart; dblRight below mirrors them.
void dblLeft(QPainter &p, const QColor &c)
{
    polyline(p, c, {{12, 6}, {6, 12}, {12, 18}});
    polyline(p, c, {{18, 6}, {12, 12}, {18, 18}});
}
void dblRight(QPainter &p, const QColor &c)
{
    polyline(p, c, {{6, 6}, {12, 12}, {6, 18}});
    polyline(p, c, {{12, 6}, {18, 12}, {12, 18}});
}
void refresh(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree. The arc starts at 60 degrees and runs 280
    // degrees counter-clockwise, leaving an 80-degree gap at the upper right, where the filled
    // arrowhead sits.
    p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
    filled(p, c, {{15.5, 2.5}, {20.5, 6.5}, {14.5, 9.5}});
}
void minus(QPainter &p, const QColor &c) { polyline(p, c, {{5, 12}, {19, 12}}); }
void plus(QPainter &p, const QColor &c)
{
    polyline(p, c, {{5, 12}, {19, 12}});
    polyline(p, c, {{12, 5}, {12, 19}});
}
void triUp(QPainter &p, const QColor &c) { filled(p, c, {{6, 15}, {12, 8}, {18, 15}}); }
void triDown(QPainter &p, const QColor &c) { filled(p, c, {{6, 9}, {12, 16}, {18, 9}}); }
// dropDown is wider and taller than triDown: it spans 4 to 20 across and 8 to 17 down.
void dropDown(QPainter &p, const QColor &c) { filled(p, c, {{4, 8}, {12, 17}, {20, 8}}); }
void arrowRight(QPainter &p, const QColor &c)
{
    polyline(p, c, {{4, 12}, {19, 12}});
    polyline(p, c, {{13, 6}, {19, 12}, {13, 18}});
}
void arrowUp(QPainter &p, const QColor &c)
{
    polyline(p, c, {{12, 20}, {12, 5}});
    polyline(p, c, {{6, 11}, {12, 5}, {18, 11}});
}
void tickCircle(QPainter &p, const QColor &c)
{
    ring(p, c);
    polyline(p, c, {{7.5, 12.5}, {10.8, 15.6}, {16.8, 9}});
}
void infoCircle(QPainter &p, const QColor &c)
{
    ring(p, c);
    polyline(p, c, {{12, 11}, {12, 17}});
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A dot of radius 1.3 above the stem; exclaimCircle uses the same parts with the dot below the
    // stem.
    p.drawEllipse(QPointF(12, 7.6), 1.3, 1.3);
}
void exclaimCircle(QPainter &p, const QColor &c)
{
    ring(p, c);
    polyline(p, c, {{12, 7}, {12, 13}});
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 16.6), 1.3, 1.3);
}
void camera(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 7, 13, 10), 2, 2);
    // A rounded body with a filled triangle joined to its right side.
    filled(p, c, {{16, 12}, {21, 8}, {21, 16}});
}
void calendar(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
    polyline(p, c, {{4, 10}, {20, 10}}, 1.8);
    polyline(p, c, {{8.5, 3.5}, {8.5, 7}}, 1.8);
    polyline(p, c, {{15.5, 3.5}, {15.5, 7}}, 1.8);
}
void bars(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Three solid bars of width 3 that share a baseline at y 19.
    p.drawRect(QRectF(5, 11, 3, 8));
    p.drawRect(QRectF(10.5, 6, 3, 13));
    p.drawRect(QRectF(16, 9, 3, 10));
}
void lineStyle(QPainter &p, const QColor &c) { polyline(p, c, {{4, 17}, {9, 11}, {14, 14}, {20, 6}}); }
void eye(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // Two quadratic curves with control points 9 units above and below the centre line form the
    // lens, closing back at (3, 12); a pupil of radius 2.8 is drawn inside.
    QPainterPath path;
    path.moveTo(3, 12);
    path.quadTo(12, 3, 21, 12);
    path.quadTo(12, 21, 3, 12);
    p.drawPath(path);
    p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
}
void eyeOff(QPainter &p, const QColor &c)
{
    eye(p, c);
    // The eye with a diagonal stroke from lower left to upper right.
    polyline(p, c, {{5, 19}, {19, 5}}, 1.8);
}
void trash(QPainter &p, const QColor &c)
{
    polyline(p, c, {{4, 7}, {20, 7}}, 1.8);
    polyline(p, c, {{9.5, 7}, {9.5, 4.5}, {14.5, 4.5}, {14.5, 7}}, 1.8);
    // The lid line, the handle and the tapered body are three open strokes.
    polyline(p, c, {{6.5, 7}, {7.5, 20}, {16.5, 20}, {17.5, 7}}, 1.8);
}
void edit(QPainter &p, const QColor &c)
{
    // The path ends at its start point, which closes the outline without filling it.
    polyline(p, c, {{5, 19}, {6, 15}, {16, 5}, {19, 8}, {9, 18}, {5, 19}}, 1.8);
}
void star(QPainter &p, const QColor &c)
{
    QPolygonF poly;
    // Ten vertices alternate between radius 9.5 for the points and 4.2 for the inner corners, 36
    // degrees apart, starting straight up at -90 degrees around a centre at y 12.6. Example: i = 0
    // gives the top point (12, 3.1).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 4.2 : 9.5;
        const double a = -M_PI / 2 + i * M_PI / 5;
        poly << QPointF(12 + r * std::cos(a), 12.6 + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(poly);
}
void filter(QPainter &p, const QColor &c) { filled(p, c, {{4, 5}, {20, 5}, {14, 12}, {14, 19}, {10, 17}, {10, 12}}); }
void search(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
    polyline(p, c, {{15, 15}, {20, 20}});
}
void squareFrame(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
}
// These solid triangles are larger than triUp and triDown, spanning 4 to 20 across.
void bullUp(QPainter &p, const QColor &c) { filled(p, c, {{4, 18}, {12, 6}, {20, 18}}); }
void bearDown(QPainter &p, const QColor &c) { filled(p, c, {{4, 6}, {12, 18}, {20, 6}}); }
void dot(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
}

Draw lookup(char32_t code)
{
    // Several codes share a drawing: 0xE534 and 0xE53E both give the filled tick, 0xE548 and
    // 0xE59A the edit shape, and 0xE592 and 0xE593 the star. The named constants from the header
    // are mapped alongside the raw codes.
    switch (code) {
    case 0xE538: return close;
    case 0xE534: return checked;
    case 0xE536: return unchecked;
    case 0xE53E: return checked;
    case 0xE52C: return chevDown;
    case 0xE52D: return chevRight;
    case 0xE52E: return chevUp;
    case 0xE52F: return chevLeft;
    case 0xE56E: return dblLeft;
    case 0xE572: return dblRight;
    case 0xE570: return refresh;
    case 0xE52B: return dropDown;
    case 0xE52A: return squareFrame;
    case 0xE530: return calendar;
    case 0xE531: return bars;
    case 0xE532: return lineStyle;
    case 0xE535: return eye;
    case 0xE537: return eyeOff;
    case 0xE53A: return trash;
    case 0xE548:
    case 0xE59A: return edit;
    case 0xE56C: return arrowUp;
    case 0xE58F: return bullUp;
    case 0xE5A1: return bearDown;
    case 0xE592:
    case 0xE593: return star;
    case 0xE594: return filter;
    case 0xE59D: return search;
    case Minus: return minus;
    case Plus: return plus;
    case TriangleUp: return triUp;
    case TriangleDown: return triDown;
    case ArrowRight: return arrowRight;
    case TickCircle: return tickCircle;
    case InfoCircle: return infoCircle;
    case ExclaimCircle: return exclaimCircle;
    case VideoCamera: return camera;
    // Any other code gives null, which paint replaces with a dot and isKnown reports as unknown.
    default: return nullptr;
    }
}

} // namespace

bool isKnown(char32_t code) { return lookup(code) != nullptr; }

void paint(QPainter &painter, const QRectF &box, char32_t code, const QColor &color)
{
    // The side is the shorter box edge, so the icon stays square and is centred along the longer
    // edge. Example: a 40 x 20 box at the origin gives side 20, a shift of 10 pixels to the right
    // and a scale of 20 / 24.
    const double side = std::min(box.width(), box.height());
    // An empty or inverted box draws nothing.
    if (side <= 0)
        return;
    Draw draw = lookup(code);
    if (!draw)
        draw = dot;
    // save and restore keep the translation, scale, hint, pen and brush changes out of the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    draw(painter, color);
    painter.restore();
}

} // namespace Glyphs
