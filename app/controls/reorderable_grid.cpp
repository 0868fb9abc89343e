/*
 * Lays out caller-supplied widgets in a fixed-column grid inside a scroll area and lets the user
 * reorder them by pressing and holding. Mouse events from each child and its descendants arrive
 * through eventFilter. A left press arms a 40 ms hold timer, and the timer starts the drag: the
 * child is hidden and a proxy is shown on the overlay. Moves then update the proxy, the drop index
 * and the other items' gap offsets, and auto-scroll repeats on a timer near the viewport edges. A
 * release reports from and to through onReorder, and reset restores every item. GridMath holds the
 * geometry shared by layout and drag.
 */
#include "app/controls/reorderable_grid.h"

#include "app/controls/base/overlay.h"
#include "app/controls/base/paint_util.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace GridMath {

QSizeF cellSize(int columns, double width, double aspectRatio)
{
    // A column count below 1 is treated as 1, and a non-positive aspect ratio gives cells of zero
    // height.
    columns = std::max(1, columns);
    const double cw = (width - (columns - 1) * kSpacing) / columns;
    return {cw, aspectRatio > 0 ? cw / aspectRatio : 0};
}

// Cells are filled row by row: index i sits in column i % columns and row i / columns. For
// example, with 3 columns, i = 4 lands in column 1, row 1. An out-of-range i is clamped to the
// nearest cell, and an empty grid gives the origin.
QPointF cellPos(int i, int count, int columns, double width, double aspectRatio)
{
    if (count <= 0)
        return {};
    columns = std::max(1, columns);
    i = std::clamp(i, 0, count - 1);
    const QSizeF cell = cellSize(columns, width, aspectRatio);
    return {(i % columns) * (cell.width() + kSpacing), (i / columns) * (cell.height() + kSpacing)};
}

// Items between the drag and drop indices shift one cell toward the dragged item's origin.
// Dragging 1 to 4 moves items 2 to 4 back one cell, and dragging 4 to 1 moves items 1 to 3
// forward. The dragged item itself is in the range but hidden.
QPointF offsetInDrag(int i, int dragIndex, int dropIndex, int count, int columns, double width,
                     double aspectRatio)
{
    if (dragIndex == dropIndex)
        return {};
    const int lo = std::min(dragIndex, dropIndex), hi = std::max(dragIndex, dropIndex);
    if (i < lo || i > hi)
        return {};
    const int to = dragIndex < dropIndex ? i - 1 : i + 1;
    return cellPos(to, count, columns, width, aspectRatio)
           - cellPos(i, count, columns, width, aspectRatio);
}

// Comparisons are strict, so a centre on a border or in a gap keeps the current index and the
// target does not flicker.
int dropIndexFor(QPointF c, const QList<QRectF> &cells, int current)
{
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF &r = cells[i];
        if (c.x() > r.left() && c.x() < r.right() && c.y() > r.top() && c.y() < r.bottom())
            return i;
    }
    return current;
}

// dt and db are the proxy's top and bottom in window coordinates. Each step is the overshoot,
// capped at 5: 3 past the bottom gives +3, and 10 past gives +5. A step under 1 pixel returns
// nothing, which ends the timer chain.
std::optional<double> autoScroll(double dt, double db, double top, double bottom, double pos,
                                 double minPos, double maxPos)
{
    double next;
    if (db > bottom && pos < maxPos)
        next = std::min(maxPos, pos + std::min(db - bottom, 5.0));
    else if (dt < top && pos > minPos)
        next = std::max(minPos, pos - std::min(top - dt, 5.0));
    else
        return std::nullopt;
    if (std::abs(next - pos) < 1)
        return std::nullopt;
    return next;
}

} // namespace GridMath

// One cell's occupant: the caller's child, drawn moved by its gap offset; empty while it is
// the item being dragged.
class GridItem : public QObject
{
public:
    // Each item eases its gap offset from start to target over 250 ms and moves its widget on
    // every frame.
    GridItem(QWidget *child, QObject *parent) : QObject(parent), widget(child)
    {
        anim = new QVariantAnimation(this);
        anim->setDuration(250);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(PaintUtil::easeInOut());
        connect(anim, &QVariantAnimation::valueChanged, this, [this] { place(); });
        connect(anim, &QVariantAnimation::finished, this, [this] {
            startOffset = targetOffset;
            place();
        });
    }
    // While running, the offset interpolates between start and target; otherwise it is the target.
    QPointF offset() const
    {
        if (anim->state() != QAbstractAnimation::Running)
            return targetOffset;
        const double t = anim->currentValue().toDouble();
        return startOffset + (targetOffset - startOffset) * t;
    }
    void updateForGap(QPointF target)
    {
        if (target == targetOffset)
            return;
        // A target changed mid-flight starts from the current interpolated offset, so the widget
        // does not jump.
        startOffset = offset();
        targetOffset = target;
        anim->stop();
        anim->start();
    }
    void still()
    {
        anim->stop();
        // Snaps back to the bare cell with no animation.
        startOffset = targetOffset = QPointF();
        place();
    }
    void place()
    {
        widget->setGeometry(QRectF(cell.topLeft() + offset(), cell.size()).toRect());
    }

