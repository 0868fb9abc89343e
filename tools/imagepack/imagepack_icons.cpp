// The screens' icons and pictures: line icons in one grey that reads on both skins (and solid
// white shapes where the screen tints the picture), the accent orange for marks, and soft
// gradient backgrounds with a day and a dark version where the screens ask for both.

#include "tools/imagepack/imagepack_art.h"
#include "tools/imagepack/imagepack_paint.h"

#include <QtGui/QFont>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace {

// Shared palette for every picture in this file. The close icon and the spinner in
// imagepack_art.cpp repeat the kGrey and kOrange values as literals, so changing them here leaves
// those pictures unchanged.
const QColor kGrey(0x83, 0x88, 0x9A);
const QColor kOrange(0xFE, 0x72, 0x41);
const QColor kRed(0xF0, 0x4B, 0x4B);
const QColor kGold(0xFF, 0xB8, 0x00);
const QColor kBlue(0x4C, 0x7C, 0xF3);
const QColor kGreen(0x2E, 0xB8, 0x72);
const QColor kDayBg(0xF5, 0xF6, 0xFA);
const QColor kDarkBg(0x23, 0x2D, 0x3D);

using Draw = std::function<void(QPainter &)>;

// A 24-unit line icon drawn into a w x h picture, centred.
QImage line24(int w, int h, const QColor &c, const std::function<void(QPainter &)> &draw,
              double stroke = 1.8)
{
    // s fits the 24-unit grid to the shorter side, and the translate centres the leftover space on
    // the longer side. For a 20x20 icon, s is about 0.833 with no offset. The pen is set after
    // scaling, so the 1.8 stroke also shrinks to 1.5 design units, which becomes 3 px after kRes.
    // The lambda captures by reference, which holds because packCanvas calls it before line24
    // returns.
    return packCanvas(w, h, [&](QPainter &p) {
        const double s = std::min(w, h) / 24.0;
        p.translate((w - 24 * s) / 2, (h - 24 * s) / 2);
        p.scale(s, s);
        p.setPen(packRoundPen(c, stroke));
        p.setBrush(Qt::NoBrush);
        draw(p);
    });
}

// pixelSize is truncated to an int. addText puts the baseline at y=0, so most glyph outlines lie
// above the origin; drawText handles this by using the path's bounding box.
QPainterPath textPath(const QString &text, double pixelSize, int weight = QFont::Bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    QPainterPath path;
    path.addText(0, 0, f, text);
    return path;
}

// Text as a filled path, placed inside a rectangle by its bounding box.
void drawText(QPainter &p, const QString &text, const QRectF &box, const QColor &c,
              Qt::Alignment align = Qt::AlignCenter, int weight = QFont::Bold)
{
    // The path is built at the box height, then scaled by k, the smaller of the width and height
    // ratios, so it fits both dimensions. For example, a 100x20 path in a 50x20 box gets k=0.5 and
    // ends up 50x10. The bounding box is measured again after scaling, because the offsets below
    // depend on the scaled size.
    QPainterPath path = textPath(text, box.height(), weight);
    QRectF b = path.boundingRect();
    const double k = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    t.scale(k, k);
    path = t.map(path);
    b = path.boundingRect();
    double x = box.left() + (box.width() - b.width()) / 2 - b.left();
    // Only AlignLeft changes the horizontal placement. Any other flags leave the text centred, and
    // AlignRight has no effect.
    if (align & Qt::AlignLeft)
        x = box.left() - b.left();
    // Vertical placement is always centred, whatever align says. Subtracting b.top() cancels the
    // baseline offset left by addText.
    const double y = box.top() + (box.height() - b.height()) / 2 - b.top();
    // save and restore keep this function's pen and brush from carrying over into the caller's
    // later drawing.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path.translated(x, y));
    p.restore();
}

// Every measure scales with r. The corner radius is 22% of the width and the stroke 10%. The
// crossbar sits 30% down and spans 28% to 72% of the width, and the stem runs from the bar to 24%
// above the bottom. For a 60-wide r, that gives a 13.2 radius and a 6-wide stroke.
void logoMark(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
    p.setPen(packRoundPen(Qt::white, r.width() * 0.1));
    const double x0 = r.left() + r.width() * 0.28, x1 = r.right() - r.width() * 0.28;
    const double y0 = r.top() + r.height() * 0.3, y1 = r.bottom() - r.height() * 0.24;
    p.drawLine(QPointF(x0, y0), QPointF(x1, y0));
    p.drawLine(QPointF(r.center().x(), y0), QPointF(r.center().x(), y1));
    p.restore();
}

