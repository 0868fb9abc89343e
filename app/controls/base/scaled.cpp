/*
 * Implements the scaled controls. Each constructor multiplies its design-unit sizes by the global
 * scale once through Scaled::v. Values become whole pixels through Scaled::px only where Qt needs
 * integers. The container, sized box and padding widgets only set layouts and fixed sizes, while
 * the icon, label, buttons and image view also size or paint themselves. MyWrap is a flow layout
 * whose one doLayout routine serves both height queries and real placement. The MyImage helpers
 * create image views from bytes, shipped assets or a network fetch that fills the view when the
 * reply arrives.
 */
#include "app/controls/base/scaled.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/notices/image_mgr.h"
#include "app/controls/notices/url_guard.h"

#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <limits>

namespace Scaled {
// Reads the scale at each call, so a value keeps the scale that held when it was converted. At a
// scale of 1.5, 16 becomes 24.
double v(double designUnits) { return designUnits * ControlsEnv::scale(); }
QMarginsF insets(double l, double t, double r, double b) { return {v(l), v(t), v(r), v(b)}; }
QSizeF size(double w, double h) { return {v(w), v(h)}; }
int px(double scaledValue)
{
    // Positive infinity becomes Qt's largest widget size. Negative infinity and NaN become 0.
    if (!std::isfinite(scaledValue))
        return scaledValue > 0 ? QWIDGETSIZE_MAX : 0;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(scaledValue));
}
QMargins toMargins(const QMarginsF &m)
{
    return {px(m.left()), px(m.top()), px(m.right()), px(m.bottom())};
}
} // namespace Scaled

namespace {
QMarginsF scaleMargins(const QMarginsF &m)
{
    return Scaled::insets(m.left(), m.top(), m.right(), m.bottom());
}
} // namespace

MyContainer::MyContainer(const Args &a, QWidget *parent)
    : QWidget(parent),
      m_width(a.width ? std::optional<double>(Scaled::v(*a.width)) : std::nullopt),
      m_height(a.height ? std::optional<double>(Scaled::v(*a.height)) : std::nullopt),
      m_padding(scaleMargins(a.padding)), m_margin(scaleMargins(a.margin)), m_color(a.color),
      m_border(a.border), m_radius(a.radius), m_borderWidth(a.borderWidth), m_child(a.child)
{
    auto *lay = new QVBoxLayout(this);
    lay->setSpacing(0);
    // The child sits inside both margin and padding. Only the margin lies outside the painted box.
    lay->setContentsMargins(Scaled::toMargins(m_margin + m_padding));
    if (m_child)
        lay->addWidget(m_child, 0, a.alignment);
    const QMargins mm = Scaled::toMargins(m_margin);
    if (m_width)
        setFixedWidth(Scaled::px(*m_width) + mm.left() + mm.right());
    if (m_height)
        setFixedHeight(Scaled::px(*m_height) + mm.top() + mm.bottom());
}

void MyContainer::setColor(const std::optional<QColor> &c)
{
    m_color = c;
    update();
}

void MyContainer::setBorder(const std::optional<QColor> &c)
{
    m_border = c;
    update();
}

void MyContainer::paintEvent(QPaintEvent *)
{
    // With neither fill nor border, the box paints nothing and stays transparent.
    if (!m_color && !m_border)
        return;
    QPainter p(this);
    const QRectF box = QRectF(rect()).marginsRemoved(m_margin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_color) {
        p.setBrush(*m_color);
        p.drawRoundedRect(box, m_radius, m_radius);
    }
    if (m_border) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(*m_border, m_borderWidth));
        // Insets the stroke by half its width, so a pen centred on the path lies wholly inside the
        // box instead of half clipped by the widget's edge.
        const double h = m_borderWidth / 2;
        p.drawRoundedRect(box.adjusted(h, h, -h, -h), m_radius, m_radius);
    }
}

MySizedBox::MySizedBox(std::optional<double> width, std::optional<double> height, QWidget *child,
                       QWidget *parent)
    : QWidget(parent)
{
    // Without a child there is no layout, and only the fixed sizes shape the box.
    if (child) {
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(child);
    }
    if (width)
        setFixedWidth(Scaled::px(Scaled::v(*width)));
    if (height)
        setFixedHeight(Scaled::px(Scaled::v(*height)));
}

MyPadding::MyPadding(const QMarginsF &designPadding, QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(Scaled::toMargins(scaleMargins(designPadding)));
    if (child)
        lay->addWidget(child);
}

