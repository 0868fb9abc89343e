/*
 * Turns mouse drags and wheel turns on a scroll area's viewport into one pixel offset and places a
 * refresh header and the content from it. The event filter feeds deltas to RefreshScrollPosition,
 * which damps them with friction beyond the range and settles or drives the offset with one
 * QVariantAnimation. Each offset or range change runs SmartRefresher::relayout, which passes the
 * offset to RenderSliverRefresh, applies any correction it asks for, places header and content,
 * and writes the rest of the offset into the scroll bar. Bar changes flow back into the position,
 * guarded by m_syncing so the two never echo each other. RefreshController watches the position's
 * scrolling flag to settle an offset left out of range.
 */
#include "app/controls/pull_to_refresh.h"

#include "app/controls/refresh_indicator.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cmath>

QString toString(RefreshStatus s)
{
    // Indexed by the enumerator's integer value, so this list must keep the enum's order and gain
    // a name for every new status.
    static const char *const names[] = {"idle",          "canRefresh",      "refreshing",
                                        "completed",     "failed",          "canTwoLevel",
                                        "twoLevelOpening", "twoLeveling",   "twoLevelClosing"};
    return QStringLiteral("RefreshStatus.") + QLatin1String(names[static_cast<int>(s)]);
}

QString toString(RefreshStyle s)
{
    // Same rule as above: one name per RefreshStyle, in declaration order.
    static const char *const names[] = {"Follow", "UnFollow", "Behind", "Front"};
    return QStringLiteral("RefreshStyle.") + QLatin1String(names[static_cast<int>(s)]);
}

// ---- RefreshScrollPosition ------------------------------------------------------------------

namespace {
// Duration of a ballistic settle back into range.
constexpr int kSettleMs = 400;
// One wheel notch (120 angle units) counts as 50 pixels of pull.
constexpr double kWheelNotchPixels = 50;
// A wheel pull ends this long after its last wheel event.
constexpr int kWheelRestMs = 150;
} // namespace

RefreshScrollPosition::RefreshScrollPosition(QObject *parent)
    : QObject(parent), m_anim(new QVariantAnimation(this))
{
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Only values from a running animation move the offset; values the animation reports while
        // stopped are ignored.
        if (m_anim->state() == QAbstractAnimation::Running)
            setPixels(v.toDouble());
    });
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        // Snaps to the exact end value, then takes the callback out before going idle, because
        // setActivity(idle) clears m_animDone; the callback runs last so it may start another
        // animation.
        setPixels(m_anim->endValue().toDouble());
        auto done = std::move(m_animDone);
        m_animDone = {};
        setActivity(ScrollActivity::idle);
        if (done)
            done();
    });
}

RefreshScrollPosition::~RefreshScrollPosition() { m_anim->stop(); }

double RefreshScrollPosition::frictionFactor(double overscrollFraction)
{
    const double f = 1 - overscrollFraction;
    // For example, fraction 0 gives 0.52, fraction 0.5 gives 0.52 x 0.25 = 0.13, fraction 1 gives
    // 0.
    return 0.52 * f * f;
}

double RefreshScrollPosition::applyPhysicsToUserOffset(double offset) const
{
    if (!outOfRange())
        return offset;
    const double pastStart = std::max(-m_pixels, 0.0);
    const double pastEnd = std::max(m_pixels - m_max, 0.0);
    const double past = std::max(pastStart, pastEnd);
    // Easing means the delta points back toward the range; its friction is then taken at the
    // overscroll left after the move, so it is weaker than when pulling further out.
    const bool easing = (pastStart > 0 && offset < 0) || (pastEnd > 0 && offset > 0);
    const double viewport = std::max(1.0, m_viewport);
    // Guards the division while the viewport has no height yet.
    const double friction = easing ? frictionFactor((past - std::abs(offset)) / viewport)
                                   : frictionFactor(past / viewport);
    const double direction = offset < 0 ? -1 : 1;
    double abs = std::abs(offset);
    // The friction holds for as much of the delta as stays outside; the rest moves freely.
    if (friction > 0) {
        // Example: pulled 100 beyond the top in a 500 viewport and pulling 50 further gives
        // friction 0.52 x 0.8^2 = 0.3328, a limit of about 300, so only about 16.6 of the 50 is
        // applied.
        const double toLimit = past / friction;
        if (abs < toLimit)
            return direction * abs * friction;
        abs -= toLimit;
    }
    return direction * (past + abs);
}