// A few candles rising to the right, for the chart-flavoured pictures.
void candles(QPainter &p, const QRectF &r, int n, double alpha)
{
    p.save();
    // w is one slot per candle. max(1, n-1) keeps t at 0 for a single candle instead of dividing
    // by zero. Centres climb from 25% to 75% of the height, with a sine wobble of up to ±12%.
    const double w = r.width() / n;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / std::max(1, n - 1);
        const double mid = r.bottom() - r.height() * (0.25 + 0.5 * t) + std::sin(i * 1.7) * r.height() * 0.12;
        // (i*7)%3 equals i%3, so the half-heights cycle through 10%, 16% and 22% of r's height.
        // Candles with i%3==1 are green and all others red.
        const double body = r.height() * (0.1 + 0.06 * ((i * 7) % 3));
        QColor c = (i % 3 == 1) ? kGreen : kRed;
        c.setAlphaF(alpha);
        p.setPen(QPen(c, std::max(1.0, w * 0.08)));
        const double x = r.left() + w * (i + 0.5);
        p.drawLine(QPointF(x, mid - body), QPointF(x, mid + body));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The body is half the slot wide and 1.2 times the half-height tall. The wick's width is
        // 8% of the slot, but never under 1 unit.
        p.drawRect(QRectF(x - w * 0.25, mid - body * 0.6, w * 0.5, body * 1.2));
    }
    p.restore();
}

// The gradient runs diagonally from the top-left corner to the bottom-right. extra draws
// afterwards, on top of the fill.
QImage gradientPicture(int w, int h, QColor top, QColor bottom, const Draw &extra)
{
    return packCanvas(w, h, [&](QPainter &p) {
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillRect(QRectF(0, 0, w, h), g);
        extra(p);
    });
}

// Three filled bands, each following a sampled sine from the bottom-left corner to the
// bottom-right. Baselines sit at 62%, 72% and 82% of h, with an amplitude of 5% of h. The period
// is about 1.05 times w, so roughly one crest spans the width. Alpha grows 0.12, 0.20, 0.28 down
// the stack, and the bands overlap, so the lower area gets denser.
void waves(QPainter &p, int w, int h, QColor c)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 3; ++k) {
        QPainterPath path;
        path.moveTo(0, h);
        for (int x = 0; x <= w; x += 6)
            path.lineTo(x, h * (0.62 + 0.1 * k) + std::sin((x + k * 60) / (w / 6.0)) * h * 0.05);
        // Samples step by 6 and may stop short of w (at 396 for w=400). This lineTo reaches the
        // right edge before closing along the bottom.
        path.lineTo(w, h);
        path.closeSubpath();
        QColor cc = c;
        cc.setAlphaF(0.12 + 0.08 * k);
        p.setBrush(cc);
        p.drawPath(path);
    }
    p.restore();
}

QImage closeMark(int size, const QColor &c, bool boxed)
{
    return line24(size, size, c, [boxed](QPainter &p) {
        if (boxed)
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
        // b mirrors a across the grid. The boxed variant pulls the cross in to run from 8.5 to
        // 15.5, so it clears the box drawn from 3 to 21.
        const double a = boxed ? 8.5 : 6.5, b = 24 - a;
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(b, a), QPointF(a, b));
    });
}

// kind 0 is a horizontal bar, 1 a square and 2 a cross. Every other value, including 3, draws the
// two-square restore mark: a front square plus a polyline for the visible corner of the square
// behind it. The pen has square caps, unlike the round-pen icons.
QImage captionButton(int kind)
{
    // 45 x 30 caption buttons: minimise, maximise, close, restore.
    return packCanvas(45, 30, [kind](QPainter &p) {
        p.setPen(QPen(kGrey, 1.2));
        p.setBrush(Qt::NoBrush);
        const QPointF c(22.5, 15);
        switch (kind) {
        case 0: p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0)); break;
        case 1: p.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10)); break;
        case 2:
            p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
            p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
            break;
        default:
            p.drawRect(QRectF(c.x() - 5, c.y() - 3, 8, 8));
            p.drawPolyline(QPolygonF({c + QPointF(-3, -3), c + QPointF(-3, -5), c + QPointF(5, -5),
                                      c + QPointF(5, 3), c + QPointF(3, 3)}));
        }
    });
}

QImage wordmark(int w, int h, const QColor &c)
{
    return packCanvas(w, h, [&](QPainter &p) { drawText(p, QStringLiteral("TESSALY"), QRectF(0, 0, w, h), c); });
}

QImage titleBlock(int w, int h, bool dark)
{
    // The logo beside the name and a thin accent rule: the login and notice title pictures.
    return packCanvas(w, h, [&](QPainter &p) {
        // For h=40, the logo is 32 units, placed at y=4. The text starts at x=38 in a box 19.2
        // high from y=7.2, and the accent rule sits at y=30.4 with 22% of w as its width.
        logoMark(p, QRectF(0, (h - h * 0.8) / 2, h * 0.8, h * 0.8));
        drawText(p, QStringLiteral("TESSALY"), QRectF(h * 0.95, h * 0.18, w - h * 1.0, h * 0.48),
                 dark ? QColor(0xE8, 0xEA, 0xF0) : QColor(0x1B, 0x1D, 0x26), Qt::AlignLeft);
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(h * 0.95, h * 0.76, w * 0.22, h * 0.06), 1, 1);
    });
}

