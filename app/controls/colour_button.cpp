/*
 * Holds the palette helpers and a swatch button that opens a popup palette. A tap on the button
 * runs openPalette, which finds the button's box in window coordinates, asks palettePosition where
 * the palette's top-left goes, and pushes a SelectColorRoute onto the Navigator. The route builds
 * a page that holds a grid of Cells. A tap on a cell calls the route's callback, which reaches the
 * button's choose through a QPointer, and then closes the route. choose stores the index, repaints
 * and reports. While the route opens or closes, place sets the page's geometry and opacity from
 * the animation value.
 */
#include "app/controls/colour_button.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/navigator.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>

#include <algorithm>
#include <cmath>

namespace ColourPalette {

const QList<QColor> &colours()
{
    // A function-local static: the lambda runs once, on the first call, and every call returns the
    // same list.
    static const QList<QColor> list = [] {
        QList<QColor> l;
        for (QRgb v : {0xFFEA4654u, 0xFFFE7241u, 0xFFFFB419u, 0xFF47C890u, 0xFF1DBEDCu,
                       0xFF4777F4u, 0xFF9B7EE1u, 0xFFF2F2F2u, 0xFFE73486u, 0xFFC29D94u,
                       0xFFA2A811u, 0xFF0123FFu})
            l << QColor::fromRgba(v);
        return l;
    }();
    return list;
}

int indexOf(const QColor &c)
{
    // QList::indexOf gives -1 for a colour not in the list; it is mapped to 0, so an unknown
    // colour picks the first entry.
    const int i = static_cast<int>(colours().indexOf(c));
    return i < 0 ? 0 : i;
}

QPointF palettePosition(const QRectF &b, QPointF alignment, double paletteWidth,
                        double windowWidth)
{
    const double w = b.width(), h = b.height();
    // Example: a button at left 100, width 56, and a palette 272 wide with alignment x 0 gives 100
    // + 28 - 136 = -8; alignment x 1 would add 28 and give 20.
    double left = b.left() + w / 2 - paletteWidth / 2 + alignment.x() * w / 2;
    // With alignment y 1 the half-heights cancel: a top of 40 and a height of 32 give 40 - 16 + 16
    // = 40, and the returned point is 40 + 32 = 72, the button's bottom.
    const double top = b.top() - h / 2 + alignment.y() * h / 2;
    // std::clamp needs its lower bound at or below its upper bound, so the clamp only runs when
    // the window is wider than the palette; otherwise left stays as computed. The -8 above becomes
    // 0.
    if (windowWidth > paletteWidth)
        left = std::clamp(left, 0.0, windowWidth - paletteWidth);
    return {left, top + h};
}

} // namespace ColourPalette

namespace {

// A palette cell: its colour in a box with corners of 1.71; a tap chooses it.
class Cell : public MyInkWell
{
public:
    Cell(const QColor &c, std::function<void()> tap) : m_colour(c)
    {
        // The tap goes into the ink well's onTap, so the base class decides when it fires.
        onTap = std::move(tap);
        splashColor = QColor(0, 0, 0, 0x20);
        const int side = Scaled::px(Scaled::v(24));
        setFixedSize(side, side);
    }

protected:
    void paintSurface(QPainter &p) override
    {
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(rect()), 1.71, 1.71);
    }

private:
    QColor m_colour;
};

