#pragma once
// Pull-to-refresh over a scroll area: SmartRefresher wraps a QAbstractScrollArea and shows a
// header (a RefreshIndicator, see refresh_indicator.h) above the first row when the content is
// dragged or wheeled down beyond its top. Its RefreshScrollPosition is the one scroll offset of
// header and content together (negative while pulled beyond the top); RenderSliverRefresh
// places the header against the content by the header's style; RefreshController holds the
// status that the owner reads and sets. The refresher owns its position and layout object;
// the owner keeps the controller, the scroll area and the header are the refresher's children.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>

class QAbstractScrollArea;
class QTimer;
class QVariantAnimation;
class RefreshIndicator;

enum class RefreshStatus {
    idle, canRefresh, refreshing, completed, failed, canTwoLevel, twoLevelOpening, twoLeveling,
    twoLevelClosing
};
enum class RefreshStyle { Follow, UnFollow, Behind, Front };

// "RefreshStatus.idle", "RefreshStyle.UnFollow" and so on.
QString toString(RefreshStatus s);
QString toString(RefreshStyle s);

struct RefreshConfiguration {
    double headerTriggerDistance = 80;
    double closeTwoLevelDistance = 80;
    bool enableScrollWhenRefreshCompleted = false;
    bool enableScrollWhenTwoLevel = true;
};

// What the position is doing: the user drags it, it settles on its own (ballistic), it is
// animated to a target (driven), or it rests.
enum class ScrollActivity { idle, hold, drag, ballistic, driven };

// The scroll offset of the refresher's content, in pixels from the top of the scroll extent;
// below 0 while pulled beyond the top. In range is [0, maxScrollExtent].
class RefreshScrollPosition : public QObject
{
    Q_OBJECT
public:
    explicit RefreshScrollPosition(QObject *parent = nullptr);
    ~RefreshScrollPosition() override;

    double pixels() const { return m_pixels; }
    double maxScrollExtent() const { return m_max; }
    double viewportDimension() const { return m_viewport; }
    ScrollActivity activity() const { return m_activity; }
    bool isScrolling() const { return m_activity != ScrollActivity::idle; }
    bool outOfRange() const { return m_pixels < 0 || m_pixels > m_max; }
    double extentBefore() const { return std::max(0.0, m_pixels); }

    // A user drag: begin, move by the pointer's delta along the axis (positive pulls the
    // content down), end.
    void beginDrag();
    void applyUserOffset(double delta);
    void endDrag();
    // Sets the offset as part of the current activity (no physics).
    void setPixels(double pixels);
    void jumpTo(double pixels);
    // Moves the offset by `delta` without reporting a change (the layout's correction).
    void correctBy(double delta);
    void animateTo(double target, int ms, std::function<void()> done = {});
    // Settles an out-of-range offset back into range; a no-op in range.
    void goBallistic();
    void setDimensions(double maxScrollExtent, double viewportDimension);
    // The drag friction of a bounce: 0.52 x (1 - fraction)^2.
    static double frictionFactor(double overscrollFraction);
    // The part of a pointer delta that moves the content: all of it in range, less the further
    // the content is already pulled beyond its end.
    double applyPhysicsToUserOffset(double delta) const;

signals:
    void changed();
    void isScrollingChanged(bool scrolling);

private:
    void setActivity(ScrollActivity a);
    void startAnimation(double target, int ms, bool linear, ScrollActivity a,
                        std::function<void()> done);

    double m_pixels = 0;
    double m_max = 0;
    double m_viewport = 0;
    ScrollActivity m_activity = ScrollActivity::idle;
    QVariantAnimation *m_anim;
    std::function<void()> m_animDone;
};

// Holds the header status; the owner sets completed, failed or canTwoLevel through
// setHeaderStatus, the header machine sets the others.
class RefreshController : public QObject
{
    Q_OBJECT
public:
    explicit RefreshController(RefreshStatus initial = RefreshStatus::idle,
                               QObject *parent = nullptr);
    RefreshStatus headerStatus() const { return m_status; }
    // Notifies only on a change.
    void setHeaderStatus(RefreshStatus s);
    RefreshScrollPosition *position() const { return m_position.data(); }
    void onPositionUpdated(RefreshScrollPosition *position);
    void twoLevelComplete();

signals:
    void headerStatusChanged(RefreshStatus status);

private:
    void listenScrollEnd();