QImage coin(int size)
{
    // The gradient focus is shifted 15% of size up and to the left, which puts the highlight
    // there. The inner ring is inset by 18% of size and the symbol box by 32% horizontally and 30%
    // vertically. For size 32, the ring inset is 5.76 and its stroke 2.67.
    return packCanvas(size, size, [size](QPainter &p) {
        const QRectF r(1, 1, size - 2, size - 2);
        QRadialGradient g(r.center() - QPointF(size * 0.15, size * 0.15), size * 0.6);
        g.setColorAt(0, QColor(0xFF, 0xE0, 0x6B));
        g.setColorAt(1, QColor(0xF0, 0xA2, 0x00));
        p.setPen(QPen(QColor(0xD9, 0x8A, 0x00), size / 16.0));
        p.setBrush(g);
        p.drawEllipse(r);
        p.setPen(QPen(QColor(0xFF, 0xF4, 0xC8), size / 12.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(size * 0.18, size * 0.18, -size * 0.18, -size * 0.18));
        drawText(p, QStringLiteral("$"), r.adjusted(size * 0.32, size * 0.3, -size * 0.32, -size * 0.3),
                 QColor(0xC0, 0x70, 0x00));
    });
}

QImage dragThumb(bool dark)
{
    // A 12-wide rect with corner radius 6 has fully rounded ends. The two grip lines sit at x=5.5
    // and x=8.5.
    return packCanvas(14, 22, [dark](QPainter &p) {
        p.setPen(QPen(dark ? QColor(0x47, 0x4B, 0x59) : QColor(0xCE, 0xCF, 0xD9), 1));
        p.setBrush(dark ? QColor(0x2F, 0x3A, 0x4D) : Qt::white);
        p.drawRoundedRect(QRectF(1, 1, 12, 20), 6, 6);
        p.setPen(packRoundPen(kGrey, 1.2));
        for (double x : {5.5, 8.5})
            p.drawLine(QPointF(x, 7), QPointF(x, 15));
    });
}

QImage emptyAccount(bool dark)
{
    // The open-account placeholder: an id card with a plus.
    return packCanvas(80, 80, [dark](QPainter &p) {
        // Uses the same body and edge colours as the empty-list picture in imagepack_art.cpp, so
        // the two placeholders match in each skin.
        const QColor body = dark ? QColor(0x2F, 0x3A, 0x4D) : QColor(0xE4, 0xE7, 0xED);
        const QColor edge = dark ? QColor(0x47, 0x4B, 0x59) : QColor(0xCE, 0xCF, 0xD9);
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawEllipse(QRectF(10, 64, 60, 10));
        p.setPen(QPen(edge, 2));
        p.setBrush(dark ? kDarkBg : Qt::white);
        p.drawRoundedRect(QRectF(12, 18, 56, 42), 5, 5);
        p.setBrush(edge);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(20, 28, 14, 14));
        p.drawRoundedRect(QRectF(18, 44, 18, 8), 4, 4);
        p.setPen(packRoundPen(edge, 2.5));
        p.drawLine(QPointF(42, 32), QPointF(60, 32));
        p.drawLine(QPointF(42, 42), QPointF(54, 42));
        p.setPen(packRoundPen(kOrange, 3));
        p.drawLine(QPointF(62, 8), QPointF(62, 20));
        p.drawLine(QPointF(56, 14), QPointF(68, 14));
    });
}

QImage avatar()
{
    return packCanvas(45, 45, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xCE, 0xD3, 0xDE));
        // Both the background and the clip use the same disc, 1..44.
        p.drawEllipse(QRectF(1, 1, 43, 43));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(15, 9, 15, 15));
        QPainterPath body;
        body.addEllipse(QRectF(8, 27, 29, 24));
        QPainterPath clip;
        clip.addEllipse(QRectF(1, 1, 43, 43));
        // The body ellipse reaches y=51, beyond the 45-unit canvas. Intersecting it with the disc
        // trims the shoulders to the round outline.
        p.drawPath(body.intersected(clip));
    });
}

QImage badgeText(int w, int h, const QColor &fill, const QString &text)
{
    return packCanvas(w, h, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The corner radius is 30% of h. The text box is centred and takes 70% of w by 56% of h,
        // so the 30x12 NEW badge gets a 21x6.72 box.
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h * 0.3, h * 0.3);
        drawText(p, text, QRectF(w * 0.15, h * 0.22, w * 0.7, h * 0.56), Qt::white);
    });
}