void RefreshScrollPosition::setActivity(ScrollActivity a)
{
    const bool was = isScrolling();
    // Any activity but the two animated ones stops the animation and drops its callback, so a drag
    // or jump cancels a settle.
    if (a != ScrollActivity::ballistic && a != ScrollActivity::driven) {
        m_anim->stop();
        m_animDone = {};
    }
    m_activity = a;
    // The signal fires only when the idle/non-idle state flips, not on every activity change.
    if (was != isScrolling())
        emit isScrollingChanged(isScrolling());
}

void RefreshScrollPosition::beginDrag() { setActivity(ScrollActivity::drag); }

void RefreshScrollPosition::applyUserOffset(double delta)
{
    // The damped delta is subtracted, so a positive delta lowers the offset and, at the top, takes
    // it below 0.
    if (delta == 0)
        return;
    // No footer: the content never goes beyond its end.
    setPixels(std::min(m_max, m_pixels - applyPhysicsToUserOffset(delta)));
}

void RefreshScrollPosition::endDrag()
{
    if (m_activity != ScrollActivity::drag)
        return;
    // Goes idle first because goBallistic does nothing during a drag; an offset left beyond the
    // top then settles back.
    setActivity(ScrollActivity::idle);
    goBallistic();
}

void RefreshScrollPosition::setPixels(double pixels)
{
    // An unchanged offset emits nothing; each changed() makes the refresher lay out again.
    if (pixels == m_pixels)
        return;
    m_pixels = pixels;
    emit changed();
}

void RefreshScrollPosition::jumpTo(double pixels)
{
    // Going idle first stops any settle or driven move and ends a drag, and the closing
    // goBallistic settles an out-of-range target.
    setActivity(ScrollActivity::idle);
    setPixels(pixels);
    goBallistic();
}

void RefreshScrollPosition::correctBy(double delta)
{
    // Written directly, so no changed() is emitted for the correction.
    m_pixels += delta;
    if (m_anim->state() == QAbstractAnimation::Running) {
        // A running settle keeps aiming at the range, a driven move at its target.
        m_anim->stop();
        auto done = std::move(m_animDone);
        const ScrollActivity a = m_activity;
        // Resetting to idle directly keeps goBallistic from skipping the restart because its
        // target is unchanged, and lets the driven move restart from the corrected offset with its
        // callback.
        m_activity = ScrollActivity::idle;
        if (a == ScrollActivity::ballistic) {
            m_animDone = {};
            goBallistic();
        } else {
            startAnimation(m_anim->endValue().toDouble(), m_anim->duration(),
                           true, a, std::move(done));
        }
    }
}