// The palette route: a framed panel hanging at a window position, fading in while it slides
// down from a tenth of its height above.
class SelectColorRoute : public MyPopupRoute
{
public:
    SelectColorRoute(QPointF at, const QList<QColor> &colours,
                     std::function<void(const QColor &, int)> onSelect)
        : m_at(at), m_colours(colours), m_onSelect(std::move(onSelect))
    {
        // Both the fade and the slide in place are driven by this transition.
        transitionDuration = 200;
    }

protected:
    QWidget *buildPage(QWidget *window) override
    {
        auto *page = new PopupPage(window);
        page->setAttribute(Qt::WA_NoSystemBackground);
        // The isClosing check keeps a second outside tap during the closing animation from closing
        // the route again.
        page->onOutsideTap = [this] {
            if (!isClosing() && navigator())
                navigator()->close(this);
        };
        auto *grid = new QWidget;
        auto *lay = new QGridLayout(grid);
        lay->setContentsMargins(Scaled::toMargins(Scaled::all(16)));
        lay->setHorizontalSpacing(Scaled::px(Scaled::v(12)));
        lay->setVerticalSpacing(Scaled::px(Scaled::v(12)));
        // Seven columns: index i sits at row i / 7, column i % 7. Twelve colours give 7 cells on
        // row 0 and 5 on row 1, so index 8 lands at row 1, column 1.
        for (int i = 0; i < m_colours.size(); ++i) {
            const QColor c = m_colours[i];
            lay->addWidget(new Cell(c, [this, c, i] {
                // The selection is reported before the close, so the button has its new index
                // while the palette is still fading out.
                m_onSelect(c, i);
                if (navigator() && !isClosing())
                    navigator()->close(this);
            }), i / 7, i % 7, Qt::AlignLeft | Qt::AlignTop);
        }
        SingleBgArgs a;
        // The same 272×96 design size that place uses to set the panel's geometry.
        a.width = 272;
        a.height = 96;
        a.isBigShadow = false;
        m_panel = BaseControl::singleBg(grid, a);
        m_panel->setParent(page);
        page->content = m_panel;
        // The page is grown by this margin on every side of the panel. That leaves room for the
        // panel's shadow extent plus 2 pixels.
        m_margin = static_cast<int>(std::ceil(PaintUtil::shadowExtent(16))) + 2;
        m_effect = new QGraphicsOpacityEffect(page);
        // Starts fully transparent, so the page does not show at full opacity before the first
        // animation step.
        m_effect->setOpacity(0);
        page->setGraphicsEffect(m_effect);
        m_page = page;
        return page;
    }
    // A relayout in the middle of the transition uses the current animation value, so the slide
    // does not jump.
    void layoutPage(QSize) override { place(animationValue()); }
    void onAnimation(double v) override { place(v); }

private:
    void place(double v)
    {
        if (!m_page || !m_panel)
            return;
        const QSize s(Scaled::px(Scaled::v(272)), Scaled::px(Scaled::v(96)));
        // The offset uses the eased value t, but the opacity below uses the raw v. At v 0 and a
        // height of 96, dy is -9.6; at v 1 it is 0.
        const double t = PaintUtil::fastOutSlowIn().valueForProgress(std::clamp(v, 0.0, 1.0));
        const double dy = -0.1 * s.height() * (1 - t);
        // The margin is subtracted so that the panel, inset by the same margin, has its top-left
        // exactly at m_at.
        m_page->setGeometry(static_cast<int>(std::lround(m_at.x())) - m_margin,
                            static_cast<int>(std::lround(m_at.y() + dy)) - m_margin,
                            s.width() + 2 * m_margin, s.height() + 2 * m_margin);
        m_panel->setGeometry(m_margin, m_margin, s.width(), s.height());
        if (m_effect)
            m_effect->setOpacity(v);
    }

    QPointF m_at;
    QList<QColor> m_colours;
    std::function<void(const QColor &, int)> m_onSelect;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_panel;
    QPointer<QGraphicsOpacityEffect> m_effect;
    int m_margin = 0;
};

} // namespace

// An out-of-range selectIndex falls back to 0. For example, 15 with twelve colours starts at index
// 0.
SelectColorButton::SelectColorButton(const Args &args, QWidget *parent)
    : MyInkWell(nullptr, parent), m_args(args),
      m_tag(args.selectIndex >= 0 && args.selectIndex < args.colors.size() ? args.selectIndex : 0)
{
    setFixedSize(Scaled::px(Scaled::v(args.width)), Scaled::px(Scaled::v(args.height)));
    shapeRadius = 4;
    hoverColor = QColor(0, 0, 0, 0x0A);
    splashColor = QColor(0, 0, 0, 0x14);
    onTap = [this] { openPalette(); };
}

// QList::value gives a default QColor when m_tag is outside the list, such as index 0 of an empty
// list.
QColor SelectColorButton::shownColour() const { return m_args.colors.value(m_tag); }

MyPopupRoute *SelectColorButton::paletteRoute() const { return m_route.data(); }

void SelectColorButton::choose(int index)
{
    // Out-of-range indices are ignored and nothing is reported.
    if (index < 0 || index >= m_args.colors.size())
        return;
    // The repaint happens only on a change, but the callback below fires even when the same index
    // is chosen again.
    if (index != m_tag) {
        m_tag = index;
        update();
    }
    if (m_args.onSelect)
        m_args.onSelect(m_args.colors[index], index);
}

void SelectColorButton::openPalette()
{
    Navigator *nav = Navigator::of(this);
    // Without a Navigator above the button, a tap does nothing.
    if (!nav)
        return;
    const QRectF box(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
    const QPointF at = ColourPalette::palettePosition(box, m_args.alignment, Scaled::v(272),
                                                      window()->width());
    // The route may outlive the button; through the QPointer, a selection after the button is
    // destroyed is dropped.
    QPointer<SelectColorButton> self(this);
    auto *route = new SelectColorRoute(at, m_args.colors, [self](const QColor &, int i) {
        if (self)
            self->choose(i);
    });
    // A QPointer, so paletteRoute returns null once the route object is destroyed.
    m_route = route;
    nav->push(route);
}

void SelectColorButton::paintSurface(QPainter &p)
{
    // The box is inset by a quarter pixel, so the 0.5-wide outline stays within the widget's rect.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(ControlsEnv::skin(ControlsEnv::SkinColor::OutLine), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 4, 4);
    const QSizeF sw(Scaled::v(m_args.swatchWidth), Scaled::v(m_args.swatchHeight));
    // The swatch is centred on the widget's centre, whatever the button's size.
    const QRectF swatch(QRectF(rect()).center() - QPointF(sw.width() / 2, sw.height() / 2), sw);
    p.setPen(Qt::NoPen);
    p.setBrush(shownColour());
    p.drawRoundedRect(swatch, 1, 1);
}