QImage showcasePicture(int n, int w, int h)
{
    // The first-run guide's pages: a card with an illustration of the area it points at.
    return packCanvas(w, h, [n, w, h](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        // The shadow is drawn first, offset by (4,6), and the card goes over it at (2,2). Both are
        // w-8 by h-8, so the shadow shows along the right and bottom edges.
        p.drawRoundedRect(QRectF(4, 6, w - 8, h - 8), 12, 12);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2, 2, w - 8, h - 8), 12, 12);
        // For the 536x378 pages, the art area is 480 wide and about 207.9 high. The number circle,
        // text lines and candles all use art.bottom(), so they move with it.
        const QRectF art(24, 24, w - 56, h * 0.55);
        QLinearGradient g(art.topLeft(), art.bottomRight());
        g.setColorAt(0, QColor(0xFF, 0xEE, 0xE6));
        g.setColorAt(1, QColor(0xFF, 0xD7, 0xC4));
        p.setBrush(g);
        p.drawRoundedRect(art, 8, 8);
        candles(p, art.adjusted(art.width() * 0.1, art.height() * 0.15, -art.width() * 0.1, -art.height() * 0.15),
                6 + n, 0.85);
        p.setBrush(kOrange);
        p.drawEllipse(QRectF(24, art.bottom() + 18, 34, 34));
        drawText(p, QString::number(n), QRectF(32, art.bottom() + 25, 18, 20), Qt::white);
        p.setPen(packRoundPen(QColor(0xCE, 0xCF, 0xD9), 8));
        p.drawLine(QPointF(74, art.bottom() + 28), QPointF(w - 60, art.bottom() + 28));
        p.drawLine(QPointF(74, art.bottom() + 46), QPointF(w * 0.6, art.bottom() + 46));
    });
}

} // namespace

