/*
 * Builds the compact selector on QComboBox: the box is painted by hand, and the popup is a bare
 * QListView whose rows a RowDelegate paints. The owner's Args drive everything: rebuild stores
 * them, updates the shown text and refills the items only when they differ. A user's choice goes
 * out through onSelected, and the box shows m_text rather than the combo's current item. When
 * opened, the list's container is moved to the rectangle from DropDownMath::popupRect and grows
 * from its middle.
 */
#include "app/controls/drop_down_menu.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/scaled.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace DropDownMath {

// Example: a box at y 100, 34 high, with a 96-high list in a 200-high window. Below, the list
// would run from 135 to 231, past 200; the room above is 99 against 65 below, so the list goes at
// y 3. When the room is equal, it stays below.
QRectF popupRect(const QRectF &box, double popHeight, QSizeF window)
{
    QRectF below(box.left(), box.bottom() + 1, box.width(), popHeight);
    if (below.bottom() <= window.height())
        return below;
    const double roomAbove = box.top() - 1;
    const double roomBelow = window.height() - (box.bottom() + 1);
    if (roomAbove <= roomBelow)
        return below;
    return QRectF(box.left(), box.top() - 1 - popHeight, box.width(), popHeight);
}

// Tries whole sizes from floor(start) downward, one pixel at a time, and returns the first that
// fits. When no size above the minimum fits, the loop stops at the minimum and returns it without
// measuring; a start below the minimum also gives the minimum. Example: start 14.6 with minimum 12
// tries 14 and 13, then gives 12.
double fittedFontSize(const QString &text, const QString &family, double start, double minimum,
                      double width)
{
    double size = std::floor(start);
    for (; size > minimum; size -= 1) {
        QFont f(family);
        f.setPixelSize(static_cast<int>(size));
        if (QFontMetricsF(f).horizontalAdvance(text) <= width)
            return size;
    }
    return std::max(size, minimum);
}

} // namespace DropDownMath

namespace {

QFont fontOf(double px)
{
    QFont f(ControlsEnv::fontFamily());
    // Rounds to whole pixels and never goes below 1, since QFont does not accept a pixel size
    // below 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    return f;
}

// A list row: 32 high (scaled), text centred and shrunk to fit, minor background under the
// pointer.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows take the list's width; only their height is theirs.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(1, Scaled::px(Scaled::v(32)));
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // Hover and selection share one fill; hover is reported only because the list tracks the
        // mouse.
        if (o.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            p->fillRect(o.rect, ControlsEnv::skin(ControlsEnv::SkinColor::MinorBg));
        const QString text = i.data().toString();
        // Shrinks from the default size down to 12 to fit the row's width, then centres the text.
        const double px = DropDownMath::fittedFontSize(
            text, ControlsEnv::fontFamily(),
            ControlsEnv::fontSize(ControlsEnv::FontSize::Default), 12, o.rect.width());
        p->setFont(fontOf(px));
        p->setPen(ControlsEnv::skin(ControlsEnv::SkinColor::Font));
        p->drawText(o.rect, Qt::AlignCenter, text);
    }
};

} // namespace

KSDropDownMenu::KSDropDownMenu(const Args &args, QWidget *parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
    auto *list = new QListView;
    // Mouse tracking lets the list report hover without a pressed button, so the row delegate can
    // paint it.
    list->setMouseTracking(true);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    setView(list);
    setItemDelegate(new RowDelegate(this));
    // The platform's combo popup adds frames and arrows; this list is bare.
    setStyleSheet(QStringLiteral("QComboBox{combobox-popup:0}"));
    // activated fires only on a user's choice, not on changes made in code, so the owner hears
    // each pick once.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (m_args.onSelected)
            m_args.onSelected(i);
    });
    // 32 units of box plus the 1-unit margin that paintEvent leaves on each side.
    setFixedHeight(Scaled::px(Scaled::v(32 + 2)));
    rebuild(args);
}