    QWidget *widget;
    QRectF cell;
    QPointF startOffset, targetOffset;
    QVariantAnimation *anim;
};

ReorderableGridView::ReorderableGridView(const Args &args, QWidget *parent)
    : QScrollArea(parent), m_args(args)
{
    // The horizontal scroll bar is off and the content is not resized by the area, because
    // relayout sizes it to the viewport's width.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_content = new QWidget;
    // Presses land on the deepest widget under the pointer, so the filter is installed on each
    // child and on every descendant present now.
    for (QWidget *child : args.children) {
        child->setParent(m_content);
        auto *item = new GridItem(child, this);
        m_items << item;
        child->installEventFilter(this);
        for (QWidget *inner : child->findChildren<QWidget *>())
            inner->installEventFilter(this);
    }
    setWidget(m_content);
    // The grid shows whatever lies behind it; the scroll area turns the fills on.
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The single-shot hold timer turns a held press into a drag.
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    connect(m_hold, &QTimer::timeout, this, &ReorderableGridView::startDrag);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setSingleShot(true);
    connect(m_scrollTimer, &QTimer::timeout, this, &ReorderableGridView::scrollIfNeeded);
}

ReorderableGridView::~ReorderableGridView()
{
    // The proxy can live in the overlay rather than among this view's children, so it is deleted
    // explicitly.
    if (m_proxy)
        delete m_proxy.data();
}

double ReorderableGridView::gridWidth() const { return viewport()->width(); }

QSize ReorderableGridView::sizeHint() const
{
    const int n = count();
    const int cols = std::max(1, m_args.columnCount);
    // Assumes a width of 300 and rows = ceil(n / cols). For example, 5 items in 2 columns make 3
    // rows.
    const double w = 300;
    const QSizeF cell = GridMath::cellSize(cols, w, m_args.itemAspectRatio);
    const int rows = (n + cols - 1) / cols;
    return QSize(static_cast<int>(w), static_cast<int>(std::ceil(
                                          rows * cell.height() + std::max(0, rows - 1) * 12)));
}

void ReorderableGridView::relayout()
{
    // Sets each item's cell rectangle and places its widget, then sizes the content to hold every
    // row.
    const double w = gridWidth();
    const int n = count();
    const int cols = std::max(1, m_args.columnCount);
    const QSizeF cell = GridMath::cellSize(cols, w, m_args.itemAspectRatio);
    for (int i = 0; i < n; ++i) {
        m_items[i]->cell = QRectF(GridMath::cellPos(i, n, cols, w, m_args.itemAspectRatio), cell);
        m_items[i]->place();
    }
    const int rows = (n + cols - 1) / cols;
    m_content->resize(static_cast<int>(w), static_cast<int>(std::ceil(
                                               rows * cell.height() + std::max(0, rows - 1) * 12)));
}

void ReorderableGridView::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    relayout();
}

QPointF ReorderableGridView::itemOffset(int i) const
{
    return i >= 0 && i < count() ? m_items[i]->offset() : QPointF();
}

QWidget *ReorderableGridView::item(int i) const
{
    return i >= 0 && i < count() ? m_items[i]->widget : nullptr;
}

int ReorderableGridView::indexOfWatched(QObject *o) const
{
    for (int i = 0; i < count(); ++i) {
        QWidget *w = m_items[i]->widget;
        // Matches the child itself or any widget inside it; other objects give -1.
        if (o == w || (o->isWidgetType() && w->isAncestorOf(static_cast<QWidget *>(o))))
            return i;
    }
    return -1;
}

bool ReorderableGridView::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return QScrollArea::eventFilter(watched, event);
    auto *me = static_cast<QMouseEvent *>(event);
    auto *w = static_cast<QWidget *>(watched);
    // Window coordinates let positions from different children, the proxy and the viewport be
    // compared directly.
    const QPoint windowPos = w->mapTo(window(), me->position().toPoint());
    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        const int index = indexOfWatched(watched);
        if (index >= 0)
            press(index, windowPos);
        // A press is never consumed, so children still get their own clicks.
        return false;
    }
    if (type == QEvent::MouseMove) {
        // During a drag, moves are consumed so children do not react to them.
        if (m_proxy) {
            moveDrag(windowPos);
            return true;
        }
        // Moving past the slop before the hold has passed gives the press to the others.
        if (m_pending && (windowPos - m_pressPos).manhattanLength()
                             > QApplication::startDragDistance())
            m_hold->stop();
        return false;
    }
    if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
        // A release stops the hold timer, so a short tap never starts a drag.
        m_hold->stop();
        if (m_proxy) {
            moveDrag(windowPos);
            endDrag();
            return true;
        }
    }
    return false;
}

