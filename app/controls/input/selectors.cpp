/*
 * LabelSelectorBtn draws a row of equal-width labels, tracks the label under the pointer and the
 * selected label text, and reports a left release over a label through onSelect with its index;
 * the selection is drawn only in eActiveType mode. RoundCheckBox toggles its value on each click
 * and paints a checked or unchecked glyph, and RoundCheckBoxAText puts such a box beside a text
 * view, taking the focus and clicks itself and forwarding them to the box. IconText lays out text
 * whose first line is indented past an icon, with a line limit and an elided last line. IconStar
 * shows a row of five star images lit according to a count.
 */
#include "app/controls/input/selectors.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/image_mgr.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>

using ControlsEnv::SkinColor;

LabelSelectorBtn::LabelSelectorBtn(QStringList labels, std::optional<QString> initial,
                                   std::function<void(int)> onSelect, double labelHeight,
                                   double gap, SelLabStyle style, RefreshType mode,
                                   QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels)), m_selected(std::move(initial)),
      m_onSelect(std::move(onSelect)), m_height(Scaled::v(labelHeight)), m_gap(Scaled::v(gap)),
      m_style(style), m_mode(mode)
{
    // Mouse tracking delivers move events without a pressed button, which the hover index needs.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(Scaled::px(m_height));
}

QSize LabelSelectorBtn::sizeHint() const
{
    // The hint allows 60 scaled units per label.
    return {static_cast<int>(m_labels.size() * Scaled::v(60)), Scaled::px(m_height)};
}

bool LabelSelectorBtn::isHighlighted(int i) const
{
    if (i < 0 || i >= m_labels.size())
        return false;
    // The selection is matched by label text, so duplicate labels highlight together; outside
    // eActiveType only the hovered label is highlighted.
    const bool sel = m_mode == RefreshType::eActiveType && m_selected && *m_selected == m_labels[i];
    return sel || i == m_hovered;
}

QRect LabelSelectorBtn::labelRect(int i) const
{
    const int n = std::max<int>(1, m_labels.size());
    // With a width of 200, three labels and a gap of 10, each label is 60 wide and starts at 0, 70
    // and 140; n is at least 1 so an empty list does not divide by zero.
    const double w = (width() - m_gap * (n - 1)) / n;
    return QRectF(i * (w + m_gap), 0, w, height()).toRect();
}

int LabelSelectorBtn::indexAt(QPoint p) const
{
    // The first rectangle containing the point wins; points in the gaps return -1.
    for (int i = 0; i < m_labels.size(); ++i)
        if (labelRect(i).contains(p))
            return i;
    return -1;
}

void LabelSelectorBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    p.setFont(f);
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool hi = isHighlighted(i);
        const QRectF r = labelRect(i);
        if (m_style == SelLabStyle::eFillType) {
            p.setPen(Qt::NoPen);
            p.setBrush(ControlsEnv::skin(hi ? SkinColor::Orange : SkinColor::BlackColor2));
            p.drawRoundedRect(r, 4, 4);
        } else {
            p.setBrush(ControlsEnv::skin(SkinColor::Bg));
            p.setPen(QPen(ControlsEnv::skin(hi ? SkinColor::Orange : SkinColor::BlackColor1), 1));
            // The outline rectangle is inset by half a pixel so the 1 pixel pen lies on whole
            // pixels.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        p.setPen(hi ? QColor(Qt::white) : ControlsEnv::skin(SkinColor::Font));
        p.drawText(r, Qt::AlignCenter, m_labels[i]);
    }
}

void LabelSelectorBtn::mouseMoveEvent(QMouseEvent *e)
{
    const int i = indexAt(e->position().toPoint());
    // A repaint happens only when the pointer moves to another label or into a gap.
    if (i != m_hovered) {
        m_hovered = i;
        update();
    }
}

void LabelSelectorBtn::leaveEvent(QEvent *)
{
    m_hovered = -1;
    update();
}