void RefreshScrollPosition::startAnimation(double target, int ms, bool linear,
                                           ScrollActivity a, std::function<void()> done)
{
    // The previous move is stopped and its callback replaced, so at most one animation and one
    // callback are pending.
    m_anim->stop();
    setActivity(a);
    m_animDone = std::move(done);
    m_anim->setStartValue(m_pixels);
    m_anim->setEndValue(target);
    // A duration of 0 or less becomes 1 ms; driven moves run linear, ballistic settles ease out.
    m_anim->setDuration(std::max(1, ms));
    m_anim->setEasingCurve(linear ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    m_anim->start();
}

void RefreshScrollPosition::animateTo(double target, int ms, std::function<void()> done)
{
    startAnimation(target, ms, true, ScrollActivity::driven, std::move(done));
}

void RefreshScrollPosition::goBallistic()
{
    // A drag, a hold or a driven move owns the offset, so no settle is started then.
    if (m_activity == ScrollActivity::drag || m_activity == ScrollActivity::hold ||
        m_activity == ScrollActivity::driven)
        return;
    // The nearest in-range offset: with a maximum of 400, -60 settles to 0 and 450 to 400.
    const double target = std::clamp(m_pixels, 0.0, std::max(0.0, m_max));
    if (target == m_pixels) {
        if (m_activity == ScrollActivity::ballistic)
            setActivity(ScrollActivity::idle);
        return;
    }
    // A settle already heading for the same target is left running rather than restarted.
    if (m_activity == ScrollActivity::ballistic && m_anim->endValue().toDouble() == target)
        return;
    startAnimation(target, kSettleMs, false, ScrollActivity::ballistic, {});
}

void RefreshScrollPosition::setDimensions(double maxScrollExtent, double viewportDimension)
{
    // A negative extent counts as 0; the viewport height scales the drag friction.
    m_max = std::max(0.0, maxScrollExtent);
    m_viewport = viewportDimension;
}

// ---- RefreshController ----------------------------------------------------------------------

RefreshController::RefreshController(RefreshStatus initial, QObject *parent)
    : QObject(parent), m_status(initial)
{
}

void RefreshController::setHeaderStatus(RefreshStatus s)
{
    if (s == m_status)
        return;
    m_status = s;
    emit headerStatusChanged(s);
}

void RefreshController::onPositionUpdated(RefreshScrollPosition *position)
{
    // The previous position's connection is always dropped; a null position just unbinds.
    disconnect(m_scrollEnd);
    m_position = position;
    if (position)
        m_scrollEnd = connect(position, &RefreshScrollPosition::isScrollingChanged, this,
                              [this] { listenScrollEnd(); });
}

void RefreshController::listenScrollEnd()
{
    RefreshScrollPosition *p = m_position.data();
    // Runs when scrolling starts and when it stops; only an out-of-range offset that nothing else
    // drives is settled.
    if (!p || !p->outOfRange())
        return;
    const ScrollActivity a = p->activity();
    if (a == ScrollActivity::drag || a == ScrollActivity::hold || a == ScrollActivity::driven)
        return;
    p->goBallistic();
}

void RefreshController::twoLevelComplete()
{
    setHeaderStatus(RefreshStatus::twoLevelClosing);
    // The closing move starts from the event loop after the status change, only if the position
    // still exists, and returns the status to idle when it reaches 0 after 500 ms.
    QTimer::singleShot(0, this, [this] {
        if (RefreshScrollPosition *p = m_position.data())
            p->animateTo(0, 500, [this] { setHeaderStatus(RefreshStatus::idle); });
    });
}

// ---- RenderSliverRefresh --------------------------------------------------------------------

bool RenderSliverRefresh::setRefreshIndicatorLayoutExtent(double v)
{
    // Returns whether the value changed, meaning a new layout is due.
    if (v == m_extent)
        return false;
    m_extent = v;
    return true;
}

bool RenderSliverRefresh::setHasLayoutExtent(bool v)
{
    if (v == m_hasExtent)
        return false;
    m_hasExtent = v;
    // Dropping the layout extent raises the update flag, so the next layout runs its settle step
    // first.
    if (!v)
        m_updateFlag = true;
    return true;
}

double RenderSliverRefresh::centerOffsetAdjustment(double viewportOffset) const
{
    // Only Front shifts, by how far the content is pulled beyond the top: an offset of -40 gives
    // 40.
    return m_style == RefreshStyle::Front ? std::max(0.0, -viewportOffset) : 0;
}

RenderSliverRefresh::Geometry
RenderSliverRefresh::performLayout(Constraints c, const std::function<double(double)> &childExtent,
                                   const std::function<void()> &settle)
{
    Geometry g;
    const double P = c.viewportOffset;
    const double O = -P;
    if (m_style == RefreshStyle::Front)
        c.overlap = std::min(0.0, P);
    if (m_updateFlag) {
        // The settle step runs once per raised flag, before the geometry is worked out.
        if (settle)
            settle();
        m_updateFlag = false;
    }
    const double E = m_hasExtent ? m_extent : 0;
    // When the kept extent changes, this pass only returns the difference as a correction and
    // records it; the caller moves the offset and lays out again. Example: pulled 60 (P -60) and
    // the header starts floating at 60, so a correction of +60 makes P 0 while the content stays
    // 60 down.
    if (m_style != RefreshStyle::Front && E != m_compensation) {
        g.scrollOffsetCorrection = E - m_compensation;
        m_compensation = E;
        return g;
    }
    // Inactive, the geometry keeps its defaults, so the header is hidden.
    const bool active = c.overlap < 0 || E > 0;
    double C = 0;
    if (m_style == RefreshStyle::Behind) {
        // Behind limits the child to the pulled distance plus the kept extent; the other styles
        // lay it out unbounded.
        g.childMaxExtent = std::max(0.0, O + E);
        C = childExtent(g.childMaxExtent);
    } else {
        C = childExtent(-1);
    }
    if (!active)
        return g;
    const double S = c.scrollOffset;
    const double R = c.remainingPaintExtent;
    // Paint extent is the larger of the child and the kept extent less the scroll offset, clamped
    // into [0, R].
    const double Pe = std::min(R, std::max(0.0, std::max(C, E) - S));
    // The part of the kept extent still on screen once scrolled by S.
    const double L = std::max(0.0, E - S);
    if (m_style == RefreshStyle::Front) {
        // Front paints over the content and takes no layout or scroll extent.
        g.paintOrigin = (c.axisUp || c.crossAxisLeft) ? C : 0;
        g.visible = true;
        g.hasVisualOverflow = true;
        return g;
    }
    g.scrollExtent = E;
    g.maxPaintExtent = Pe;
    g.hitTestExtent = Pe;
    g.paintExtent = Pe;
    g.visible = Pe > 0;
    switch (m_style) {
    case RefreshStyle::Follow:
        // Puts the header's bottom at the kept extent's bottom: E 0, C 60 gives origin -60, so
        // when pulled 60 the header fills the gap above the content.
        g.paintOrigin = E - C - S;
        g.layoutExtent = std::min(Pe, L);
        g.hasVisualOverflow = O < C;
        break;
    case RefreshStyle::Behind:
        // With S 0 this cancels the pulled distance, so the header stays pinned at the top while
        // the content slides over it.
        g.paintOrigin = P - S;
        g.layoutExtent = L;
        break;
    case RefreshStyle::UnFollow:
        // Follows the content until the header is fully out, then stays at the top: pulled 30 with
        // C 60 gives -60 (header top -30), pulled 100 gives -100 (header top 0).
        g.paintOrigin = std::min(P - S, E - C - S);
        g.layoutExtent = std::min(Pe, L);
        g.hasVisualOverflow = O < C;
        break;
    case RefreshStyle::Front:
        break;
    }
    g.cacheExtent = g.layoutExtent;
    return g;
}

// ---- SmartRefresher -------------------------------------------------------------------------

SmartRefresher::SmartRefresher(QAbstractScrollArea *child, RefreshController *controller,
                               RefreshIndicator *header, std::function<void()> onRefresh,
                               const RefreshConfiguration &config, QWidget *parent)
    : QWidget(parent), m_child(child), m_controller(controller), m_header(header),
      m_onRefresh(std::move(onRefresh)), m_config(config),
      m_position(new RefreshScrollPosition(this)),
      m_sliver(header->headerHeight(), false, header->refreshStyle()),
      m_wheelRest(new QTimer(this))
{
    // The scroll area becomes a child of the refresher, which places it on every layout.
    m_child->setParent(this);
    // The position counts pixels, so item views scroll by pixels too.
    if (auto *items = qobject_cast<QAbstractItemView *>(m_child))
        items->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_header->setParent(this);
    // Mouse and wheel events reach the viewport, so the filter sits there.
    m_child->viewport()->installEventFilter(this);
    m_wheelRest->setSingleShot(true);
    m_wheelRest->setInterval(kWheelRestMs);
    connect(m_wheelRest, &QTimer::timeout, this, [this] {
        // A rested wheel ends its drag, which lets an offset beyond the top settle.
        m_wheelDragging = false;
        m_position->endDrag();
    });
    QScrollBar *bar = m_child->verticalScrollBar();
    // A scroll of the content by its own bar feeds the shared offset; writes from the refresher
    // are filtered out.
    connect(bar, &QScrollBar::valueChanged, this, [this](int v) { syncPositionFromChild(v); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { relayout(); });
    connect(m_position, &RefreshScrollPosition::changed, this, [this] { relayout(); });
    m_header->attach(this);
    relayout();
}

SmartRefresher::~SmartRefresher()
{
    m_header->disposeListener();
}

SmartRefresher *SmartRefresher::of(const QWidget *w)
{
    // The search starts at the parent, so the refresher itself is never returned for its own
    // pointer; null gives null.
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *r = qobject_cast<SmartRefresher *>(p))
            return r;
    return nullptr;
}

void SmartRefresher::setCanDrag(bool value)
{
    if (value == m_canDrag)
        return;
    m_canDrag = value;
    // Turning dragging off mid-drag ends both the mouse and the wheel drag, so the offset settles.
    if (!value && m_position->activity() == ScrollActivity::drag) {
        m_dragging = false;
        m_wheelDragging = false;
        m_position->endDrag();
    }
}

double SmartRefresher::viewportExtent() const { return height(); }

double SmartRefresher::layoutExtent() const
{
    switch (m_header->mode()) {
    case RefreshStatus::twoLevelOpening:
    case RefreshStatus::twoLeveling:
    case RefreshStatus::twoLevelClosing:
        // In the two-level statuses the header keeps the whole refresher height.
        return viewportExtent();
    default:
        return m_header->headerHeight();
    }
}

double SmartRefresher::pullOffset() const { return m_header->calculateScrollOffset(); }

// An empty rect while the header is hidden.
QRect SmartRefresher::headerRect() const { return m_header->isVisible() ? m_header->geometry() : QRect(); }

QRect SmartRefresher::contentRect() const { return m_child->geometry(); }

void SmartRefresher::callRefresh()
{
    if (m_onRefresh)
        m_onRefresh();
}

void SmartRefresher::updateSliver()
{
    bool relayoutNeeded = m_sliver.setRefreshIndicatorLayoutExtent(layoutExtent());
    // The setter is the first operand so it always runs.
    relayoutNeeded = m_sliver.setHasLayoutExtent(m_header->floating()) || relayoutNeeded;
    m_sliver.setRefreshStyle(m_header->refreshStyle());
    // Without a controller the status counts as idle, which raises the update flag.
    const RefreshStatus s = m_controller ? m_controller->headerStatus() : RefreshStatus::idle;
    if (s == RefreshStatus::twoLevelOpening || s == RefreshStatus::twoLeveling ||
        s == RefreshStatus::idle)
        m_sliver.setUpdateFlag(true);
    relayout();
}

void SmartRefresher::relayout()
{
    // A layout started from inside one, through the position's or the bar's signals, returns at
    // once.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const double w = width(), h = height();
    const double innerMax = m_child->verticalScrollBar()->maximum();
    RenderSliverRefresh::Geometry g;
    double C = m_header->headerHeight();
    // Each pass that returns a correction moves the offset and lays out again; recording the
    // compensation normally leaves the second pass without one, and four passes bound the loop.
    for (int pass = 0; pass < 4; ++pass) {
        RenderSliverRefresh::Constraints c;
        const double P = m_position->pixels();
        c.viewportOffset = P;
        c.scrollOffset = std::max(0.0, P);
        c.overlap = std::min(0.0, P);
        c.remainingPaintExtent = h;
        c.axisUp = m_header->axisPointsUp();
        g = m_sliver.performLayout(
            c,
            [&](double maxExtent) {
                // The child's extent is the header height, capped by the Behind maximum when one
                // is given.
                C = maxExtent < 0 ? m_header->headerHeight()
                                  : std::min(m_header->headerHeight(), maxExtent);
                return C;
            },
            [this] { m_position->goBallistic(); });
        if (g.scrollOffsetCorrection == 0)
            break;
        m_position->correctBy(g.scrollOffsetCorrection);
    }
    const double E = m_sliver.extentCompensation();
    // The scroll range spans the kept extent plus the inner bar's range.
    m_position->setDimensions(E + innerMax, h);
    const double P = m_position->pixels();
    const double shift = m_sliver.centerOffsetAdjustment(P);
    const double sliverTop = std::max(0.0, -P) - shift;
    // The content sits below what is left of the kept extent: E 60 and P 20 put its top at 40, and
    // once scrolled past E it sits at 0.
    const double contentTop = std::max(0.0, E - P) - shift;
    m_header->setVisible(g.visible);
    if (g.visible) {
        m_header->setGeometry(0, static_cast<int>(std::lround(sliverTop + g.paintOrigin)),
                              static_cast<int>(w), static_cast<int>(std::lround(C)));
        // Behind puts the header under the content; the other styles put it over.
        if (m_sliver.refreshStyle() == RefreshStyle::Behind)
            m_header->lower();
        else
            m_header->raise();
    }
    const QRect content(0, static_cast<int>(std::lround(contentTop)), static_cast<int>(w),
                        static_cast<int>(h));
    if (m_child->geometry() != content)
        m_child->setGeometry(content);
    syncChildFromPosition();
    m_inLayout = false;
}

void SmartRefresher::syncChildFromPosition()
{
    QScrollBar *bar = m_child->verticalScrollBar();
    const double E = m_sliver.extentCompensation();
    // The bar takes the offset less the kept extent, never below 0; while pulled beyond the top it
    // stays at 0.
    const int value = static_cast<int>(std::lround(std::max(0.0, m_position->pixels() - E)));
    if (bar->value() == value)
        return;
    // Marks the write so the valueChanged handler ignores it.
    m_syncing = true;
    bar->setValue(value);
    m_syncing = false;
}

void SmartRefresher::syncPositionFromChild(int value)
{
    if (m_syncing)
        return;
    // The content scrolled by its own bar, keys or wheel: the header scrolls away with it.
    const double E = m_sliver.extentCompensation();
    // A bar at 0 while the header shows or is pulled would otherwise snap the offset back to E.
    if (value == 0 && m_position->pixels() <= E)
        return;
    // Going through jumpTo stops any settle or drag and settles if the result is out of range.
    m_position->jumpTo(E + value);
}

bool SmartRefresher::handleWheel(QWheelEvent *e)
{
    // Pixel deltas are used as they are; otherwise 240 angle units become 100 pixels.
    const double dy = !e->pixelDelta().isNull() ? e->pixelDelta().y()
                                                : e->angleDelta().y() / 120.0 * kWheelNotchPixels;
    if (dy == 0)
        return false;
    const double E = m_sliver.extentCompensation();
    const bool atTop = m_position->pixels() <= E;
    const bool pulling = m_position->pixels() < E;
    // Towards the top from the top, or back while the header shows: the wheel pulls.
    if (!((dy > 0 && atTop) || (dy < 0 && pulling)))
        return false;
    // With dragging off the pull is still consumed, so the content does not scroll either.
    if (!m_canDrag)
        return true;
    if (!m_wheelDragging) {
        m_wheelDragging = true;
        m_position->beginDrag();
    }
    m_position->applyUserOffset(dy);
    // Each wheel event restarts the rest timer, so the wheel drag ends 150 ms after the last one.
    m_wheelRest->start();
    return true;
}

bool SmartRefresher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_child->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        return handleWheel(static_cast<QWheelEvent *>(event));
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            // The press is recorded but not consumed, so the view still gets it.
            m_lastMouse = me->position();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(me->buttons() & Qt::LeftButton))
            return false;
        const double dy = me->position().y() - m_lastMouse.y();
        if (!m_dragging) {
            // Until the pointer moves past the drag distance the view keeps the moves; m_lastMouse
            // still holds the press point, so the first applied delta includes that distance.
            if (!m_canDrag || std::abs(dy) < QApplication::startDragDistance())
                return false;
            m_dragging = true;
            // A mouse drag takes over from a wheel drag.
            m_wheelRest->stop();
            m_wheelDragging = false;
            m_position->beginDrag();
        }
        if (!m_canDrag)
            return true;
        m_lastMouse = me->position();
        m_position->applyUserOffset(dy);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        m_pressed = false;
        // A release after no drag passes through, so a click still reaches the view.
        if (!m_dragging)
            return false;
        m_dragging = false;
        m_position->endDrag();
        return true;
    }
    default:
        return false;
    }
}

void SmartRefresher::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A new height changes the header, content and bar places, so the layout runs again.
    relayout();
}
