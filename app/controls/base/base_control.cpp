/*
 * Provides the shared look and framing of the controls: a rounded panel frame, a host that paints
 * the shadows of the frames inside it, a popup page that reports taps outside its content, the
 * application theme built from a skin index, and the no-data placeholder. singleBg builds a
 * PanelFrame from SingleBgArgs, with an optional title row and rule under it. A frame paints only
 * its fill and border. Its shadow appears only when a ShadowHost parent or grandparent paints it.
 * applyTheme installs the style, palette, font and tooltip sheet that getThemeData derives.
 */
#include "app/controls/base/base_control.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/image_mgr.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

using ControlsEnv::SkinColor;

PanelFrame::PanelFrame(QWidget *parent) : QWidget(parent) {}

void PanelFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fill and border only, with a 1 px stroke; the shadow lies outside the frame's rect, so the
    // ShadowHost behind it paints it.
    PaintUtil::drawPanel(p, QRectF(rect()), radius, fill, border, 1);
}

// The host paints before its children, so each shadow lies under its frame. Only direct children
// and grandchildren are looked at, so deeper frames get no shadow.
void ShadowHost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    auto paintFor = [&](QWidget *w) {
        auto *frame = qobject_cast<PanelFrame *>(w);
        // Hidden frames and frames whose shadow colour is fully transparent are skipped.
        if (!frame || !frame->isVisible() || frame->shadowColor.alpha() == 0)
            return;
        // mapTo gives the frame's place in host coordinates, so a grandchild's shadow lands under
        // it even inside an offset parent.
        const QRect r(frame->mapTo(this, QPoint(0, 0)), frame->size());
        PaintUtil::drawShadow(p, QRectF(r), frame->radius, frame->shadowColor, frame->shadowBlur);
    };
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // An invisible child hides its own children's shadows as well.
        if (!w || !w->isVisible())
            continue;
        paintFor(w);
        for (QObject *o2 : w->children())
            if (auto *w2 = qobject_cast<QWidget *>(o2))
                paintFor(w2);
    }
}

void PopupPage::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    // The decision is taken at press time, and with no content every press counts as outside.
    // Accepting the event keeps it from reaching widgets behind the page.
    m_pressedOutside = !content || !content->geometry().contains(e->position().toPoint());
}

void PopupPage::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // A tap fires only when the press landed outside the content. The flag is cleared afterwards,
    // so a later release without a fresh press cannot fire.
    if (m_pressedOutside && onOutsideTap)
        onOutsideTap();
    m_pressedOutside = false;
}

ThemeData BaseControl::getThemeData(int skinIndex)
{
    ThemeData t;
    // Only index 1 counts as dark; every other index gets the light colours.
    t.dark = skinIndex == 1;
    const QColor base = QColor::fromRgba(t.dark ? 0xFF141923 : 0xFFFFFFFF);
    const QColor card = QColor::fromRgba(t.dark ? 0xFF1C2538 : 0xFFFFFFFF);
    const QColor text = ControlsEnv::skin(SkinColor::Font);
    t.cursor = QColor::fromRgba(0xFFFE7241);
    t.selection = QColor::fromRgba(t.dark ? 0xFFFEE3D1 : 0x99FEE3D1);
    QPalette &pal = t.palette;
    pal.setColor(QPalette::Window, base);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, card);
    pal.setColor(QPalette::Button, card);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::PlaceholderText, ControlsEnv::skin(SkinColor::LightFont));
    pal.setColor(QPalette::Highlight, t.selection);
    pal.setColor(QPalette::HighlightedText, text);
    pal.setColor(QPalette::ToolTipBase, ControlsEnv::skin(SkinColor::ToolTipBg));
    pal.setColor(QPalette::ToolTipText, ControlsEnv::skin(SkinColor::ToolTipFont));
    pal.setColor(QPalette::Link, ControlsEnv::skin(SkinColor::LinkFont));
    // The tooltip look is also written as a style sheet, with the colours in #AARRGGBB form and
    // the small font size in scaled pixels.
    const QColor tipBg = ControlsEnv::skin(SkinColor::ToolTipBg);
    const QColor tipFg = ControlsEnv::skin(SkinColor::ToolTipFont);
    t.styleSheet = QStringLiteral("QToolTip { background-color: %1; color: %2; border: none;"
                                  " border-radius: 4px; padding: 2px 6px; font-size: %3px; }")
                       .arg(tipBg.name(QColor::HexArgb), tipFg.name(QColor::HexArgb))
                       .arg(Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Small)));
    return t;
}

