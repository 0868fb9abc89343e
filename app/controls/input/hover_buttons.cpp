/*
 * MyIconButton paints a rounded background chosen by hover state, darkens it while pressed, and
 * shows either an embedded widget or a glyph; LabelButton draws an optional leading glyph, its
 * text and an optional trailing glyph, scaled to fit the size it is given. HoverLightBase swaps
 * its current colour on pointer enter and leave, and its three subclasses paint with that colour
 * as a glyph, a tinted image or a rounded fill. Each control routes QAbstractButton's clicked
 * signal to its callback, so mouse clicks, click() and the Enter keys all reach the same code.
 */
#include "app/controls/input/hover_buttons.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/image_mgr.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace {
bool isActivationKey(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
}
} // namespace

MyIconButton::MyIconButton(const Args &args, QWidget *parent) : QAbstractButton(parent), m_args(args)
{
    setCursor(Qt::PointingHandCursor);
    // NoFocus removes the button from Tab order and also stops clicks from giving it the focus.
    setFocusPolicy(args.skipTraversal ? Qt::NoFocus : Qt::StrongFocus);
    // The size is fixed to the scaled width and height from Args, so layouts cannot stretch the
    // button.
    setFixedSize(sizeHint());
    if (m_args.icon) {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(m_args.icon, 0, Qt::AlignCenter);
        // The embedded view lets mouse events through, so presses and hover still belong to the
        // button.
        m_args.icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_args.action)
            m_args.action();
    });
}

QSize MyIconButton::sizeHint() const
{
    return {Scaled::px(Scaled::v(m_args.width)), Scaled::px(Scaled::v(m_args.height))};
}

QColor MyIconButton::currentBackground() const
{
    return m_hovered ? m_args.hoverColor : m_args.nomalColor;
}

QColor MyIconButton::currentGlyphColor() const
{
    // While hovered, iconHoverColor is used, falling back to iconNomalColor; otherwise
    // iconNomalColor; with neither set, a fixed fallback colour is returned.
    std::optional<QColor> c = m_hovered ? (m_args.iconHoverColor ? m_args.iconHoverColor
                                                                 : m_args.iconNomalColor)
                                        : m_args.iconNomalColor;
    return c.value_or(QColor::fromRgba(0xFFF44336));
}

void MyIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentBackground());
    p.drawRoundedRect(QRectF(rect()), m_args.borderRadius, m_args.borderRadius);
    // While pressed, a black overlay with alpha 24 out of 255 is drawn over the background.
    if (isDown()) {
        p.setBrush(QColor(0, 0, 0, 24));
        p.drawRoundedRect(QRectF(rect()), m_args.borderRadius, m_args.borderRadius);
    }
    // An embedded view replaces the glyph, and a glyph code of 0 means no glyph at all.
    if (m_args.icon || !m_args.iconD)
        return;
    QRectF box(rect());
    // The glyph square is the scaled iconSize, capped by the smaller side of the button and
    // centred; for a 40 by 30 button asking for 36, the side is 30.
    if (m_args.iconSize) {
        const double side = std::min({Scaled::v(*m_args.iconSize), box.width(), box.height()});
        box = QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    }
    Glyphs::paint(p, box, m_args.iconD, currentGlyphColor());
}