void LabelSelectorBtn::mouseReleaseEvent(QMouseEvent *e)
{
    const int i = indexAt(e->position().toPoint());
    // Only the release position counts, so a press elsewhere released over a label still selects
    // it.
    if (i < 0 || e->button() != Qt::LeftButton)
        return;
    // The text is stored in every mode, though only eActiveType draws it.
    m_selected = m_labels[i];
    if (m_onSelect)
        m_onSelect(i);
    update();
}

RoundCheckBox::RoundCheckBox(bool value, double size, std::optional<QMarginsF> padding,
                             std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent), m_value(value), m_size(Scaled::v(size)),
      m_onChanged(std::move(onChanged))
{
    // Without padding, 5 units on each side are used, scaled like the box size.
    const QMarginsF pad = padding.value_or(QMarginsF(5, 5, 5, 5));
    m_padding = Scaled::insets(pad.left(), pad.top(), pad.right(), pad.bottom());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed size is the glyph size plus the padding.
    setFixedSize(sizeHint());
    // Every click, by mouse, key or click(), goes through flip, which toggles, notifies and
    // repaints.
    connect(this, &QAbstractButton::clicked, this, [this] { flip(); });
}

QSize RoundCheckBox::sizeHint() const
{
    const QMargins m = Scaled::toMargins(m_padding);
    const int s = Scaled::px(m_size);
    return {s + m.left() + m.right(), s + m.top() + m.bottom()};
}

void RoundCheckBox::flip()
{
    m_value = !m_value;
    if (m_onChanged)
        m_onChanged(m_value);
    update();
}

void RoundCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QMargins m = Scaled::toMargins(m_padding);
    const QRectF box = QRectF(rect()).adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    Glyphs::paint(p, box, m_value ? Glyphs::Checked : Glyphs::Unchecked,
                  ControlsEnv::skin(m_value ? SkinColor::Orange : SkinColor::TipFont));
}

void RoundCheckBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

RoundCheckBoxAText::RoundCheckBoxAText(bool value, double size, const QMarginsF &padding,
                                       QWidget *text, std::function<void(bool)> onChanged,
                                       QWidget *parent)
    : QWidget(parent), m_box(new RoundCheckBox(value, size, padding, std::move(onChanged)))
{
    setCursor(Qt::PointingHandCursor);
    // Only the outer widget can take the focus; it handles Space, Return and Enter by clicking the
    // box, so each key press toggles once.
    m_box->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    if (text) {
        // The text lets the mouse through, so a click on it reaches this widget's
        // mouseReleaseEvent.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 0, Qt::AlignVCenter);
    }
}

void RoundCheckBoxAText::mouseReleaseEvent(QMouseEvent *e)
{
    // A release inside the widget clicks the box; presses on the box itself are handled by the box
    // as a button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        m_box->click();
}

void RoundCheckBoxAText::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_box->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

IconText::IconText(const QString &text, char32_t icon, const QColor &color, double fontSize,
                   const QMarginsF &iconPadding, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_icon(icon), m_color(color), m_fontSize(fontSize),
      m_pad(iconPadding), m_maxLines(maxLines)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // heightForWidth lets layouts ask for the height that the wrapped text needs at a given width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    QFont f = font();
    // A fontSize that is not positive means 15.
    f.setPixelSize(std::max(1, Scaled::px(fontSize > 0 ? fontSize : 15)));
    setFont(f);
}

// The icon is one unit larger than the font; the default 16 matches the default font size of 15.
double IconText::iconSize() const { return m_fontSize > 0 ? m_fontSize + 1 : 16; }

QSize IconText::sizeHint() const
{
    // The hint assumes a width of 200 and takes the height from the text layout at that width.
    const int w = 200;
    return {w, heightForWidth(w)};
}

int IconText::heightForWidth(int w) const { return layoutText(w, nullptr); }

