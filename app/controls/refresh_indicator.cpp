/*
 * Drives the status machine shared by the refresh headers. attach connects to the refresher's
 * controller and scroll position. Position changes flow through handleOffsetChange into
 * dispatchModeByOffset, which turns a drag into idle or canRefresh and a release into refreshing
 * or twoLevelOpening. Controller status changes flow through handleModeChange, which sets dragging
 * and floating and schedules follow-up steps. m_floating is shared by both paths: while it is set,
 * offsets do not change the status. Deferred steps hold QPointers and do nothing once the header
 * or refresher is gone.
 */
#include "app/controls/refresh_indicator.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

RefreshIndicator::RefreshIndicator(RefreshStyle style, double height, int completeDurationMs,
                                   QWidget *parent)
    : QWidget(parent), m_style(style), m_height(height), m_completeDuration(completeDurationMs)
{
    // The header never takes mouse input, so pointer events reach what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

RefreshIndicator::~RefreshIndicator() { disposeListener(); }

void RefreshIndicator::setAxisPointsUp(bool up)
{
    m_axisUp = up;
    update();
}

RefreshStatus RefreshIndicator::mode() const
{
    // Without a controller the status reads as idle, and setMode does nothing.
    return m_notifier ? m_notifier->headerStatus() : RefreshStatus::idle;
}

void RefreshIndicator::setMode(RefreshStatus s)
{
    if (m_notifier)
        m_notifier->setHeaderStatus(s);
}

void RefreshIndicator::rebuild()
{
    update();
    if (m_refresher)
        m_refresher->updateSliver();
}

void RefreshIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintContent(p, mode());
}

void RefreshIndicator::endRefresh(std::function<void()> done)
{
    // By default the completed or failed state stays on screen for completeDuration ms before done
    // runs.
    QTimer::singleShot(m_completeDuration, this, std::move(done));
}

void RefreshIndicator::afterNextFrame(std::function<void()> f)
{
    // A zero-delay single shot runs f on the next event-loop turn, after pending repaints and
    // relayouts have been queued.
    QTimer::singleShot(0, this, std::move(f));
}

void RefreshIndicator::attach(SmartRefresher *refresher)
{
    m_refresher = refresher;
    RefreshController *notifier = refresher->controller();
    // Connections are remade only when the controller or position object changes, so attaching
    // again keeps a single connection each.
    if (notifier != m_notifier) {
        disconnect(m_modeConn);
        m_notifier = notifier;
        if (notifier)
            m_modeConn = connect(notifier, &RefreshController::headerStatusChanged, this,
                                 [this](RefreshStatus s) { handleModeChange(s); });
    }
    RefreshScrollPosition *position = refresher->position();
    if (position != m_position) {
        disconnect(m_offsetConn);
        m_position = position;
        m_offsetConn = connect(position, &RefreshScrollPosition::changed, this,
                               [this] { handleOffsetChange(); });
        if (notifier)
            notifier->onPositionUpdated(position);
    }
    // A header starts idle.
    setMode(RefreshStatus::idle);
}

void RefreshIndicator::disposeListener()
{
    disconnect(m_modeConn);
    disconnect(m_offsetConn);
    m_notifier = nullptr;
    m_position = nullptr;
    m_refresher = nullptr;
}

double RefreshIndicator::calculateScrollOffset() const
{
    if (!m_position)
        return 0;
    double base = 0;
    if (m_floating) {
        const RefreshStatus s = mode();
        const bool twoLevel = s == RefreshStatus::twoLevelOpening ||
                              s == RefreshStatus::twoLeveling ||
                              s == RefreshStatus::twoLevelClosing;
        base = twoLevel && m_refresher ? m_refresher->viewportExtent() : m_height;
    }
    // pixels is negative when the content is pulled past its start. When not floating the base is
    // 0, so pixels -70 gives offset 70. When floating the base is the header height, so with
    // height 80, pixels -80 gives 0. In two-level statuses the base is the viewport extent.
    return base - m_position->pixels();
}

bool RefreshIndicator::inVisual() const { return m_position && m_position->pixels() < 0; }

void RefreshIndicator::handleOffsetChange()
{
    if (!m_position)
        return;
    const double offset = calculateScrollOffset();
    // Negative offsets leave the status alone but still reach the header's hook.
    if (offset >= 0)
        dispatchModeByOffset(offset);
    onOffsetChange(offset);
}