void MyIconButton::enterEvent(QEnterEvent *e)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void MyIconButton::leaveEvent(QEvent *e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void MyIconButton::keyPressEvent(QKeyEvent *e)
{
    // Return and Enter click at once on the press; Space is left to QAbstractButton, which clicks
    // on release, so it is excluded even though isActivationKey accepts it.
    if (isActivationKey(e) && e->key() != Qt::Key_Space) { // Space is the button's own
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

LabelButton::LabelButton(const Args &args, QWidget *parent)
    : QAbstractButton(parent), m_args(args), m_color(args.normalColor)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(args.text);
    QFont f = font();
    f.setFamily(ControlsEnv::fontFamily());
    // A positive fontSize in Args replaces the default size; the result is kept at least 1 pixel.
    f.setPixelSize(std::max(1, Scaled::px(args.fontSize > 0 ? args.fontSize
                                                            : ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    setFont(f);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_args.action)
            m_args.action();
        // onPosition runs after action, with the button's top-left mapped into its window.
        if (m_args.onPosition)
            m_args.onPosition(mapTo(window(), QPoint(0, 0)));
    });
}

// Width is the text width plus each present glyph and its gap; height is the larger of the text
// height and, when a glyph is present, the glyph size.
QSize LabelButton::sizeHint() const
{
    const QSize t = fontMetrics().size(Qt::TextSingleLine, m_args.text);
    const double g = Scaled::v(m_args.glyphSize);
    double w = t.width();
    if (m_args.leading)
        w += g + Scaled::v(m_args.gap);
    if (m_args.trailing)
        w += m_args.gap + g;
    const double h = std::max<double>(t.height(), (m_args.leading || m_args.trailing) ? g : 0);
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

void LabelButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painting is laid out at the hint size and then scaled by k, the smaller of the two ratios,
    // and centred. For a 68 by 20 hint in a 34 by 20 widget, k is 0.5 and the content is shifted
    // down 5 pixels; k can also exceed 1.
    const QSize hint = sizeHint();
    // Fitted: scaled to the size the parent imposes, proportions kept.
    const double k = std::min(width() / double(std::max(1, hint.width())),
                              height() / double(std::max(1, hint.height())));
    p.translate((width() - hint.width() * k) / 2, (height() - hint.height() * k) / 2);
    p.scale(k, k);
    const double g = Scaled::v(m_args.glyphSize);
    double x = 0;
    if (m_args.leading) {
        Glyphs::paint(p, QRectF(x, (hint.height() - g) / 2, g, g), m_args.leading, m_color);
        x += g + Scaled::v(m_args.gap);
    }
    // The text is measured again so x can advance past it to the trailing glyph.
    const QSize t = fontMetrics().size(Qt::TextSingleLine, m_args.text);
    p.setPen(m_color);
    p.drawText(QRectF(x, 0, t.width(), hint.height()), Qt::AlignVCenter | Qt::AlignLeft,
               m_args.text);
    x += t.width();
    if (m_args.trailing) {
        x += m_args.gap;
        Glyphs::paint(p, QRectF(x, (hint.height() - g) / 2, g, g), m_args.trailing, m_color);
    }
}

void LabelButton::enterEvent(QEnterEvent *e)
{
    m_color = m_args.hoverColor;
    update();
    QAbstractButton::enterEvent(e);
}

void LabelButton::leaveEvent(QEvent *e)
{
    m_color = m_args.normalColor;
    update();
    QAbstractButton::leaveEvent(e);
}

// Focus shows the hover colour; whichever of leave or focus-out happens last resets the colour to
// normal, even if the other state still holds.
void LabelButton::focusInEvent(QFocusEvent *e)
{
    m_color = m_args.hoverColor;
    update();
    QAbstractButton::focusInEvent(e);
}

void LabelButton::focusOutEvent(QFocusEvent *e)
{
    m_color = m_args.normalColor;
    update();
    QAbstractButton::focusOutEvent(e);
}

void LabelButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

HoverLightBase::HoverLightBase(const QColor &hover, const QColor &normal, QWidget *parent)
    : QAbstractButton(parent), m_hover(hover), m_normal(normal), m_cur(normal)
{
    setFocusPolicy(Qt::NoFocus);
    // onTap is read at click time, so it can be set after construction.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap)
            onTap();
    });
}

void HoverLightBase::enterEvent(QEnterEvent *e)
{
    m_cur = m_hover;
    update();
    QAbstractButton::enterEvent(e);
}

void HoverLightBase::leaveEvent(QEvent *e)
{
    m_cur = m_normal;
    update();
    QAbstractButton::leaveEvent(e);
}

void HoverLightBase::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

HoverLightIcon::HoverLightIcon(const QColor &hover, const QColor &normal, char32_t glyph,
                               double size, QWidget *parent)
    : HoverLightBase(hover, normal, parent), m_glyph(glyph), m_size(Scaled::v(size))
{
    // The size is scaled once in the constructor and fixed as a square.
    setFixedSize(sizeHint());
}

QSize HoverLightIcon::sizeHint() const
{
    const int s = Scaled::px(m_size);
    return {s, s};
}

void HoverLightIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Glyphs::paint(p, QRectF(rect()), m_glyph, m_cur);
}

HoverLightImage::HoverLightImage(const QColor &hover, const QColor &normal, const QString &name,
                                 double width, double height, QWidget *parent)
    : HoverLightBase(hover, normal, parent),
      m_image(QImage::fromData(ImageMgr::getFile(name))), m_w(Scaled::v(width)),
      m_h(Scaled::v(height))
{
    setFixedSize(sizeHint());
}

QSize HoverLightImage::sizeHint() const { return {Scaled::px(m_w), Scaled::px(m_h)}; }

void HoverLightImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    const double pad = Scaled::v(2);
    // The image keeps its aspect ratio inside the button minus two scaled units on each side.
    const QRectF box = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
    const QSizeF fit = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    // expandedTo keeps the buffer at least 1 by 1 when the fitted size rounds down to zero.
    QImage tinted(fit.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tp(&tinted);
        tp.setRenderHint(QPainter::SmoothPixmapTransform);
        tp.drawImage(QRectF(QPointF(0, 0), fit), m_image);
        // SourceIn keeps the image's alpha and replaces its colours with the current colour, so
        // the image acts as a mask.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), m_cur);
    }
    QPainter p(this);
    // The tinted image is centred in the padded box.
    p.drawImage(box.center() - QPointF(fit.width() / 2, fit.height() / 2), tinted);
}

HoverLightContainer::HoverLightContainer(const QColor &hover, const QColor &normal, double width,
                                         double height, const QMarginsF &padding, QWidget *row,
                                         QWidget *parent)
    : HoverLightBase(hover, normal, parent)
{
    setFixedSize(Scaled::px(Scaled::v(width)), Scaled::px(Scaled::v(height)));
    auto *lay = new QHBoxLayout(this);
    // The padding is scaled and used as the layout margins around the given row.
    lay->setContentsMargins(
        Scaled::toMargins(Scaled::insets(padding.left(), padding.top(), padding.right(), padding.bottom())));
    if (row)
        lay->addWidget(row);
}

void HoverLightContainer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_cur);
    // The 4 pixel corner radius is not scaled.
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}
