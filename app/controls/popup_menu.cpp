/*
 * Places and builds popup menus inside a window. MenuMath turns an anchor into a menu position
 * kept a screen margin inside the window; the anchor is a button box with an offset, or a pointer
 * with a popup size. It can also centre content below or above an anchor widget.
 * CustomPopupMenuButton builds MenuRow entries from its item builder on a left press or right
 * release and shows them in a PopupMenuHost. CustomPopupMenu shows one built widget on its
 * material button's secondary tap, and a controller can ask it to hide. Both open the host first,
 * then move it again once its real size is known.
 */
#include "app/controls/popup_menu.h"
#include "app/controls/base/paint_util.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/material_button.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <cmath>

namespace MenuMath {

double menuWidth(double widestEntry) { return std::clamp(widestEntry, kMinWidth, kMaxWidth); }

// Gives the distance of the offset button box from each window edge, with left and top measured
// from the origin and right and bottom from the far edges. With no offset, a box ending at x 350
// in a 400-wide window has right 50.
MenuAnchor buttonAnchor(const QRectF &b, QPointF o, QSizeF w)
{
    return {b.left() + o.x(), b.top() + o.y(), w.width() - (b.right() + o.x()),
            w.height() - (b.bottom() + o.y())};
}

// The pointer is the top-left corner, and right and bottom are far-edge coordinates here. With a
// positive popup width, buttonMenuPosition therefore always starts the menu at the pointer's x.
MenuAnchor pointerAnchor(QPointF p, QSizeF popSize)
{
    return {p.x(), p.y(), p.x() + popSize.width(), p.y() + popSize.height()};
}

// When the left distance exceeds the right one, the menu is right-aligned to the anchor's right
// edge, else left-aligned to its left edge; it always starts at the anchor's top. With W 400,
// right 50 and a 120-wide menu, x is 230. Each axis is then pushed back inside the screen margin.
QPointF buttonMenuPosition(const MenuAnchor &a, QSizeF menu, QSizeF window)
{
    const double W = window.width(), H = window.height();
    double x = a.left > a.right ? W - a.right - menu.width() : a.left;
    double y = a.top;
    if (x < kScreenMargin)
        x = kScreenMargin;
    else if (x + menu.width() > W - kScreenMargin)
        x = W - menu.width() - kScreenMargin;
    if (y < kScreenMargin)
        y = kScreenMargin;
    else if (y + menu.height() > H - kScreenMargin)
        y = H - kScreenMargin - menu.height();
    return {x, y};
}

// Centres content on the anchor's middle within the area inside the horizontal margins, sliding it
// against a side it would pass. A 400 window with margin 10 gives a 380 area; an anchor at 330, 40
// wide, centres at 340, so 100-wide content would pass 380 and ends at x 280 + 10 = 290. Content
// goes below the anchor with the vertical gap, or above when it would pass the window's bottom.
QPointF anchoredMenuPosition(const QRectF &anchor, QSizeF content, QSizeF window,
                             double horizontalMargin, double verticalMargin)
{
    const double W = window.width() - 2 * horizontalMargin;
    const double H = window.height();
    const double cw = std::min(content.width(), std::max(0.0, W)), ch = content.height();
    const double a = anchor.left() - horizontalMargin;
    const double cx = a + anchor.width() / 2;
    const double t = anchor.top(), ah = anchor.height(), m = verticalMargin;
    double x;
    if (cx - cw / 2 < 0)
        x = 0;
    else if (cx + cw / 2 > W)
        x = W - cw;
    else
        x = cx - cw / 2;
    double y = t + ah + m + ch > H ? t - m - ch : t + ah + m;
    // A menu taller than the room above as well still starts inside the window.
    y = std::max(0.0, y);
    return {x + horizontalMargin, y};
}

} // namespace MenuMath

