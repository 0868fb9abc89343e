#pragma once
// The routes open on the window's navigator, in the order they arrived (RouteHistory), kept
// by RouteRecorder from the navigator's push, pop, remove and replace events.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class MyPopupRoute;
class Navigator;

class RouteHistory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void add(MyPopupRoute *route);
    void remove(MyPopupRoute *route);
    // The first route for which the test holds; the test may change the history safely.
    MyPopupRoute *filter(const std::function<bool(MyPopupRoute *)> &test) const;
    // The update dialog is open and on top.
    bool isCurrentRoute() const;
    // The first simulated-trading panel is open.
    bool isActive() const;
    QList<MyPopupRoute *> routes() const;

signals:
    void changed();

private:
    QList<QPointer<MyPopupRoute>> m_routes;
};

class RouteRecorder : public QObject
{
    Q_OBJECT
public:
    RouteRecorder(RouteHistory *history, Navigator *navigator);

private:
    QPointer<RouteHistory> m_history;
};
