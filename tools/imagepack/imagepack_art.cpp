/*
 * Renders the asset's base pictures with QPainter and encodes each one into bytes under a relative
 * path. Every picture goes through canvas, which allocates a transparent image at kRes times the
 * requested size and scales the painter, so drawing code works in design units. encode then turns
 * the image into PNG or JPEG bytes. drawAllPictures calls each picture function in a fixed order
 * and then passes the same list to appendInterfaceIcons, which adds the remaining screens'
 * pictures. The verification background and tile both use scenery, puzzlePiece and the
 * kGaps/kPieceTop tables, so the piece cut out for the tile lines up with the hole drawn in the
 * background.
 */
#include "tools/imagepack/imagepack_art.h"
#include "tools/imagepack/imagepack_paint.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <functional>

namespace {

// Pictures are drawn at twice their design size so they stay sharp at the 1.5 scale.
constexpr int kRes = 2;

// Writes img through an in-memory QBuffer into the returned array. A format whose name starts with
// 'J' is saved at quality 90. Every other format passes -1, which is Qt's default quality.
QByteArray encode(const QImage &img, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, format[0] == 'J' ? 90 : -1);
    return bytes;
}

// Allocates w*kRes by h*kRes premultiplied ARGB pixels and clears them to transparent, so anything
// left unpainted stays see-through. The painter is then scaled by kRes. For example, canvas(24,
// 24, ...) gives a 48x48 image in which a line ending at (16,16) lands on pixel (32,32).
QImage canvas(int w, int h, std::function<void(QPainter &)> draw)
{
    QImage img(w * kRes, h * kRes, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kRes, kRes);
    draw(p);
    return img;
}

// Round caps extend each line end by half the pen width. A 2-wide line from (8,8) to (16,16)
// therefore visibly reaches 1 unit past both endpoints.
QPen roundPen(const QColor &c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QImage closeIcon()
{
    return canvas(24, 24, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x83, 0x88, 0x9A));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(roundPen(Qt::white, 2));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    });
}

// The dark flag only swaps colours; the geometry is the same in both skins. The three text lines
// shorten by 6 per row, ending at x=65, 59 and 53.
QImage emptyList(bool dark)
{
    return canvas(100, 80, [dark](QPainter &p) {
        const QColor body = dark ? QColor(0x2F, 0x3A, 0x4D) : QColor(0xE4, 0xE7, 0xED);
        const QColor edge = dark ? QColor(0x47, 0x4B, 0x59) : QColor(0xCE, 0xCF, 0xD9);
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawEllipse(QRectF(14, 62, 72, 12));
        p.setPen(QPen(edge, 2));
        p.setBrush(dark ? QColor(0x23, 0x2D, 0x3D) : Qt::white);
        p.drawRoundedRect(QRectF(26, 14, 48, 52), 5, 5);
        p.setPen(roundPen(edge, 3));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(35, 28 + i * 11), QPointF(65 - i * 6, 28 + i * 11));
        p.setPen(roundPen(QColor(0xFE, 0x72, 0x41), 3));
        p.drawLine(QPointF(70, 10), QPointF(70, 20));
        p.drawLine(QPointF(65, 15), QPointF(75, 15));
    });
}

// Frame i of the spinner has twelve spokes 30 degrees apart, running from radius 10 to radius 18
// around (24,24). Alpha rises from about 0.22 at k=0 to 1.0 at k=11, so one spoke leads. The ring
// turns 12 degrees per frame, so the 30 frames drawAllPictures requests cover exactly 360 degrees.
QImage loadingFrame(int i)
{
    return canvas(48, 48, [i](QPainter &p) {
        const double base = i * 12.0;
        for (int k = 0; k < 12; ++k) {
            QColor c(0xFE, 0x72, 0x41);
            c.setAlphaF(0.15 + 0.85 * ((k + 1) / 12.0));
            p.setPen(roundPen(c, 3.5));
            const double a = (base + k * 30.0) * M_PI / 180.0;
            p.drawLine(QPointF(24 + 10 * std::cos(a), 24 + 10 * std::sin(a)),
                       QPointF(24 + 18 * std::cos(a), 24 + 18 * std::sin(a)));
        }
    });
}

// A rounded rect merged with a radius-7 circle centred on the midpoint of its right edge. The knob
// reaches 7 units past r.right(), and the +8 in verifyTile's width makes room for it.
QPainterPath puzzlePiece(QRectF r)
{
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    QPainterPath knob;
    knob.addEllipse(QPointF(r.right(), r.center().y()), 7, 7);
    return path.united(knob);
}

// Entry n gives the left x (kGaps) and top y (kPieceTop) of the hole in variant n. verifyBg and
// verifyTile both read these tables, so changing an entry moves the hole and the cut piece
// together.
constexpr double kGaps[3] = {95, 230, 165};
constexpr double kPieceW = 42;
constexpr double kPieceTop[3] = {40, 70, 55};

// n must be 0..2 to stay inside tops and the piece tables. n picks the sky colour and shifts the
// cloud by 40n, the hill phase by 70n and the tree by -50n. The hills are sampled every 10 units
// across x 0..300, with y between 94 and 130.
void scenery(QPainter &p, int n)
{
    QLinearGradient sky(0, 0, 0, 160);
    const QColor tops[3] = {QColor(0x5B, 0x8D, 0xEF), QColor(0xF5, 0x9E, 0x6B), QColor(0x6C, 0xC4, 0xA1)};
    sky.setColorAt(0, tops[n]);
    sky.setColorAt(1, QColor(0xF2, 0xF4, 0xF7));
    p.fillRect(QRectF(0, 0, 300, 160), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 170));
    p.drawEllipse(QRectF(30 + n * 40, 20, 60, 22));
    p.setBrush(QColor(0x3E, 0x6B, 0x48));
    QPainterPath hills;
    hills.moveTo(0, 160);
    for (int x = 0; x <= 300; x += 10)
        hills.lineTo(x, 112 + 18 * std::sin((x + n * 70) / 37.0));
    hills.lineTo(300, 160);
    p.drawPath(hills);
    p.setBrush(QColor(0x2E, 0x50, 0x36));
    p.drawRect(QRectF(200 - n * 50, 92, 8, 30));
    p.setBrush(QColor(0x4F, 0x8A, 0x5B));
    p.drawEllipse(QRectF(186 - n * 50, 70, 36, 32));
}