namespace {
class CursorStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // The text cursor is drawn 2 px wide; every other metric comes from the wrapped Fusion
        // style.
        if (metric == PM_TextCursorWidth)
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

void BaseControl::applyTheme(QApplication *app, int skinIndex)
{
    if (!app)
        return;
    const ThemeData t = getThemeData(skinIndex);
    // Checked by type, so repeated theme changes wrap Fusion once instead of stacking proxy
    // styles.
    if (!dynamic_cast<CursorStyle *>(app->style()))
        app->setStyle(new CursorStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app->setPalette(t.palette);
    QToolTip::setPalette(t.palette);
    QFont f = app->font();
    f.setFamily(ControlsEnv::fontFamily());
    // Clamped to at least 1 px, because QFont rejects a pixel size below 1.
    f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    app->setFont(f);
    app->setStyleSheet(t.styleSheet);
}

QWidget *BaseControl::toolTip(QWidget *child)
{
    // Tooltips take the application-wide look set by applyTheme; nothing to add per child.
    return child;
}

PanelFrame *BaseControl::singleBg(QWidget *child, const SingleBgArgs &a)
{
    // The frame is created without a parent; the layout or window the caller puts it in becomes
    // its owner.
    auto *frame = new PanelFrame;
    frame->fill = a.color.value_or(ControlsEnv::skin(SkinColor::Panel));
    frame->border = ControlsEnv::skin(SkinColor::MinorBg);
    frame->radius = a.fRadius;
    frame->shadowColor = ControlsEnv::skin(a.isBigShadow ? SkinColor::ShadowB : SkinColor::ShadowS);
    // Big shadows blur 48 and small ones 16, each with its own skin colour.
    frame->shadowBlur = a.isBigShadow ? 48 : 16;
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!a.title.isEmpty()) {
        auto *titleText = new MyLabel(a.title, ControlsEnv::fontSize(ControlsEnv::FontSize::Big),
                                      ControlsEnv::skin(SkinColor::Font), 500);
        titleText->setObjectName(QStringLiteral("singleBgTitle"));
        auto *row = new QWidget;
        auto *rowLay = new QHBoxLayout(row);
        rowLay->setContentsMargins(0, 0, 0, 0);
        rowLay->addWidget(titleText, 1, Qt::AlignLeft | Qt::AlignVCenter);
        if (a.titleWidget)
            rowLay->addWidget(a.titleWidget, 0, Qt::AlignRight | Qt::AlignVCenter);
        MyContainer::Args ca;
        ca.height = 36;
        ca.padding = a.titlePadding;
        // The default paddings leave less room than one line of the title font; a widget
        // layout would cut the glyphs, so give the line what it needs from the paddings,
        // equally from both, and keep the row height and the centring.
        const double scale = Scaled::v(1);
        // The line height is divided by the scale so it compares with the unscaled row height and
        // paddings; a non-positive scale counts as 1.
        const double line = QFontMetricsF(titleText->font()).height() / (scale > 0 ? scale : 1);
        const double room = ca.height.value() - ca.padding.top() - ca.padding.bottom();
        // For example, a height of 36 with paddings of 12 and 12 leaves room 12. A line of 16 cuts
        // 2 from each padding, leaving 10 and 10, so the room becomes 16.
        if (line > room) {
            const double cut = (line - room) / 2;
            // Neither padding goes below zero, so a very tall font can still overflow the row.
            ca.padding.setTop(std::max(0.0, ca.padding.top() - cut));
            ca.padding.setBottom(std::max(0.0, ca.padding.bottom() - cut));
        }
        ca.child = row;
        ca.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        col->addWidget(new MyContainer(ca));
        if (a.bShowTitleLine) {
            auto *rule = new QWidget;
            rule->setFixedHeight(1);
            rule->setAutoFillBackground(true);
            QPalette pal = rule->palette();
            pal.setColor(QPalette::Window, ControlsEnv::skin(SkinColor::Line));
            rule->setPalette(pal);
            col->addWidget(rule);
        }
    } else if (a.titleWidget) {
        // Without a title the title widget has no place in the frame and is scheduled for
        // deletion, so callers must not use it afterwards.
        a.titleWidget->deleteLater();
    }
    // The child gets stretch 1, so it fills the space below the title.
    if (child)
        col->addWidget(child, 1);
    // Width and height are given in design units and converted with Scaled::v, then Scaled::px.
    if (a.width)
        frame->setFixedWidth(Scaled::px(Scaled::v(*a.width)));
    if (a.height)
        frame->setFixedHeight(Scaled::px(Scaled::v(*a.height)));
    return frame;
}

QString NoDataWidget::getNullBg()
{
    // Any non-zero skin index takes the dark image, whereas getThemeData treats only index 1 as
    // dark.
    return ControlsEnv::skinIndex() != 0 ? QStringLiteral("img/addFavDark.png")
                                         : QStringLiteral("img/addFavLight.png");
}

QWidget *NoDataWidget::noDataUI()
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    // The stretches before and after keep the image and the text centred vertically in whatever
    // height the box is given.
    col->addStretch(1);
    auto *img = MyImage::memory(ImageMgr::getFile(getNullBg()), 100);
    col->addWidget(img, 0, Qt::AlignHCenter);
    col->addWidget(new MyLabel(ControlsEnv::text("noData", "No data."),
                               ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                               ControlsEnv::skin(SkinColor::LightFont)),
                   0, Qt::AlignHCenter);
    col->addStretch(1);
    return box;
}