void ReorderableGridView::press(int index, QPoint windowPos)
{
    // A press during a pending or running drag abandons it, without a report.
    if (m_dragIndex)
        reset();
    m_dragIndex = index;
    m_pending = true;
    m_pressPos = windowPos;
    // The drag starts if the button is held 40 ms without moving past the slop.
    m_hold->start(40);
}

void ReorderableGridView::startDrag()
{
    // Does nothing if reset or movement already cancelled the pending press.
    if (!m_dragIndex || !m_pending)
        return;
    m_pending = false;
    GridItem *it = m_items[*m_dragIndex];
    QWidget *child = it->widget;
    m_dropIndex = m_dragIndex;
    m_dragPos = m_pressPos;
    // m_grab is the pointer's offset within the child, so the proxy keeps the same spot under the
    // pointer.
    m_grab = QPointF(m_pressPos - child->mapTo(window(), QPoint(0, 0)));
    QWidget *proxy = m_args.proxyBuilder ? m_args.proxyBuilder(*m_dragIndex, child) : nullptr;
    // If no builder is given, or it returns null, a plain widget of the child's size is dragged.
    if (!proxy)
        proxy = new QWidget;
    // The proxy never takes the pointer from the grid.
    proxy->setAttribute(Qt::WA_TransparentForMouseEvents);
    proxy->resize(child->size());
    if (Overlay *o = Overlay::of(this))
        o->insert(proxy, false);
    proxy->move((m_dragPos - m_grab).toPoint());
    proxy->show();
    m_proxy = proxy;
    child->hide(); // the cell stays empty while its item is dragged
    updateDropTarget();
    scrollIfNeeded();
}

void ReorderableGridView::moveDrag(QPoint windowPos)
{
    m_dragPos = windowPos;
    if (m_proxy)
        m_proxy->move((m_dragPos - m_grab).toPoint());
    updateDropTarget();
    scrollIfNeeded();
}

void ReorderableGridView::updateDropTarget()
{
    if (!m_proxy || !m_dragIndex || !m_dropIndex)
        return;
    // Uses the proxy's centre, compared against the cells' unshifted layout rectangles mapped into
    // window coordinates.
    const QPointF centre = m_dragPos - m_grab + QPointF(m_proxy->width(), m_proxy->height()) / 2;
    QList<QRectF> cells;
    const QPointF origin = m_content->mapTo(window(), QPoint(0, 0));
    for (GridItem *it : m_items)
        cells << it->cell.translated(origin);
    const int next = GridMath::dropIndexFor(centre, cells, *m_dropIndex);
    if (next == *m_dropIndex)
        return;
    m_dropIndex = next;
    const int n = count();
    // Every item's offset is recomputed from the drag and new drop index, so items leaving the
    // range glide back to their cells.
    for (int i = 0; i < n; ++i)
        m_items[i]->updateForGap(GridMath::offsetInDrag(i, *m_dragIndex, next, n,
                                                        m_args.columnCount, gridWidth(),
                                                        m_args.itemAspectRatio));
}

void ReorderableGridView::scrollIfNeeded()
{
    // Returns while a step is pending, so moves between ticks do not speed up scrolling.
    if (!m_proxy || m_scrollTimer->isActive())
        return;
    const double top = viewport()->mapTo(window(), QPoint(0, 0)).y();
    const double bottom = top + viewport()->height();
    const double dt = m_dragPos.y() - m_grab.y();
    const double db = dt + m_proxy->height();
    QScrollBar *bar = verticalScrollBar();
    const auto next = GridMath::autoScroll(dt, db, top, bottom, bar->value(), bar->minimum(),
                                           bar->maximum());
    if (!next)
        return;
    bar->setValue(static_cast<int>(std::lround(*next)));
    // Scrolling moves the cells under a still proxy, so the drop target is rechecked.
    updateDropTarget();
    // The next step follows after 14 ms, even while the pointer rests.
    m_scrollTimer->start(14);
}

void ReorderableGridView::endDrag()
{
    const int from = *m_dragIndex;
    // The move is reported even when from equals to.
    const int to = m_dropIndex.value_or(from);
    // onReorder may destroy this view, so reset runs only if it still exists.
    QPointer<ReorderableGridView> self(this);
    if (m_args.onReorder)
        m_args.onReorder(from, to);
    if (self)
        reset();
}

void ReorderableGridView::reset()
{
    m_hold->stop();
    m_scrollTimer->stop();
    m_pending = false;
    // Shows the hidden child again if its index is still valid.
    if (m_dragIndex && *m_dragIndex < count())
        m_items[*m_dragIndex]->widget->show();
    m_dragIndex.reset();
    m_dropIndex.reset();
    for (GridItem *it : m_items)
        it->still();
    // The proxy is removed from the overlay if it is there, and deleted later otherwise.
    if (m_proxy) {
        QWidget *p = m_proxy;
        m_proxy.clear();
        if (Overlay *o = Overlay::of(this); o && o->contains(p))
            o->remove(p);
        else
            p->deleteLater();
    }
}