void RefreshIndicator::dispatchModeByOffset(double offset)
{
    if (!m_refresher || !m_position)
        return;
    const ScrollActivity activity = m_position->activity();
    const RefreshStatus s = mode();
    // While two-level, a fling past closeTwoLevelDistance completes the two-level mode.
    if (s == RefreshStatus::twoLeveling &&
        m_position->pixels() > m_refresher->configuration().closeTwoLevelDistance &&
        activity == ScrollActivity::ballistic) {
        if (m_notifier)
            m_notifier->twoLevelComplete();
        return;
    }
    // In transitional two-level statuses, or while floating, offsets never change the status.
    if (s == RefreshStatus::twoLevelOpening || s == RefreshStatus::twoLevelClosing || m_floating)
        return;
    // Reaching offset 0 turns the status idle. This is how the settle after a non-Front result
    // ends.
    if (offset == 0)
        setMode(RefreshStatus::idle);
    // Nothing disables the content's pointer events here, so the front style has nothing to
    // enable again.
    if (activity == ScrollActivity::drag || activity == ScrollActivity::driven) {
        // While dragging, the trigger distance decides. For example, with trigger 80, offset 79
        // gives idle and 80 gives canRefresh.
        setMode(offset >= m_refresher->configuration().headerTriggerDistance
                    ? RefreshStatus::canRefresh
                    : RefreshStatus::idle);
    } else if (activity == ScrollActivity::ballistic) {
        // A release in canRefresh floats first and rebuilds so the extent is held. refreshing is
        // set only after readyToRefresh finishes, and only if the header and refresher still
        // exist.
        if (s == RefreshStatus::canRefresh) {
            m_floating = true;
            rebuild();
            QPointer<RefreshIndicator> self(this);
            readyToRefresh([self] {
                if (self && self->m_refresher)
                    self->setMode(RefreshStatus::refreshing);
            });
        } else if (s == RefreshStatus::canTwoLevel) {
            m_floating = true;
            rebuild();
            setMode(RefreshStatus::twoLevelOpening);
        }
    }
}

void RefreshIndicator::handleModeChange(RefreshStatus status)
{
    if (!m_refresher)
        return;
    // The check at the end skips onModeChange if the refresher is destroyed during this handler.
    QPointer<SmartRefresher> refresher = m_refresher;
    rebuild();
    switch (status) {
    case RefreshStatus::idle:
    case RefreshStatus::canRefresh:
        // Both statuses stop floating and reset the header's looks; only idle lets the content be
        // dragged again.
        m_floating = false;
        resetValue();
        if (status == RefreshStatus::idle)
            refresher->setCanDrag(true);
        break;
    case RefreshStatus::completed:
    case RefreshStatus::failed: {
        QPointer<RefreshIndicator> self(this);
        // After endRefresh's wait, the header stops floating. Dragging follows the configuration
        // only if the status is still a result.
        endRefresh([self] {
            if (!self || !self->m_refresher)
                return;
            self->m_floating = false;
            const RefreshStatus now = self->mode();
            if (now == RefreshStatus::completed || now == RefreshStatus::failed)
                self->m_refresher->setCanDrag(
                    self->m_refresher->configuration().enableScrollWhenRefreshCompleted);
            self->rebuild();
            // One turn later, after the extent is released: Front style jumps back and goes idle.
            // Other styles still in view let the scroll settle, and otherwise go idle.
            self->afterNextFrame([self] {
                if (!self || !self->m_refresher || !self->m_position)
                    return;
                if (self->m_style == RefreshStyle::Front) {
                    if (self->inVisual())
                        self->m_position->jumpTo(0);
                    self->setMode(RefreshStatus::idle);
                } else if (self->inVisual()) {
                    // Offset 0, reached by the settle, turns the status idle.
                    self->m_position->goBallistic();
                } else {
                    self->setMode(RefreshStatus::idle);
                }
            });
        });
        break;
    }
    case RefreshStatus::refreshing:
        // When refreshing arrives directly rather than from a release, the header floats and runs
        // readyToRefresh with nothing to follow.
        if (!m_floating) {
            m_floating = true;
            readyToRefresh([] {});
        }
        rebuild();
        // The refresh callback runs after the rebuild, so the held extent is already requested.
        refresher->callRefresh();
        break;
    case RefreshStatus::twoLevelOpening: {
        m_floating = true;
        refresher->setCanDrag(false);
        rebuild();
        QPointer<RefreshIndicator> self(this);
        // The position animates to 0 over 500 ms on the next turn, and the status then becomes
        // twoLeveling.
        afterNextFrame([self] {
            if (!self || !self->m_position)
                return;
            self->m_position->animateTo(0, 500,
                                        [self] { if (self) self->setMode(RefreshStatus::twoLeveling); });
        });
        break;
    }
    case RefreshStatus::twoLevelClosing:
        m_floating = false;
        refresher->setCanDrag(false);
        rebuild();
        break;
    case RefreshStatus::twoLeveling:
        // While twoLeveling, dragging follows enableScrollWhenTwoLevel.
        refresher->setCanDrag(refresher->configuration().enableScrollWhenTwoLevel);
        break;
    case RefreshStatus::canTwoLevel:
        break;
    }
    if (refresher)
        onModeChange(status);
}
