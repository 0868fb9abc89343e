#pragma once
// The base of every pull-to-refresh header: the status machine shared by all headers. It
// follows the enclosing SmartRefresher's position (turning a long enough pull into canRefresh,
// a release in canRefresh into refreshing) and the controller's status (holding the header in
// place while refreshing, letting it go after completed or failed), and calls the hooks that a
// concrete header supplies. The refresher owns the header; the header owns only its looks.

#include "app/controls/pull_to_refresh.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class RefreshIndicator : public QWidget
{
    Q_OBJECT
public:
    RefreshIndicator(RefreshStyle style, double height, int completeDurationMs,
                     QWidget *parent = nullptr);
    ~RefreshIndicator() override;

    RefreshStyle refreshStyle() const { return m_style; }
    // The layout extent the header keeps while it floats.
    double headerHeight() const { return m_height; }
    int completeDuration() const { return m_completeDuration; }
    // Whether the scroll axis points up: the header paints itself turned half a turn.
    bool axisPointsUp() const { return m_axisUp; }
    void setAxisPointsUp(bool up);

    RefreshStatus mode() const;
    void setMode(RefreshStatus s);
    bool floating() const { return m_floating; }
    void setFloating(bool f) { m_floating = f; }
    SmartRefresher *refresher() const { return m_refresher.data(); }
    // The pull offset: how far the content is pulled down beyond where it rests.
    double calculateScrollOffset() const;
    bool inVisual() const;

protected:
    // The header's looks for a status (its `buildContent`).
    virtual void paintContent(QPainter &p, RefreshStatus status) = 0;
    // Hooks; `done` may run later, on the UI thread.
    virtual void readyToRefresh(std::function<void()> done) { done(); }
    virtual void endRefresh(std::function<void()> done);
    virtual void resetValue() {}
    virtual void onOffsetChange(double offset) { (void)offset; }
    virtual void onModeChange(RefreshStatus status) { (void)status; }
    // Rebuild: repaint and let the refresher take the layout extent again.
    void rebuild();
    void paintEvent(QPaintEvent *e) override;

private:
    friend class SmartRefresher;
    void attach(SmartRefresher *refresher);
    void disposeListener();
    void handleOffsetChange();
    void dispatchModeByOffset(double offset);
    void handleModeChange(RefreshStatus status);
    void afterNextFrame(std::function<void()> f);

    RefreshStyle m_style;
    double m_height;
    int m_completeDuration;
    bool m_axisUp = false;
    bool m_floating = false;
    QPointer<SmartRefresher> m_refresher;
    QPointer<RefreshController> m_notifier;
    QPointer<RefreshScrollPosition> m_position;
    QMetaObject::Connection m_modeConn, m_offsetConn;
};