// One routine measures (null painter) and paints, so the reported height always matches what is
// drawn. The icon sits at the padding offset, the first line is indented by the icon width plus
// horizontal padding, and at most m_maxLines lines are made.
int IconText::layoutText(int width, QPainter *painter) const
{
    const double icon = iconSize();
    const double iconW = icon + m_pad.left() + m_pad.right();
    const double iconH = icon + m_pad.top() + m_pad.bottom();
    if (painter)
        Glyphs::paint(*painter, QRectF(m_pad.left(), m_pad.top(), icon, icon), m_icon, m_color);
    // Empty text needs only the icon height with its padding.
    if (m_text.isEmpty())
        return static_cast<int>(std::ceil(iconH));
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    QList<QTextLine> made;
    // With m_maxLines 0 or less no lines are made and the height is the icon height.
    while (lines < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const double indent = lines == 0 ? iconW : 0;
        // The width is kept at least 1 when the widget is narrower than the indent.
        line.setLineWidth(std::max(1.0, width - indent));
        line.setPosition(QPointF(indent, y));
        y += line.height();
        made.append(line);
        ++lines;
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(m_color);
        for (int i = 0; i < made.size(); ++i) {
            const QTextLine &line = made[i];
            const bool last = i == made.size() - 1;
            // The last line is cut when text remains after it; all remaining text from that line's
            // start is then elided to the line width, ending in an ellipsis.
            const bool cut = last && line.textStart() + line.textLength() < m_text.size();
            if (cut) {
                const QString rest = m_text.mid(line.textStart());
                const QString shown = painter->fontMetrics().elidedText(
                    rest, Qt::ElideRight, static_cast<int>(line.width()));
                // drawText takes a baseline, so the line's ascent is added to its top.
                painter->drawText(QPointF(line.position().x(), line.position().y() + line.ascent()), shown);
            } else {
                line.draw(painter, QPointF(0, 0));
            }
        }
    }
    return static_cast<int>(std::ceil(std::max(y, iconH)));
}

void IconText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    layoutText(width(), &p);
}

namespace {
// Each star is a fixed 12 scaled units square; the image is rescaled at each paint and, when a
// tint is given, recoloured with SourceIn so only its alpha remains.
class StarView : public QWidget
{
public:
    StarView(const QByteArray &bytes, std::optional<QColor> tint)
        : m_image(QImage::fromData(bytes)), m_tint(tint)
    {
        const int s = Scaled::px(Scaled::v(12));
        setFixedSize(s, s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QImage img = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (m_tint) {
            QPainter tp(&img);
            tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tp.fillRect(img.rect(), *m_tint);
        }
        QPainter p(this);
        p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
    }

private:
    QImage m_image;
    std::optional<QColor> m_tint;
};
} // namespace

IconStar::IconStar(int count, QWidget *leading, const QMarginsF &leadingPadding,
                   QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_count(count), m_lit(std::clamp(count, 0, 5))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (leading) {
        auto *pad = new MyPadding(leadingPadding, leading);
        row->addWidget(pad);
    }
    // Five stars are always shown; the first m_lit use the lit image file and the rest the other
    // one.
    for (int i = 0; i < 5; ++i) {
        const bool lit = i < m_lit;
        auto *star = new StarView(ImageMgr::getFile(lit ? QStringLiteral("img/star02.png")
                                                        : QStringLiteral("img/star01.png")),
                                  starTint(i));
        row->addWidget(star);
    }
    // A fixed spacer separates the stars from the trailing view, and the final stretch keeps the
    // row to the left.
    row->addWidget(new MySizedBox(12, 20));
    if (trailing)
        row->addWidget(trailing);
    row->addStretch(1);
}

// Unlit stars are tinted DisableFont; lit stars are red for a count of 3 or more and untinted
// otherwise. With a count of 2, stars 0 and 1 keep their image colours and stars 2 to 4 are tinted
// DisableFont.
std::optional<QColor> IconStar::starTint(int i) const
{
    if (i >= m_lit)
        return ControlsEnv::skin(SkinColor::DisableFont);
    if (m_count >= 3)
        return ControlsEnv::skin(SkinColor::Red);
    return std::nullopt;
}