void KSDropDownMenu::rebuild(const Args &args)
{
    // The comparison must come before m_args is overwritten; the count check also refills when the
    // combo's rows are out of step with the stored items.
    const bool itemsChanged = args.items != m_args.items || count() != args.items.size();
    m_args = args;
    // An out-of-range index, including the default -1, leaves m_text as it was, so a new menu
    // shows ---.
    if (args.selectIndex >= 0 && args.selectIndex < args.items.size())
        m_text = args.items[args.selectIndex];
    // Without fCircular the radius keeps its previous value.
    if (args.fCircular)
        m_radius = *args.fCircular;
    if (itemsChanged)
        applyItems();
    setCursor(args.bTouch ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void KSDropDownMenu::applyItems()
{
    // clear and addItems change the current index; blocking keeps those changes from reaching
    // listeners.
    QSignalBlocker block(this);
    clear();
    addItems(m_args.items);
}

QSize KSDropDownMenu::sizeHint() const
{
    return QSize(Scaled::px(Scaled::v(120)), Scaled::px(Scaled::v(34)));
}

// Width 0 lets layouts squeeze the box, while the height stays fixed.
QSize KSDropDownMenu::minimumSizeHint() const { return QSize(0, height()); }

void KSDropDownMenu::mousePressEvent(QMouseEvent *e)
{
    // Without bTouch the press is ignored, so it passes to the parent and the menu cannot open.
    if (!m_args.bTouch) {
        e->ignore();
        return;
    }
    if (e->button() == Qt::LeftButton)
        showPopup();
    e->accept();
}

// Keys and the wheel are ignored so they cannot change the combo's current item without the owner.
void KSDropDownMenu::keyPressEvent(QKeyEvent *e) { e->ignore(); }

void KSDropDownMenu::wheelEvent(QWheelEvent *e) { e->ignore(); }

void KSDropDownMenu::showPopup()
{
    if (!m_args.bTouch || !window())
        return;
    QWidget *win = window();
    // The box's rectangle in window coordinates, which popupRect compares with the window's size.
    const QRectF box(mapTo(win, QPoint(0, 0)), QSizeF(size()));
    m_popupRect = DropDownMath::popupRect(box, Scaled::v(m_args.popHeight), win->size());
    QPalette pal = view()->palette();
    // The list's background is tBgColor when given, else the skin's panel colour.
    pal.setColor(QPalette::Base,
                 m_args.tBgColor.value_or(ControlsEnv::skin(ControlsEnv::SkinColor::Panel)));
    view()->setPalette(pal);
    QComboBox::showPopup();
    // Once the combo has shown the list, its container is the list's own top-level window;
    // geometry there is global, so the window-relative rectangle is mapped through the window.
    if (QWidget *container = view()->window(); container && container != win) {
        const QRect r(win->mapToGlobal(m_popupRect.toAlignedRect().topLeft()),
                      m_popupRect.toAlignedRect().size());
        container->setGeometry(r);
        // The list grows from its middle to its full height in as many milliseconds as its
        // design height has pixels.
        const int ms = static_cast<int>(m_args.popHeight);
        // Example: three items give popHeight 96 and a 96 ms animation.
        if (ms > 0) {
            auto *grow = new QVariantAnimation(container);
            grow->setDuration(ms);
            grow->setStartValue(0.0);
            grow->setEndValue(1.0);
            QPointer<QWidget> guard(container);
            // Each step sets a height of at least 1, centred on the final rectangle's middle. The
            // QPointer skips steps once the container is gone, and the animation, being the
            // container's child, is destroyed with it.
            connect(grow, &QVariantAnimation::valueChanged, container, [guard, r](const QVariant &v) {
                if (!guard)
                    return;
                const int h = std::max(1, static_cast<int>(std::lround(r.height() * v.toDouble())));
                guard->setGeometry(r.x(), r.center().y() - h / 2, r.width(), h);
            });
            // The last frame may round short, so the exact rectangle is set at the end.
            connect(grow, &QVariantAnimation::finished, container, [guard, r] {
                if (guard)
                    guard->setGeometry(r);
            });
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
}

void KSDropDownMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double m = Scaled::v(1);
    // Insets by 1 unit and draws the 0.5 border 0.25 further in, so the line lies inside the box.
    const QRectF box = QRectF(rect()).adjusted(m, m, -m, -m);
    p.setBrush(m_args.boxColor);
    QPen pen(m_args.borderColor, 0.5);
    p.setPen(pen);
    p.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), m_radius, m_radius);
    const double gap = Scaled::v(8);
    // Leaves room for the arrow only when the menu can open; the text rect keeps an 8-unit gap on
    // both sides and clears the arrow.
    const double arrow = m_args.bTouch ? 20 * ControlsEnv::scale() : 0;
    const QRectF textRect(box.left() + gap, box.top(), box.width() - 2 * gap - arrow,
                          box.height());
    const double px = DropDownMath::fittedFontSize(
        m_text, ControlsEnv::fontFamily(), ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
        12, textRect.width());
    p.setFont(fontOf(px));
    p.setPen(ControlsEnv::skin(ControlsEnv::SkinColor::Font));
    // Even at size 12 the text may not fit, so it is also elided at the right.
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(m_text, Qt::ElideRight, textRect.width()));
    if (m_args.bTouch)
        Glyphs::paint(p,
                      QRectF(box.right() - gap - arrow, box.center().y() - arrow / 2, arrow, arrow),
                      Glyphs::TriangleDown, ControlsEnv::skin(ControlsEnv::SkinColor::LightFont));
}