    RefreshStatus m_status;
    QPointer<RefreshScrollPosition> m_position;
    QMetaObject::Connection m_scrollEnd;
};

// Places the header against the content by its style. P is the position's offset, C the
// header's own extent, E the layout extent it keeps (its height while floating, else 0).
class RenderSliverRefresh
{
public:
    struct Constraints {
        double scrollOffset = 0;          // S
        double overlap = 0;
        double remainingPaintExtent = 0;  // R
        double viewportOffset = 0;        // P
        bool axisUp = false;
        bool crossAxisLeft = false;
    };
    struct Geometry {
        double scrollOffsetCorrection = 0; // non-zero: only a correction, lay out again
        double paintOrigin = 0;
        double layoutExtent = 0;
        double paintExtent = 0;
        double scrollExtent = 0;
        double maxPaintExtent = 0;
        double hitTestExtent = 0;
        double cacheExtent = 0;
        bool visible = false;
        bool hasVisualOverflow = false;
        double childMaxExtent = -1; // Behind: the child's largest extent; < 0 means unbounded
    };

    RenderSliverRefresh(double layoutExtent, bool hasLayoutExtent, RefreshStyle style)
        : m_extent(layoutExtent), m_hasExtent(hasLayoutExtent), m_style(style) {}

    // Each returns whether a new layout is needed.
    bool setRefreshIndicatorLayoutExtent(double v);
    bool setHasLayoutExtent(bool v);
    void setUpdateFlag(bool v) { m_updateFlag = v; }
    void setRefreshStyle(RefreshStyle s) { m_style = s; }
    bool updateFlag() const { return m_updateFlag; }
    double extentCompensation() const { return m_compensation; }
    RefreshStyle refreshStyle() const { return m_style; }

    // One layout pass. `childExtent` lays the child out (with a main-axis maximum, < 0 for
    // unbounded) and returns its extent; `settle` runs when the update flag asks for it.
    Geometry performLayout(Constraints c, const std::function<double(double)> &childExtent,
                           const std::function<void()> &settle);
    double centerOffsetAdjustment(double viewportOffset) const;

private:
    double m_extent;
    bool m_hasExtent;
    RefreshStyle m_style;
    bool m_updateFlag = false;
    double m_compensation = 0;
};

// A scroll area with a pull-to-refresh header above its first row. Drags with the mouse and
// the wheel past the top pull the content down; the header's state machine turns a long enough
// pull into `onRefresh`, once per entry into refreshing.
class SmartRefresher : public QWidget
{
    Q_OBJECT
public:
    SmartRefresher(QAbstractScrollArea *child, RefreshController *controller,
                   RefreshIndicator *header, std::function<void()> onRefresh,
                   const RefreshConfiguration &config = {}, QWidget *parent = nullptr);
    ~SmartRefresher() override;

    static SmartRefresher *of(const QWidget *w);
    const RefreshConfiguration &configuration() const { return m_config; }
    RefreshController *controller() const { return m_controller.data(); }
    RefreshScrollPosition *position() const { return m_position; }
    RefreshIndicator *header() const { return m_header; }
    QAbstractScrollArea *child() const { return m_child; }
    bool canDrag() const { return m_canDrag; }
    void setCanDrag(bool value);
    // The header's layout extent in the two-level statuses: the whole viewport.
    double viewportExtent() const;
    // The distance the content is pulled down beyond its top (the header's pull offset).
    double pullOffset() const;
    // The header's and the content's places as last laid out.
    QRect headerRect() const;
    QRect contentRect() const;

    // The header rebuilt: take its layout extent and style again and lay out.
    void updateSliver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class RefreshIndicator;
    void callRefresh();
    void relayout();
    void syncChildFromPosition();
    void syncPositionFromChild(int value);
    bool handleWheel(class QWheelEvent *e);
    double layoutExtent() const;

    QAbstractScrollArea *m_child;
    QPointer<RefreshController> m_controller;
    RefreshIndicator *m_header;
    std::function<void()> m_onRefresh;
    RefreshConfiguration m_config;
    RefreshScrollPosition *m_position;
    RenderSliverRefresh m_sliver;
    bool m_canDrag = true;
    bool m_syncing = false;
    bool m_inLayout = false;
    // Mouse drag.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_lastMouse;
    // A wheel pull is a drag that ends when the wheel rests.
    QTimer *m_wheelRest;
    bool m_wheelDragging = false;
};