MyIcon::MyIcon(char32_t glyph, double size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_size(Scaled::v(size)), m_color(color)
{
    // Square, with a side equal to the scaled size rounded to whole pixels.
    setFixedSize(sizeHint());
}

void MyIcon::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void MyIcon::setGlyph(char32_t g)
{
    m_glyph = g;
    update();
}

QSize MyIcon::sizeHint() const
{
    const int side = Scaled::px(m_size);
    return {side, side};
}

void MyIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Glyphs::paint(p, QRectF(rect()), m_glyph, m_color);
}

MyLabel::MyLabel(const QString &text, double pixelSize, const QColor &color, int weight,
                 QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setPixelSize(pixelSize, weight);
    setColor(color);
}

void MyLabel::setColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

void MyLabel::setPixelSize(double pixelSize, int weight)
{
    QFont f = font();
    f.setFamily(ControlsEnv::fontFamily());
    // Clamped to at least 1 px. The weight goes straight to QFont's 100–900 scale, where 400 is
    // normal.
    f.setPixelSize(std::max(1, Scaled::px(pixelSize)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    setFont(f);
}

QRectF MyPositioned::geometryIn(QSizeF parent, QSizeF preferred) const
{
    auto sv = [](const std::optional<double> &o) {
        return o ? std::optional<double>(Scaled::v(*o)) : std::nullopt;
    };
    const auto l = sv(left), t = sv(top), r = sv(right), b = sv(bottom), h = sv(height);
    double w = preferred.width();
    double x = 0;
    // Horizontally, left plus right stretch the width between them; a lone right edge aligns the
    // preferred width to it. In a 400-wide parent with right 10 at a scale of 1 and a preferred
    // width of 100, x is 290. With neither edge, x is 0.
    if (l && r) {
        x = *l;
        w = parent.width() - *l - *r;
    } else if (l) {
        x = *l;
    } else if (r) {
        x = parent.width() - *r - w;
    }
    double hh = h ? *h : preferred.height();
    double y = 0;
    // An explicit height wins over top plus bottom. With a height, top places the child, or else
    // bottom aligns it.
    if (t && b && !h) {
        y = *t;
        hh = parent.height() - *t - *b;
    } else if (t) {
        y = *t;
    } else if (b) {
        y = parent.height() - *b - hh;
    }
    return {x, y, w, hh};
}

MyWrap::MyWrap(QWidget *parent, double spacing, double runSpacing)
    : QLayout(parent), m_spacing(Scaled::v(spacing)), m_runSpacing(Scaled::v(runSpacing))
{
    setContentsMargins(0, 0, 0, 0);
}

MyWrap::~MyWrap()
{
    // The layout owns its items and deletes each one as it takes it out.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void MyWrap::addItem(QLayoutItem *item) { m_items.append(item); }
int MyWrap::count() const { return m_items.size(); }
// value() returns null for an index out of range, as QLayout expects at the end of iteration.
QLayoutItem *MyWrap::itemAt(int index) const { return m_items.value(index); }
QLayoutItem *MyWrap::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Hint for a single row: the sum of the widths plus the rounded spacing between neighbours, and
// the tallest item's height.
QSize MyWrap::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const QSize s = m_items[i]->sizeHint();
        w += s.width() + (i ? Scaled::px(m_spacing) : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

// The widest single minimum, so the narrowest layout still fits one item per row.
QSize MyWrap::minimumSize() const
{
    QSize s;
    for (auto *item : m_items)
        s = s.expandedTo(item->minimumSize());
    return s;
}

// A dry run that places nothing and returns only the height needed.
int MyWrap::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

void MyWrap::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// Greedy line breaking. The first item of a line is always placed, even when wider than the rect.
int MyWrap::doLayout(const QRect &rect, bool apply) const
{
    double x = rect.x();
    double y = rect.y();
    double lineHeight = 0;
    bool lineStart = true;
    for (auto *item : m_items) {
        const QSize s = item->sizeHint();
        double nextX = x + (lineStart ? 0 : m_spacing);
        // QRect::right() is x + width - 1, hence the +1. With width 100 and spacing 8, items of 60
        // and 50 wrap, since 68 + 50 > 100. The second item moves to the next line at y = 60's
        // height + runSpacing.
        if (!lineStart && nextX + s.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_runSpacing;
            lineHeight = 0;
            nextX = x;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(qRound(nextX), qRound(y)), s));
        x = nextX + s.width();
        lineHeight = std::max(lineHeight, double(s.height()));
        lineStart = false;
    }
    // The height from the rect's top to the bottom of the last line. With no items it is 0.
    return qRound(y + lineHeight - rect.y());
}

MyFlatButton::MyFlatButton(const Args &a, QWidget *parent) : QPushButton(a.text, parent), m_args(a)
{
    // Overwrites the copied sizes with scaled ones; the font size is taken as already scaled.
    m_args.padding = scaleMargins(a.padding);
    if (a.height)
        m_args.height = Scaled::v(*a.height);
    if (a.minWidth)
        m_args.minWidth = Scaled::v(*a.minWidth);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // An infinite minimum width makes the button expand. sizeHint treats it as 0.
    if (m_args.minWidth && std::isinf(*m_args.minWidth))
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_args.height)
        setFixedHeight(Scaled::px(*m_args.height));
    QFont f = font();
    f.setFamily(ControlsEnv::fontFamily());
    f.setPixelSize(Scaled::px(a.fontSize > 0 ? a.fontSize
                                             : ControlsEnv::fontSize(ControlsEnv::FontSize::Default)));
    setFont(f);
    if (m_args.onPressed)
        connect(this, &QPushButton::clicked, this, [this] { m_args.onPressed(); });
    // A button with no handler is disabled.
    setEnabled(bool(m_args.onPressed));
}

static double MyFlatButtonMinWidth(const std::optional<double> &w)
{
    return w && std::isfinite(*w) ? *w : 0;
}

QSize MyFlatButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const QMargins pad = Scaled::toMargins(m_args.padding);
    int w = text.width() + pad.left() + pad.right();
    w = std::max(w, Scaled::px(MyFlatButtonMinWidth(m_args.minWidth)));
    // A set height replaces the text's height plus padding.
    int h = m_args.height ? Scaled::px(*m_args.height) : text.height() + pad.top() + pad.bottom();
    return {w, h};
}

void MyFlatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_args.fill;
    if (m_hover || isDown())
        fill = fill.alpha() ? fill.lighter(isDown() ? 90 : 108) : QColor(0, 0, 0, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), m_args.radius, m_args.radius);
    p.setPen(m_args.textColor.value_or(ControlsEnv::skin(ControlsEnv::SkinColor::Font)));
    p.drawText(rect().marginsRemoved(Scaled::toMargins(m_args.padding)), Qt::AlignCenter, text());
}