QImage verifyBg(int n)
{
    QImage img = canvas(300, 160, [n](QPainter &p) {
        scenery(p, n);
        const QRectF gap(kGaps[n], kPieceTop[n], kPieceW, kPieceW);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawPath(puzzlePiece(gap));
    });
    // JPEG has no alpha channel. The sky fill already covers every pixel, so converting to RGB32
    // drops only a channel that carries nothing.
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage verifyTile(int n)
{
    // The tile is the piece cut from the scenery, on a transparent strip as high as the picture.
    return canvas(static_cast<int>(kPieceW) + 8, 160, [n](QPainter &p) {
        const QRectF piece(0, kPieceTop[n], kPieceW, kPieceW);
        p.save();
        p.setClipPath(puzzlePiece(piece));
        // Shifting by -kGaps[n] brings the scenery under the hole to x=0, so the clipped piece
        // shows exactly what the hole covers. For n=0, scenery column 95 appears at tile column 0.
        // The top y is shared with verifyBg, so no vertical shift is needed.
        p.translate(-kGaps[n], 0);
        scenery(p, n);
        // restore removes the clip before the outline is stroked; otherwise the clip would cut
        // away the outer half of the white edge.
        p.restore();
        p.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(puzzlePiece(piece));
    });
}

// Ten points alternate between radius 10.5 (even i) and radius 4.6 (odd i), starting straight up
// at -90 degrees and stepping 36 degrees. The centre sits at y=12.8 rather than 12.
QImage starIcon(bool lit)
{
    return canvas(24, 24, [lit](QPainter &p) {
        QPolygonF poly;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 4.6 : 10.5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            poly << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? QColor(0xFF, 0xB8, 0x00) : QColor(0xCE, 0xCF, 0xD9));
        p.drawPolygon(poly);
    });
}

QImage logo()
{
    return canvas(64, 64, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFE, 0x72, 0x41));
        p.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
        p.setPen(roundPen(Qt::white, 6));
        p.drawLine(QPointF(18, 20), QPointF(46, 20));
        p.drawLine(QPointF(32, 20), QPointF(32, 48));
    });
}

QImage warnIcon()
{
    return canvas(40, 40, [](QPainter &p) {
        QPainterPath tri;
        tri.moveTo(20, 5);
        tri.lineTo(37, 35);
        tri.lineTo(3, 35);
        tri.closeSubpath();
        p.setPen(roundPen(QColor(0xFF, 0xB8, 0x00), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tri);
        p.drawLine(QPointF(20, 15), QPointF(20, 25));
        p.drawPoint(QPointF(20, 30));
    });
}

QImage flag()
{
    return canvas(24, 16, [](QPainter &p) {
        p.setPen(QPen(QColor(0xBF, 0xC1, 0xC8), 1));
        p.setBrush(QColor(0xE4, 0xE7, 0xED));
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 15), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x83, 0x88, 0x9A));
        p.drawEllipse(QRectF(8, 4, 8, 8));
    });
}

} // namespace

// Exported wrappers that let the other drawing file reuse these helpers with the same kRes
// scaling, pen style and encoding.
QImage packCanvas(int w, int h, const std::function<void(QPainter &)> &draw)
{
    return canvas(w, h, draw);
}

QByteArray packEncode(const QImage &img, const char *format)
{
    return encode(img, format);
}

QPen packRoundPen(const QColor &c, double w)
{
    return roundPen(c, w);
}

// Entries keep the order of the calls below: the pictures drawn in this file first, then whatever
// appendInterfaceIcons appends. Names are not checked for duplicates.
QList<QPair<QString, QByteArray>> drawAllPictures()
{
    QList<QPair<QString, QByteArray>> out;
    out.append({QStringLiteral("img/close_02.png"), encode(closeIcon())});
    out.append({QStringLiteral("img/addFavLight.png"), encode(emptyList(false))});
    out.append({QStringLiteral("img/addFavDark.png"), encode(emptyList(true))});
    for (int i = 0; i < 30; ++i)
        out.append({QStringLiteral("img/loading/loading%1.png").arg(i), encode(loadingFrame(i))});
    // Each n produces a JPEG background and a PNG tile. Both must use the same n, or the piece
    // will not match the hole.
    for (int n = 0; n < 3; ++n) {
        out.append({QStringLiteral("img/verifyBg%1.jpg").arg(n), encode(verifyBg(n), "JPEG")});
        out.append({QStringLiteral("img/verify%1.png").arg(n), encode(verifyTile(n))});
    }
    out.append({QStringLiteral("img/star01.png"), encode(starIcon(false))});
    out.append({QStringLiteral("img/star02.png"), encode(starIcon(true))});
    out.append({QStringLiteral("img/logo.png"), encode(logo())});
    out.append({QStringLiteral("img/ic_warn.png"), encode(warnIcon())});
    out.append({QStringLiteral("img/flags/defualt.png"), encode(flag())});
    appendInterfaceIcons(out);
    return out;
}