namespace {

// One row of a button menu: the entry's content in its padding, the minor background under
// the pointer; a click closes the menu and reports the value.
class MenuRow : public QWidget
{
public:
    MenuRow(const CustomPopupMenuItem &item, std::function<void()> chosen)
        : m_chosen(std::move(chosen))
    {
        // Hover and mouse tracking make enter and leave arrive, so the highlight repaints.
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        auto *lay = new QHBoxLayout(this);
        // Without its own padding, a row has 16 pixels on the left and right.
        const QMarginsF pad = item.padding.value_or(QMarginsF(16, 0, 16, 0));
        lay->setContentsMargins(pad.toMargins());
        QWidget *content = item.child;
        if (!content) {
            auto *label = new QLabel(item.text);
            label->setTextFormat(Qt::PlainText);
            QFont f(ControlsEnv::fontFamily());
            f.setPixelSize(static_cast<int>(
                std::lround(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
            label->setFont(f);
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, ControlsEnv::skin(ControlsEnv::SkinColor::Font));
            label->setPalette(pal);
            content = label;
        }
        // Clicks go through the content to the row, so a custom child cannot swallow the choice.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        lay->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Rounding up keeps a fractional item height from being cut short.
        setMinimumHeight(static_cast<int>(std::ceil(item.height)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Only the hovered row paints a background; the others show the host's panel through.
        if (!underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), ControlsEnv::skin(ControlsEnv::SkinColor::MinorBg));
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A release that ends outside the row chooses nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_chosen();
    }

private:
    std::function<void()> m_chosen;
};

} // namespace

// Translucent, frameless and without a platform shadow, so only the rounded panel painted in
// paintEvent shows. It is deleted on close, so each showing builds a new host.
PopupMenuHost::PopupMenuHost(const QColor &color, double radius, QWidget *parent)
    : QMenu(parent), m_color(color), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setStyleSheet(QStringLiteral("QMenu{background:transparent;border:none;padding:0;margin:0}"));
}

void PopupMenuHost::addRow(QWidget *row)
{
    // The action takes the row over as its default widget.
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(row);
    addAction(action);
}

// Returns the first widget row, or null before any row is added.
QWidget *PopupMenuHost::body() const
{
    for (QAction *a : actions())
        if (auto *wa = qobject_cast<QWidgetAction *>(a))
            return wa->defaultWidget();
    return nullptr;
}

// windowPos is in the coordinates of the anchor's top-level window.
void PopupMenuHost::openAt(QWidget *anchorWidget, QPointF windowPos)
{
    QWidget *win = anchorWidget->window();
    popup(win->mapToGlobal(windowPos.toPoint()));
    // The platform may nudge a popup to its screen; the window rule is ours.
    move(win->mapToGlobal(windowPos.toPoint()));
}

void PopupMenuHost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintUtil::drawPanel(p, QRectF(rect()), m_radius, m_color, Qt::transparent, 0);
}

CustomPopupMenuButton::CustomPopupMenuButton(QWidget *child, const Args &args, QWidget *parent)
    : QWidget(parent), m_args(args)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (child) {
        lay->addWidget(child);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Only a button whose menu opens on a left press shows the hand cursor.
    if (!args.isSecondaryTap)
        setCursor(Qt::PointingHandCursor);
}

CustomPopupMenuButton::~CustomPopupMenuButton()
{
    if (m_menu)
        delete m_menu.data();
}

// A right press only arms the secondary tap, which fires on release. A left press runs customTap
// and, unless the menu belongs to the secondary tap, opens it at the pointer.
void CustomPopupMenuButton::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() == Qt::RightButton) {
        m_secondaryDown = true;
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (m_args.customTap)
        m_args.customTap();
    if (!m_args.isSecondaryTap && m_args.isShowMenu)
        showButtonMenu(mapTo(window(), e->position().toPoint()));
}

// A non-left double click is handled as a press, so a right double click still arms the secondary
// tap. A left one runs the tap callbacks but does not open the menu again.
void CustomPopupMenuButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    e->accept();
    // The second press of a double click is a press as well.
    if (m_args.customTap)
        m_args.customTap();
    if (m_args.customDoubleTap)
        m_args.customDoubleTap();
}

// Only a right release that follows a right press and ends inside the button counts.
void CustomPopupMenuButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() != Qt::RightButton || !m_secondaryDown)
        return;
    m_secondaryDown = false;
    if (!rect().contains(e->position().toPoint()))
        return;
    if (m_args.customSecondaryTap)
        m_args.customSecondaryTap();
    if (m_args.isSecondaryTap && m_args.isShowMenu)
        showButtonMenu(mapTo(window(), e->position().toPoint()));
}