void MyFlatButton::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(e);
}

void MyFlatButton::leaveEvent(QEvent *e)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(e);
}

namespace MyTextButton {
TextButtonStyle styleFrom(QColor backgroundColor, QColor foreground, QMarginsF padding,
                          QSizeF minimumSize, std::optional<QSizeF> fixedSize, double radius,
                          double fontSize)
{
    TextButtonStyle s;
    s.backgroundColor = backgroundColor;
    s.foreground = foreground;
    // Padding and sizes are scaled here; radius and font size pass unchanged.
    s.padding = scaleMargins(padding);
    s.minimumSize = Scaled::size(minimumSize.width(), minimumSize.height());
    if (fixedSize)
        s.fixedSize = Scaled::size(fixedSize->width(), fixedSize->height());
    s.radius = radius;
    // A font size of 0 or less means the default size.
    s.fontSize = fontSize > 0 ? fontSize : ControlsEnv::fontSize(ControlsEnv::FontSize::Default);
    return s;
}
} // namespace MyTextButton

MyTextBtn::MyTextBtn(const QString &text, const TextButtonStyle &style, QWidget *parent)
    : QPushButton(text, parent), m_style(style)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setFamily(ControlsEnv::fontFamily());
    f.setPixelSize(std::max(1, Scaled::px(style.fontSize)));
    setFont(f);
    if (style.fixedSize)
        setFixedSize(style.fixedSize->toSize());
}

QSize MyTextBtn::sizeHint() const
{
    // A fixed size always wins. Otherwise the hint is text plus padding, grown to the minimum
    // size.
    if (m_style.fixedSize)
        return m_style.fixedSize->toSize();
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const QMargins pad = Scaled::toMargins(m_style.padding);
    return QSize(text.width() + pad.left() + pad.right(), text.height() + pad.top() + pad.bottom())
        .expandedTo(m_style.minimumSize.toSize());
}

void MyTextBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_style.backgroundColor;
    // Pressed darkens the fill and hover lightens it, with pressed checked first.
    if (isDown())
        fill = fill.darker(110);
    else if (underMouse())
        fill = fill.lighter(105);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
    if (hasFocus()) {
        p.setPen(QPen(ControlsEnv::skin(ControlsEnv::SkinColor::Orange), 1));
        p.setBrush(Qt::NoBrush);
        // The ring is inset by half a pixel, so the 1 px line falls on whole pixels inside the
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius,
                          m_style.radius);
    }
    p.setPen(m_style.foreground);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void MyTextBtn::keyPressEvent(QKeyEvent *e)
{
    // Return and Enter click the button. Other keys, Space among them, go to QPushButton.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

MyImageView::MyImageView(const QByteArray &bytes, std::optional<double> width,
                         std::optional<double> height, std::optional<QColor> tint,
                         QWidget *parent)
    : QWidget(parent),
      m_width(width ? std::optional<double>(Scaled::v(*width)) : std::nullopt),
      m_height(height ? std::optional<double>(Scaled::v(*height)) : std::nullopt), m_tint(tint)
{
    setBytes(bytes);
}

void MyImageView::setBytes(const QByteArray &bytes)
{
    // Undecodable or empty bytes give a null image. updateGeometry is needed because sizeHint
    // depends on the image.
    m_image = QImage::fromData(bytes);
    updateGeometry();
    update();
}

void MyImageView::setTint(const std::optional<QColor> &tint)
{
    m_tint = tint;
    update();
}

QSize MyImageView::sizeHint() const
{
    const QSizeF natural = m_image.isNull() ? QSizeF(0, 0) : QSizeF(m_image.size());
    double w = m_width.value_or(-1);
    double h = m_height.value_or(-1);
    // With no size given, the natural size is used. With one side given, the other keeps the
    // aspect ratio: a 200x100 image with width 50 gives height 25. With a null image, the missing
    // side is 0.
    if (w < 0 && h < 0)
        return natural.toSize();
    if (w < 0)
        w = natural.height() > 0 ? h * natural.width() / natural.height() : 0;
    if (h < 0)
        h = natural.width() > 0 ? w * natural.height() / natural.width() : 0;
    return {Scaled::px(w), Scaled::px(h)};
}

void MyImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled to fit while keeping its aspect ratio, then centred in the widget.
    QSizeF target = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF box(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2),
                     target);
    if (!m_tint) {
        p.drawImage(box, m_image);
        return;
    }
    // Grown to at least 1x1 so the offscreen image is never empty. SourceIn then keeps the
    // picture's alpha and replaces every colour with the tint.
    QImage tinted(box.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tp(&tinted);
        tp.setRenderHint(QPainter::SmoothPixmapTransform);
        tp.drawImage(QRectF(QPointF(0, 0), box.size()), m_image);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), *m_tint);
    }
    p.drawImage(box.topLeft(), tinted);
}

namespace MyImage {

MyImageView *memory(const QByteArray &bytes, std::optional<double> width,
                    std::optional<double> height, std::optional<QColor> color)
{
    return new MyImageView(bytes, width, height, color);
}

MyImageView *asset(const QString &name, std::optional<double> width, std::optional<double> height)
{
    QByteArray bytes;
    // Names that fail the check load nothing. Others are looked up in the packed store first, then
    // in Qt resources. A miss leaves the view null.
    if (UrlGuard::isSafeAssetName(name)) {
        if (ImageMgr::isContain(name)) {
            bytes = ImageMgr::getFile(name);
        } else {
            QFile f(QStringLiteral(":/") + name);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
    }
    return new MyImageView(bytes, width, height);
}

MyImageView *network(const QString &url, std::optional<double> width, std::optional<double> height)
{
    // The view is returned at once and stays empty if the address is rejected or the fetch fails.
    auto *view = new MyImageView({}, width, height);
    const QUrl parsed = UrlGuard::webUrl(url);
    if (!parsed.isValid())
        return view;
    // One manager is shared by every call and is created on the first call.
    static QNetworkAccessManager *nam = new QNetworkAccessManager;
    QNetworkReply *reply = nam->get(QNetworkRequest(parsed));
    // The view is the context, so this lambda never runs after the view is gone.
    QObject::connect(reply, &QNetworkReply::finished, view, [view, reply] {
        if (reply->error() == QNetworkReply::NoError)
            view->setBytes(reply->readAll());
        reply->deleteLater();
    });
    // Destroying the view aborts any fetch still running.
    QObject::connect(view, &QObject::destroyed, reply, &QNetworkReply::abort);
    return view;
}

} // namespace MyImage
