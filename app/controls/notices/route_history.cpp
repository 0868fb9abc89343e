/*
 * Records which popup routes a Navigator currently holds. RouteRecorder, owned by the navigator,
 * turns its push, pop, remove and replace signals into add and remove calls on a RouteHistory.
 * RouteHistory keeps the routes in push order and emits changed after each call. Lookups walk a
 * snapshot of the non-null routes, oldest first.
 */
#include "app/controls/notices/route_history.h"

#include "app/controls/base/navigator.h"

void RouteHistory::add(MyPopupRoute *route)
{
    m_routes.append(route);
    emit changed();
}

void RouteHistory::remove(MyPopupRoute *route)
{
    // Only the first match is removed; changed is emitted even when the route was not listed.
    for (int i = 0; i < m_routes.size(); ++i)
        if (m_routes[i] == route) {
            m_routes.removeAt(i);
            break;
        }
    emit changed();
}

QList<MyPopupRoute *> RouteHistory::routes() const
{
    QList<MyPopupRoute *> out;
    for (const auto &r : m_routes)
        if (r)
            out.append(r);
    return out;
}

MyPopupRoute *RouteHistory::filter(const std::function<bool(MyPopupRoute *)> &test) const
{
    // A copy: a test that opens or closes a route cannot disturb the walk.
    const QList<MyPopupRoute *> snapshot = routes();
    for (MyPopupRoute *r : snapshot)
        if (test(r))
            return r;
    return nullptr;
}

namespace {
bool named(MyPopupRoute *r, const char *name)
{
    // Both the route's name and the wanted name must be non-empty for a match.
    return !r->settings().name.isEmpty() && r->settings().name == QLatin1String(name);
}
} // namespace

bool RouteHistory::isCurrentRoute() const
{
    MyPopupRoute *r = filter([](MyPopupRoute *x) { return named(x, "updatePage"); });
    // The named route must be both active and the navigator's current route.
    return r && r->isActive() && r->isCurrent();
}

bool RouteHistory::isActive() const
{
    MyPopupRoute *r = filter([](MyPopupRoute *x) { return named(x, "SimulatedTransaction"); });
    return r && r->isActive();
}

RouteRecorder::RouteRecorder(RouteHistory *history, Navigator *navigator)
    : QObject(navigator), m_history(history)
{
    connect(navigator, &Navigator::didPush, this, [this](MyPopupRoute *r, MyPopupRoute *) {
        if (m_history)
            m_history->add(r);
    });
    connect(navigator, &Navigator::didPop, this, [this](MyPopupRoute *r, MyPopupRoute *) {
        if (m_history)
            m_history->remove(r);
    });
    connect(navigator, &Navigator::didRemove, this, [this](MyPopupRoute *r, MyPopupRoute *) {
        if (m_history)
            m_history->remove(r);
    });
    connect(navigator, &Navigator::didReplace, this, [this](MyPopupRoute *fresh, MyPopupRoute *old) {
        if (!m_history)
            return;
        // The fresh route is appended at the end, not at the old route's position.
        if (old)
            m_history->remove(old);
        m_history->add(fresh);
    });
}
