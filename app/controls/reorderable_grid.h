#pragma once
// A grid of a fixed number of columns whose items the user drags to a new place: a press held
// still for 40 ms lifts a copy (built by the caller) into the window's overlay under the
// pointer and empties the item's cell; the items between the old place and the cell under the
// copy slide one cell over 250 ms, wrapping across rows; near the top or bottom edge the grid
// scrolls by itself, up to 5 pixels every 14 ms. The release reports the old and new index;
// the grid itself never reorders. The grid owns its item widgets; the copy belongs to the
// overlay while it exists.

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;
class GridItem;

namespace GridMath {
inline constexpr double kSpacing = 12;
// The top-left of cell i (clamped into the list) in a grid `width` wide.
QPointF cellPos(int i, int count, int columns, double width, double aspectRatio);
QSizeF cellSize(int columns, double width, double aspectRatio);
// How far item i is moved while item `dragIndex` would land at `dropIndex`.
QPointF offsetInDrag(int i, int dragIndex, int dropIndex, int count, int columns, double width,
                     double aspectRatio);
// The cell whose inside (strictly) holds `centre`, else `current`.
int dropIndexFor(QPointF centre, const QList<QRectF> &cells, int current);
// The next scroll position while the copy spans dt..db vertically in a viewport top..bottom,
// or none when no step is due.
std::optional<double> autoScroll(double dt, double db, double top, double bottom, double pos,
                                 double minPos, double maxPos);
} // namespace GridMath

class ReorderableGridView : public QScrollArea
{
    Q_OBJECT
public:
    struct Args {
        QList<QWidget *> children;
        int columnCount = 3;
        double itemAspectRatio = 2.8;
        std::function<void(int oldIndex, int newIndex)> onReorder;
        // Builds the copy that follows the pointer; the overlay owns it.
        std::function<QWidget *(int index, QWidget *child)> proxyBuilder;
    };
    explicit ReorderableGridView(const Args &args, QWidget *parent = nullptr);
    ~ReorderableGridView() override;

    std::optional<int> dragIndex() const { return m_dragIndex; }
    std::optional<int> dropIndex() const { return m_dropIndex; }
    bool isDragging() const { return m_proxy != nullptr; }
    QWidget *proxy() const { return m_proxy.data(); }
    // The displacement item i is drawn at right now.
    QPointF itemOffset(int i) const;
    QWidget *item(int i) const;
    int count() const { return static_cast<int>(m_items.size()); }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class GridItem;
    void relayout();
    void press(int index, QPoint windowPos);
    void startDrag();
    void moveDrag(QPoint windowPos);
    void endDrag();
    void reset();
    void updateDropTarget();
    void scrollIfNeeded();
    int indexOfWatched(QObject *o) const;
    double gridWidth() const;

    Args m_args;
    QWidget *m_content;
    QList<GridItem *> m_items;
    std::optional<int> m_dragIndex;
    std::optional<int> m_dropIndex;
    QPoint m_pressPos;   // window coordinates
    QPointF m_grab;      // in the item's coordinates
    QPointF m_dragPos;   // window coordinates
    QPointer<QWidget> m_proxy;
    QTimer *m_hold;
    QTimer *m_scrollTimer;
    bool m_pending = false;
};