void appendInterfaceIcons(QList<QPair<QString, QByteArray>> &out)
{
    // Encodes through packEncode's default format and appends. Names are taken as Latin-1. Entries
    // whose name is built with arg() call out.append directly instead.
    auto add = [&out](const char *name, const QImage &img) {
        out.append({QString::fromLatin1(name), packEncode(img)});
    };

    // Tool and top-bar icons.
    add("img/ScanCode.png", packCanvas(36, 36, [](QPainter &p) {
        p.setPen(packRoundPen(kOrange, 2));
        // For each corner, dx and dy point inward: +7 when the corner is on the left or top half,
        // -7 otherwise. Each polyline therefore draws an L bracket that opens toward the centre.
        for (const QPointF c : {QPointF(3, 3), QPointF(33, 3), QPointF(3, 33), QPointF(33, 33)}) {
            const double dx = c.x() < 18 ? 7 : -7, dy = c.y() < 18 ? 7 : -7;
            p.drawPolyline(QPolygonF({c + QPointF(dx, 0), c, c + QPointF(0, dy)}));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        for (const QPointF c : {QPointF(9, 9), QPointF(21, 9), QPointF(9, 21)}) {
            p.drawRect(QRectF(c, QSizeF(6, 6)));
        }
        // i*5 mod 3 equals 2i mod 3, which is 1 exactly when i%3==2. Those are i=2, 5 and 8, the
        // right-hand column, so a 2x3 block of the 3x3 dot grid remains.
        for (int i = 0; i < 9; ++i)
            if ((i * 5) % 3 != 1)
                p.drawRect(QRectF(21 + (i % 3) * 2, 21 + (i / 3) * 2, 2, 2));
    }));
    add("img/about.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        // With a round pen, drawPoint leaves a dot one stroke wide.
        p.drawPoint(QPointF(12, 7.5));
    }));
    add("img/account_0.png", emptyAccount(false));
    add("img/account_1.png", emptyAccount(true));
    add("img/actor.png", avatar());
    // Tinted by the screen: a solid white plus.
    add("img/add.png", line24(24, 24, Qt::white, [](QPainter &p) {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    }, 2));
    add("img/analyse.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(7 + i * 5, 17), QPointF(7 + i * 5, 12 - i * 3));
        // The pen is swapped after the grey bars, so only the trend polyline is drawn in kOrange.
        p.setPen(packRoundPen(kOrange, 1.8));
        p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(9, 8), QPointF(13, 10), QPointF(20, 4)}));
    }));
    add("img/btnEdit_sel.png", packCanvas(44, 44, [](QPainter &p) { logoMark(p, QRectF(8, 8, 28, 28)); }));
    add("img/caption/captionMin.png", captionButton(0));
    add("img/caption/captionMax.png", captionButton(1));
    add("img/caption/captionClose.png", captionButton(2));
    add("img/caption/captionRestore.png", captionButton(3));
    add("img/caption/captionTitle.png", wordmark(195, 18, Qt::white));
    // Tiled faintly over captures.
    add("img/capture_logo.png", packCanvas(160, 80, [](QPainter &p) {
        // The painter moves to the canvas centre and rotates by -20 degrees. The text box is
        // therefore given around the origin, (-60,-10) to (60,10).
        p.translate(80, 40);
        p.rotate(-20);
        drawText(p, QStringLiteral("TESSALY"), QRectF(-60, -10, 120, 20), Qt::white);
    }));
    // The arrowheads sit at the outer corners (4 and 20). chart_min below keeps the same diagonals
    // but moves its brackets to the inner ends (10 and 14).
    add("img/chart_max.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawPolyline(QPolygonF({QPointF(10, 20), QPointF(4, 20), QPointF(4, 14)}));
        p.drawLine(QPointF(20, 4), QPointF(14, 10));
        p.drawLine(QPointF(4, 20), QPointF(10, 14));
    }));
    add("img/chart_min.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(14, 10), QPointF(20, 10)}));
        p.drawPolyline(QPolygonF({QPointF(10, 20), QPointF(10, 14), QPointF(4, 14)}));
        p.drawLine(QPointF(20, 4), QPointF(14, 10));
        p.drawLine(QPointF(4, 20), QPointF(10, 14));
    }));
    add("img/clock.png", line24(20, 20, Qt::white, [](QPainter &p) {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(16, 14)}));
    }, 2.2));
    add("img/closeM.png", closeMark(20, kGrey, false));
    add("img/close_stock.png", closeMark(20, kGrey, true));
    add("img/coin.png", coin(32));
    add("img/dragRound.png", dragThumb(true));
    add("img/dragRound2.png", dragThumb(false));
    // Drawn directly in 16-unit coordinates instead of through line24. The flag starts at x=3.7,
    // just clear of the pole's 1.4-wide stroke at x=3.
    add("img/drawToolFlag.png", packCanvas(16, 16, [](QPainter &p) {
        p.setPen(packRoundPen(kGrey, 1.4));
        p.drawLine(QPointF(3, 2), QPointF(3, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawPolygon(QPolygonF({QPointF(3.7, 2.5), QPointF(14, 5.5), QPointF(3.7, 9)}));
    }));
    // Stretched over a chart while it flashes: an accent glow along the edges.
    add("img/flashRect.png", packCanvas(200, 120, [](QPainter &p) {
        // Six nested 2-wide frames, each inset by 2 more. Alpha falls from 0.5 at the edge to 0.10
        // at the innermost frame.
        for (int i = 0; i < 6; ++i) {
            QColor c = kOrange;
            c.setAlphaF(0.5 - i * 0.08);
            p.setPen(QPen(c, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1 + i * 2, 1 + i * 2, 198 - i * 4, 118 - i * 4));
        }
    }));
    add("img/futu_icon_0.png", badgeText(24, 24, kBlue, QStringLiteral("F")));
    add("img/futu_icon_1.png", badgeText(24, 24, kGreen, QStringLiteral("Q")));
    add("img/ic_layout.png", line24(24, 24, kGrey, [](QPainter &p) {
        p.drawRoundedRect(QRectF(4, 4, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 4, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(4, 13, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 13, 7, 7), 1.5, 1.5);
    }));

    // Pictures of the about, coin, login and update pages.
    for (bool dark : {false, true}) {
        add(dark ? "img/icons/ic_aboutBgD.png" : "img/icons/ic_aboutBg.png",
            gradientPicture(408, 300, dark ? QColor(0x2A, 0x34, 0x48) : QColor(0xFF, 0xF1, 0xEA),
                            dark ? kDarkBg : Qt::white,
                            [](QPainter &p) { waves(p, 408, 300, kOrange); }));
        add(dark ? "img/icons/ic_logoD.png" : "img/icons/ic_logo.png", titleBlock(180, 54, dark));
    }
    add("img/icons/ic_coinBg.png", packCanvas(120, 80, [](QPainter &p) {
        // setOpacity applies to drawImage. Each coin image is already kRes times its size, and the
        // target rect is in design units under the same kRes scale, so pixels map 1:1. Coins grow
        // 40, 48, 56 while stepping 26 right and 12 up.
        p.setOpacity(0.35);
        for (int i = 0; i < 3; ++i) {
            const QImage c = coin(40 + i * 8);
            p.drawImage(QRectF(20 + i * 26, 34 - i * 12, 40 + i * 8, 40 + i * 8), c);
        }
    }));
    add("img/loadingLeft.png", packCanvas(60, 120, [](QPainter &p) {
        // Fades kGrey from alpha 0.18 at the left edge to fully clear at x=60. Two chevrons
        // pointing left are drawn on top.
        QLinearGradient g(0, 0, 60, 0);
        QColor a = kGrey;
        a.setAlphaF(0.18);
        QColor b = kGrey;
        b.setAlphaF(0);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillRect(QRectF(0, 0, 60, 120), g);
        p.setPen(packRoundPen(kGrey, 2));
        p.drawPolyline(QPolygonF({QPointF(24, 52), QPointF(16, 60), QPointF(24, 68)}));
        p.drawPolyline(QPolygonF({QPointF(34, 52), QPointF(26, 60), QPointF(34, 68)}));
    }));
    add("img/loginBg.png", gradientPicture(372, 502, QColor(0xFE, 0x8A, 0x5F), QColor(0xE2, 0x4E, 0x2A),
                                           [](QPainter &p) {
        waves(p, 372, 502, Qt::white);
        candles(p, QRectF(40, 150, 292, 170), 12, 0.0);
        p.setPen(Qt::NoPen);
        // Twelve translucent bars share the baseline y=330. Heights range from 30 to 120, plus 4
        // per index, and alpha cycles 60, 90, 120.
        for (int i = 0; i < 12; ++i) {
            const double x = 50 + i * 24, hgt = 30 + 90 * (0.5 + 0.5 * std::sin(i * 0.9)) + i * 4;
            p.setBrush(QColor(255, 255, 255, 60 + (i % 3) * 30));
            p.drawRoundedRect(QRectF(x, 330 - hgt, 12, hgt), 2, 2);
        }
        logoMark(p, QRectF(156, 60, 60, 60));
        drawText(p, QStringLiteral("TESSALY"), QRectF(96, 360, 180, 26), Qt::white);
    }));
    // Both titles are 40 high; the dark version is 271 wide and the day version 270.
    add("img/loginTitle.png", titleBlock(271, 40, true));
    add("img/loginTitle_day.png", titleBlock(270, 40, false));
    add("img/logo2.png", wordmark(90, 20, Qt::white));
    add("img/mainFutu.png", packCanvas(16, 16, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        drawText(p, QStringLiteral("M"), QRectF(3.5, 3.5, 9, 9), Qt::white);
    }));
    // moveLeft and moveRight mirror each other: a bar at one side with a chevron pointing at it.
    add("img/moveLeft.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawLine(QPointF(6, 5), QPointF(6, 19));
        p.drawPolyline(QPolygonF({QPointF(17, 6), QPointF(11, 12), QPointF(17, 18)}));
    }));
    add("img/moveRight.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawLine(QPointF(18, 5), QPointF(18, 19));
        p.drawPolyline(QPolygonF({QPointF(7, 6), QPointF(13, 12), QPointF(7, 18)}));
    }));
    add("img/new.png", badgeText(30, 12, kRed, QStringLiteral("NEW")));

    // The notice kinds.
    add("img/notesContent.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8, 8 + i * 4), QPointF(i == 2 ? 13 : 16, 8 + i * 4));
    }));
    add("img/notesImage.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13), QPointF(19, 16)}));
        p.drawEllipse(QRectF(14.5, 7.5, 3, 3));
    }));
    add("img/notesLink.png", line24(20, 20, kGrey, [](QPainter &p) {
        // Rotating -45 degrees about the grid centre turns the two 9x6 pills, which meet at the
        // origin, into a diagonal chain. The short bar links them across the join.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-9, -3, 9, 6), 3, 3);
        p.drawRoundedRect(QRectF(0, -3, 9, 6), 3, 3);
        p.drawLine(QPointF(-3, 0), QPointF(3, 0));
    }));
    // Two candles, each a wick with a rect body, at x=8 and x=16.
    add("img/notesMarket.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawLine(QPointF(8, 4), QPointF(8, 20));
        p.drawRect(QRectF(6, 8, 4, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 17));
        p.drawRect(QRectF(14, 6, 4, 6));
    }));
    add("img/notesVideo.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 3, 3);
        p.drawPolygon(QPolygonF({QPointF(10, 9), QPointF(15, 12), QPointF(10, 15)}));
    }));
    for (bool dark : {false, true}) {
        // The notice panel's background, read from its top centre: a banner with a bell.
        add(dark ? "img/notifyTitleD.png" : "img/notifyTitle.png",
            packCanvas(400, 90, [dark](QPainter &p) {
                // A vertical fade from a tint at the top to the skin's background at y=90, with
                // kOrange waves over it.
                QLinearGradient g(0, 0, 0, 90);
                g.setColorAt(0, dark ? QColor(0x3A, 0x30, 0x2E) : QColor(0xFF, 0xE8, 0xDE));
                g.setColorAt(1, dark ? kDarkBg : Qt::white);
                p.fillRect(QRectF(0, 0, 400, 90), g);
                waves(p, 400, 90, kOrange);
                // Everything after this line is drawn with its origin at (320,12). The bell's lip
                // is at y=54 of the canvas and the clapper line at y=60.
                p.translate(320, 12);
                p.setPen(packRoundPen(kOrange, 3));
                p.setBrush(QColor(0xFE, 0x72, 0x41, 60));
                QPainterPath bell;
                bell.moveTo(8, 42);
                bell.cubicTo(12, 36, 10, 12, 26, 10);
                bell.cubicTo(42, 12, 40, 36, 44, 42);
                bell.closeSubpath();
                p.drawPath(bell);
                p.drawLine(QPointF(22, 48), QPointF(30, 48));
            }));
        add(dark ? "img/rank/rankTitleD.png" : "img/rank/rankTitle.png",
            packCanvas(206, 36, [dark](QPainter &p) {
                p.setPen(packRoundPen(kGold, 2));
                p.setBrush(QColor(0xFF, 0xB8, 0x00, 70));
                QPainterPath cup;
                cup.moveTo(6, 6);
                cup.lineTo(26, 6);
                cup.cubicTo(26, 22, 20, 24, 16, 24);
                cup.cubicTo(12, 24, 6, 22, 6, 6);
                p.drawPath(cup);
                p.drawLine(QPointF(16, 24), QPointF(16, 30));
                p.drawLine(QPointF(10, 31), QPointF(22, 31));
                // Left-aligned from x=36, so the text starts just right of the cup, which ends at
                // x=26.
                drawText(p, QStringLiteral("RANKING"), QRectF(36, 9, 120, 18),
                         dark ? QColor(0xE8, 0xEA, 0xF0) : QColor(0x1B, 0x1D, 0x26), Qt::AlignLeft);
            }));
        add(dark ? "img/rank/selectD.png" : "img/rank/select.png", packCanvas(100, 40, [dark](QPainter &p) {
            p.setPen(QPen(kOrange, 1.5));
            QColor fill = kOrange;
            // The dark skin uses a stronger fill, 0.22 against 0.12, so the box still shows on the
            // dark background.
            fill.setAlphaF(dark ? 0.22 : 0.12);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(1, 1, 98, 38), 4, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(kOrange);
            // A filled corner wedge along the bottom-right edges, with a white tick stroked over
            // it.
            p.drawPolygon(QPolygonF({QPointF(80, 39), QPointF(99, 20), QPointF(99, 35), QPointF(95, 39)}));
            p.setPen(packRoundPen(Qt::white, 1.5));
            p.drawPolyline(QPolygonF({QPointF(89, 33), QPointF(92, 36), QPointF(97, 30)}));
        }));
    }
    add("img/rank/ic_rank.png", line24(20, 20, kGold, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(6, 4), QPointF(18, 4), QPointF(18, 9)}));
        QPainterPath cup;
        cup.moveTo(6, 4);
        cup.lineTo(18, 4);
        cup.cubicTo(18, 13, 15, 14, 12, 14);
        cup.cubicTo(9, 14, 6, 13, 6, 4);
        p.drawPath(cup);
        p.drawLine(QPointF(12, 14), QPointF(12, 18));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
    }));
    // The first polyline closes back to (3,10) to make the body. The V from the same corners is
    // the flap.
    add("img/read.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(12, 4), QPointF(21, 10), QPointF(21, 20),
                                  QPointF(3, 20), QPointF(3, 10)}));
        p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(12, 15), QPointF(21, 10)}));
    }));
    add("img/unread.png", packCanvas(20, 20, [](QPainter &p) {
        // The envelope is drawn into its own line24 image and then composited. Both are 20 units,
        // and under the outer kRes scale the 40 px image lands 1:1. The red dot is added after, on
        // top.
        const QImage base = line24(20, 20, kGrey, [](QPainter &q) {
            q.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
            q.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(12, 14), QPointF(21, 7)}));
        });
        p.drawImage(QRectF(0, 0, 20, 20), base);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QRectF(14, 1, 6, 6));
    }));
    add("img/remLock01.png", line24(14, 14, Qt::white, [](QPainter &p) {
        // On a 14-unit canvas, s is 14/24. The 2.2 stroke therefore ends up about 1.28 design
        // units wide.
        p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        p.drawArc(QRectF(8, 3, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10));
        p.drawLine(QPointF(16, 9), QPointF(16, 10));
        p.drawLine(QPointF(12, 14), QPointF(12, 17));
    }, 2.2));

    // The first-run guide.
    const QSize showcaseSizes[6] = {{536, 378}, {536, 378}, {480, 340}, {480, 340}, {480, 340}, {480, 340}};
    // The loop passes i+1, so the number drawn on each page matches its file name, showcase1 to
    // showcase6. The first two pages use the larger size.
    for (int i = 0; i < 6; ++i)
        out.append({QStringLiteral("img/showcase/showcase%1.png").arg(i + 1),
                    packEncode(showcasePicture(i + 1, showcaseSizes[i].width(), showcaseSizes[i].height()))});
    add("img/showcase/showcase_close.png", closeMark(30, Qt::white, false));
    add("img/showcase/showcase_close2.png", packCanvas(30, 30, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(QRectF(1, 1, 28, 28));
        p.setPen(packRoundPen(Qt::white, 2));
        p.drawLine(QPointF(10, 10), QPointF(20, 20));
        p.drawLine(QPointF(20, 10), QPointF(10, 20));
    }));
    add("img/showcase/showcase_next.png", packCanvas(200, 30, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(0.5, 0.5, 199, 29), 15, 15);
        // The text box is centred at x=95, and the chevron after it spans x=128..133.
        drawText(p, QStringLiteral("NEXT"), QRectF(70, 9, 50, 12), Qt::white);
        p.setPen(packRoundPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(128, 10), QPointF(133, 15), QPointF(128, 20)}));
    }));
    for (int step = 1; step <= 2; ++step)
        out.append({QStringLiteral("img/showcase/showcase_step%1.png").arg(step),
                    packEncode(packCanvas(112, 68, [step](QPainter &p) {
                        // The dashed frame stands for the highlighted area. The curved arrow
                        // leaves its bottom-right corner at (62,40) and ends at (96,64), where the
                        // head's polyline meets.
                        p.setPen(QPen(Qt::white, 2, Qt::DashLine));
                        p.setBrush(Qt::NoBrush);
                        p.drawRoundedRect(QRectF(2, 2, 60, 40), 6, 6);
                        p.setPen(packRoundPen(Qt::white, 2));
                        QPainterPath arrow;
                        arrow.moveTo(62, 40);
                        arrow.quadTo(92, 44, 96, 64);
                        p.drawPath(arrow);
                        p.drawPolyline(QPolygonF({QPointF(90, 58), QPointF(96, 64), QPointF(102, 57)}));
                        p.setPen(Qt::NoPen);
                        p.setBrush(kOrange);
                        p.drawEllipse(QRectF(20, 10, 24, 24));
                        drawText(p, QString::number(step), QRectF(27, 15, 10, 14), Qt::white);
                    }))});
    add("img/toolsBar_1.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawLine(QPointF(5, 19), QPointF(17, 7));
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(19, 9)}));
        p.drawPolyline(QPolygonF({QPointF(5, 19), QPointF(4, 20), QPointF(7, 19.5)}));
    }));
    // Same shape as toolsBar_1; only the colour differs.
    add("img/toolsBar_2.png", line24(20, 20, kOrange, [](QPainter &p) {
        p.drawLine(QPointF(5, 19), QPointF(17, 7));
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(19, 9)}));
        p.drawPolyline(QPolygonF({QPointF(5, 19), QPointF(4, 20), QPointF(7, 19.5)}));
    }));
    // An arc, two side pads and a short lead at the lower right.
    add("img/top_help.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawArc(QRectF(4, 5, 16, 16), 0, 180 * 16);
        p.drawRoundedRect(QRectF(3, 12, 4, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(17, 12, 4, 6), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(19, 18), QPointF(19, 20), QPointF(14, 21)}));
    }));
    add("img/top_message.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(20, 5), QPointF(20, 16), QPointF(11, 16),
                                 QPointF(7, 20), QPointF(7, 16), QPointF(4, 16)}));
        p.drawLine(QPointF(8, 10.5), QPointF(16, 10.5));
    }));
    add("img/top_warning.png", line24(20, 20, kGrey, [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(21, 19.5), QPointF(3, 19.5)}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
    }));

    // Account cards.
    add("img/transaction/accountMark.png", packCanvas(93, 93, [](QPainter &p) {
        // The big ring runs from y=-20, so part of it falls outside the 93-unit canvas and is cut
        // off at the image edge.
        p.setPen(QPen(QColor(255, 255, 255, 50), 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(30, -20, 80, 80));
        p.drawEllipse(QRectF(52, 2, 36, 36));
    }));
    add("img/transaction/ic_futures_10.png", packCanvas(300, 160, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFE, 0x72, 0x41, 30));
        p.drawEllipse(QRectF(80, 10, 140, 140));
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0xCE, 0xCF, 0xD9), 2));
        p.drawRoundedRect(QRectF(100, 40, 100, 70), 8, 8);
        // The candles are inset 12 units inside the white card.
        candles(p, QRectF(112, 52, 76, 46), 6, 1.0);
    }));
    add("img/transaction/ic_futures_11.png", packCanvas(100, 30, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(0.5, 0.5, 99, 29), 15, 15);
        p.setPen(packRoundPen(Qt::white, 2.2));
        p.drawLine(QPointF(44, 15), QPointF(56, 15));
        p.drawLine(QPointF(50, 9), QPointF(50, 21));
    }));
    add("img/transaction/transaction_card_pattern.png", packCanvas(340, 180, [](QPainter &p) {
        p.setPen(QPen(QColor(255, 255, 255, 28), 1.5));
        p.setBrush(Qt::NoBrush);
        // Seven rings centred at (300,10), with radii 40 to 196 in steps of 26. Most of each ring
        // falls outside the 340x180 canvas. The blob below reaches past the bottom-left corner.
        for (int i = 0; i < 7; ++i)
            p.drawEllipse(QPointF(300, 10), 40.0 + i * 26, 40.0 + i * 26);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawEllipse(QRectF(-60, 110, 160, 160));
    }));

    // The update dialog.
    add("img/updateBg1.png", packCanvas(64, 64, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFE, 0x72, 0x41, 40));
        p.drawEllipse(QRectF(2, 2, 60, 60));
        p.setPen(packRoundPen(kOrange, 3));
        // The rocket body and its window both use the kOrange pen with a white fill.
        p.setBrush(Qt::white);
        QPainterPath rocket;
        rocket.moveTo(32, 12);
        rocket.cubicTo(42, 20, 42, 34, 38, 44);
        rocket.lineTo(26, 44);
        rocket.cubicTo(22, 34, 22, 20, 32, 12);
        p.drawPath(rocket);
        p.drawEllipse(QPointF(32, 27), 3.5, 3.5);
        p.drawLine(QPointF(28, 50), QPointF(28, 54));
        p.drawLine(QPointF(36, 50), QPointF(36, 54));
    }));
    // Light and dark versions of the same banner; dark names end in D.
    for (bool dark : {false, true})
        add(dark ? "img/updateBg2D.png" : "img/updateBg2.png",
            gradientPicture(360, 60, dark ? QColor(0x3A, 0x30, 0x2E) : QColor(0xFF, 0xE8, 0xDE),
                            dark ? kDarkBg : Qt::white, [](QPainter &p) { waves(p, 360, 60, kOrange); }));
    add("img/videoPlayIcon.png", packCanvas(40, 40, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawEllipse(QRectF(1.5, 1.5, 37, 37));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The white triangle spans x=16..28, sitting slightly right of the disc centre at 20.
        p.drawPolygon(QPolygonF({QPointF(16, 12), QPointF(28, 20), QPointF(16, 28)}));
    }));
}