// pointer is in window coordinates. Without a builder, or with no items, nothing opens and a menu
// already open stays.
void CustomPopupMenuButton::showButtonMenu(std::optional<QPointF> pointer)
{
    if (!m_args.itemBuilder)
        return;
    const QList<CustomPopupMenuItem> items = m_args.itemBuilder();
    if (items.isEmpty())
        return;
    if (m_menu)
        m_menu->close();
    auto *menu = new PopupMenuHost(m_args.color, m_args.radius, this);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(0);
    // The guard keeps a choice from reaching a button that has been destroyed.
    QPointer<CustomPopupMenuButton> self(this);
    const QSizeF win = window()->size();
    double widest = 0;
    for (const CustomPopupMenuItem &item : items) {
        const QVariant value = item.value;
        auto *row = new MenuRow(item, [self, menu, value] {
            // The route closes first, then the owner hears of the choice.
            menu->close();
            // An entry without a valid value only closes the menu.
            if (self && value.isValid() && self->m_args.onSelected)
                self->m_args.onSelected(value);
        });
        widest = std::max(widest, double(row->sizeHint().width()));
        col->addWidget(row);
    }
    // The width is the widest row within the menu limits, then no wider than the window less both
    // screen margins. The height is at most the window's less 16.
    const double maxW = std::max(0.0, win.width() - 2 * MenuMath::kScreenMargin);
    body->setFixedWidth(static_cast<int>(std::min(MenuMath::menuWidth(widest), maxW)));
    body->setMaximumHeight(static_cast<int>(std::max(0.0, win.height() - 16)));
    menu->addRow(body);
    menu->adjustSize();
    // The button's box in window coordinates.
    const QRectF box(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
    // A pointer anchor needs both a popup size and a pointer; otherwise the button box is used.
    const MenuAnchor anchor = m_args.dPopSize && pointer
                                  ? MenuMath::pointerAnchor(*pointer, *m_args.dPopSize)
                                  : MenuMath::buttonAnchor(box, m_args.offset, win);
    // Placed first by the size hint, since the real size is known only once the menu is shown.
    m_lastPos = MenuMath::buttonMenuPosition(anchor, menu->sizeHint(), win);
    m_menu = menu;
    menu->openAt(this, m_lastPos);
    // Placed again at the size the menu really took.
    m_lastPos = MenuMath::buttonMenuPosition(anchor, menu->size(), win);
    menu->move(window()->mapToGlobal(m_lastPos.toPoint()));
}

// Clears the flag and asks the menu to close; it deletes nothing itself.
void CustomPopupMenuController::hideMenu()
{
    m_showing = false;
    emit hideRequested();
}

CustomPopupMenu::CustomPopupMenu(QWidget *child, const Args &args, QWidget *parent)
    : QWidget(parent), m_args(args)
{
    // A controller passed in is shared as given; otherwise this widget owns its own.
    m_controller = args.controller ? args.controller : new CustomPopupMenuController(this);
    connect(m_controller, &CustomPopupMenuController::hideRequested, this,
            &CustomPopupMenu::hideMenu);
    // A flat button with no padding, size minimum or elevation, so only the child shows. Its
    // secondary tap opens the menu and its tap runs onTap.
    MyMaterialButton::Args b;
    b.padding = QMarginsF();
    b.minWidth = 0;
    b.height = 0;
    b.hoverElevation = 0;
    b.highlightElevation = 0;
    b.onSecondaryTap = [this] { showMenu(); };
    auto tap = args.onTap;
    m_button = new MyMaterialButton(child, [tap] {
        if (tap)
            tap();
    }, b, this);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_button);
}

CustomPopupMenu::~CustomPopupMenu()
{
    if (m_menu)
        delete m_menu.data();
}

// Any open menu closes before the builder runs, so null content leaves nothing open.
void CustomPopupMenu::showMenu()
{
    if (!m_args.menuBuilder)
        return;
    hideMenu();
    QWidget *content = m_args.menuBuilder();
    if (!content)
        return;
    auto *menu = new PopupMenuHost(m_args.color, m_args.radius, this);
    const QSizeF win = window()->size();
    // Content may be no wider than the window less both horizontal margins, the room that
    // anchoredMenuPosition centres it in.
    content->setMaximumWidth(
        static_cast<int>(std::max(0.0, win.width() - 2 * m_args.horizontalMargin)));
    menu->addRow(content);
    menu->adjustSize();
    const QRectF anchor(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
    m_lastPos = MenuMath::anchoredMenuPosition(anchor, menu->sizeHint(), win,
                                               m_args.horizontalMargin);
    m_menu = menu;
    // Set here; the controller's hideMenu clears it.
    m_controller->m_showing = true;
    menu->openAt(this, m_lastPos);
    // Placed again at the size the menu really took.
    m_lastPos = MenuMath::anchoredMenuPosition(anchor, menu->size(), win, m_args.horizontalMargin);
    menu->move(window()->mapToGlobal(m_lastPos.toPoint()));
}

// The host deletes itself on close, so this also frees it.
void CustomPopupMenu::hideMenu()
{
    if (m_menu)
        m_menu->close();
}
