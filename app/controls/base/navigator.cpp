/*
 * Keeps, per top-level window, a stack of popup routes whose barrier and page live as layers in
 * the window's overlay. Each route is wired up by install and then shown by push (animated) or add
 * (at once). It leaves by maybePop (runs its animation backwards), removeRoute or replace (at
 * once). The result callback always fires when the route leaves the stack, before finalize removes
 * its layers and deletes it later. The route's QVariantAnimation drives m_value, and its finished
 * signal finalizes only routes already marked closing.
 */
#include "app/controls/base/navigator.h"

#include "app/controls/base/overlay.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// Invisible, takes every pointer press over the window below the route's page.
class RouteBarrier : public QWidget
{
public:
    RouteBarrier(MyPopupRoute *route, QWidget *parent) : QWidget(parent), m_route(route)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // Only a press that began on the barrier arms the release below, so a release that ends a drag
    // started elsewhere does not close the route.
    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        m_pressed = true;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        if (!m_pressed)
            return;
        m_pressed = false;
        // Closes only on a full press and release over the barrier, and only when the route allows
        // it and is not already closing.
        if (m_route && m_route->isDimissible && !m_route->isClosing() && m_route->navigator())
            m_route->navigator()->maybePop();
    }
    // Accepted so the wheel never scrolls the widgets under the barrier.
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

private:
    QPointer<MyPopupRoute> m_route;
    bool m_pressed = false;
};

} // namespace

MyPopupRoute::MyPopupRoute(RouteSettings settings) : m_settings(std::move(settings)) {}

MyPopupRoute::~MyPopupRoute() = default;

bool MyPopupRoute::isActive() const
{
    // The const_cast is needed only because the list holds non-const pointers.
    return m_navigator && m_navigator->routes().contains(const_cast<MyPopupRoute *>(this));
}

bool MyPopupRoute::isCurrent() const { return m_navigator && m_navigator->top() == this; }

void MyPopupRoute::layoutPage(QSize area)
{
    if (!m_page)
        return;
    // Centres the preferred size, cut down to the area: a 300x200 page in 800x600 lands at (250,
    // 200).
    const QSize s = preferredSize(m_page).boundedTo(area);
    m_page->setGeometry((area.width() - s.width()) / 2, (area.height() - s.height()) / 2,
                        s.width(), s.height());
}

void MyPopupRoute::onAnimation(double) {}

void MyPopupRoute::relayout()
{
    if (m_navigator && m_page)
        layoutPage(m_navigator->window()->size());
}

Navigator::Navigator(QWidget *window)
    : QObject(window), m_window(window), m_overlay(Overlay::of(window))
{
    setObjectName(QStringLiteral("tessaly_navigator"));
    // Filters the whole application so Escape is seen whichever widget of the window has focus;
    // eventFilter narrows it to this window.
    qApp->installEventFilter(this);
    connect(m_overlay, &Overlay::resized, this, [this](QSize) {
        for (MyPopupRoute *r : std::as_const(m_routes))
            r->relayout();
    });
}

Navigator *Navigator::of(QWidget *anyWidget)
{
    if (!anyWidget)
        return nullptr;
    QWidget *win = anyWidget->window();
    // Found by object name among the window's direct children, so each window gets one navigator,
    // made on first use and owned by the window.
    if (auto *existing = win->findChild<Navigator *>(QStringLiteral("tessaly_navigator"),
                                                     Qt::FindDirectChildrenOnly))
        return existing;
    return new Navigator(win);
}

MyPopupRoute *Navigator::top() const { return m_routes.isEmpty() ? nullptr : m_routes.last(); }

QList<MyPopupRoute *> Navigator::routes() const { return m_routes; }

void Navigator::install(MyPopupRoute *route, ResultCallback onResult)
{
    route->setParent(this);
    route->m_navigator = this;
    route->m_onResult = std::move(onResult);
    route->m_focusBefore = QApplication::focusWidget();
    // The barrier goes in before the page, and the overlay raises layers in insertion order, so
    // the page always sits above its barrier.
    if (!route->isNoBarrier) {
        auto *barrier = new RouteBarrier(route, m_window);
        route->m_barrier = barrier;
        m_overlay->insert(barrier, true);
    }
    QWidget *page = route->buildPage(m_window);
    route->m_page = page;
    if (page) {
        m_overlay->insert(page, false);
        route->layoutPage(m_window->size());
    }
    // Parented to the route, so the animation is deleted with it; the same controller later runs
    // backwards for the close.
    auto *anim = new QVariantAnimation(route);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(route->transitionDuration);
    route->m_controller = anim;
    connect(anim, &QVariantAnimation::valueChanged, route, [route](const QVariant &v) {
        route->m_value = v.toDouble();
        route->onAnimation(route->m_value);
    });
    // finished also fires when the opening transition ends; only a closing route is finalized
    // here.
    connect(anim, &QVariantAnimation::finished, route, [this, route] {
        if (route->m_closing)
            finalize(route);
    });
    m_routes.append(route);
    if (page) {
        page->setFocusPolicy(page->focusPolicy() == Qt::NoFocus ? Qt::StrongFocus
                                                                : page->focusPolicy());
        page->setFocus(Qt::OtherFocusReason);
    }
}

void Navigator::push(MyPopupRoute *route, ResultCallback onResult)
{
    if (!route)
        return;
    MyPopupRoute *previous = top();
    install(route, std::move(onResult));
    // Draws the closed state before the first animation step arrives.
    route->onAnimation(0);
    route->m_controller->start();
    emit didPush(route, previous);
}

void Navigator::add(MyPopupRoute *route, ResultCallback onResult)
{
    if (!route)
        return;
    MyPopupRoute *previous = top();
    install(route, std::move(onResult));
    // The controller is never started, so m_value stays 1 until a pop runs it backwards.
    route->m_value = 1;
    route->onAnimation(1);
    emit didPush(route, previous);
}

bool Navigator::maybePop(std::optional<QVariant> result)
{
    MyPopupRoute *route = top();
    if (!route)
        return false;
    // Removed before the signal so didPop reports the route that is now on top.
    m_routes.removeLast();
    route->m_closing = true;
    updateBarrierInput(route);
    emit didPop(route, top());
    if (route->m_onResult) {
        // Moved out and cleared first, so the callback runs at most once even if it reenters the
        // navigator.
        auto cb = std::move(route->m_onResult);
        route->m_onResult = nullptr;
        cb(std::move(result));
    }
    if (route->m_focusBefore)
        route->m_focusBefore->setFocus(Qt::OtherFocusReason);
    QVariantAnimation *anim = route->m_controller;
    // A route that never became visible has nothing to animate back and is finalized at once.
    if (route->m_value <= 0) {
        finalize(route);
        return true;
    }
    anim->stop();
    anim->setStartValue(0.0);
    anim->setEndValue(route->m_value);
    // Runs backwards from the current value with a proportional time: value 0.6 with 350 ms runs
    // 0.6 to 0 over 210 ms, and finished then finalizes.
    anim->setDuration(static_cast<int>(route->transitionDuration * route->m_value));
    anim->setDirection(QAbstractAnimation::Backward);
    anim->start();
    return true;
}

void Navigator::close(MyPopupRoute *route, std::optional<QVariant> result)
{
    if (!route || !m_routes.contains(route))
        return;
    // Only the top route gets the closing transition and the result; any other route is taken out
    // at once and its callback gets no value.
    if (top() == route) {
        maybePop(std::move(result));
        return;
    }
    removeRoute(route);
}

void Navigator::removeRoute(MyPopupRoute *route)
{
    if (!route || !m_routes.contains(route))
        return;
    m_routes.removeOne(route);
    route->m_closing = true;
    emit didRemove(route, top());
    if (route->m_onResult) {
        auto cb = std::move(route->m_onResult);
        route->m_onResult = nullptr;
        cb(std::nullopt);
    }
    finalize(route);
}

void Navigator::replace(MyPopupRoute *old, MyPopupRoute *fresh, ResultCallback onResult)
{
    if (!old || !fresh || !m_routes.contains(old))
        return;
    const int index = m_routes.indexOf(old);
    const double value = old->m_value;
    m_routes.removeAt(index);
    old->m_closing = true;
    // The old callback is held back and called only after didReplace, with no value.
    auto oldCallback = std::move(old->m_onResult);
    old->m_onResult = nullptr;
    finalize(old);
    install(fresh, std::move(onResult));
    // install appends, so the fresh route is moved back to the old one's index.
    m_routes.removeOne(fresh);
    m_routes.insert(index, fresh);
    fresh->m_value = value;
    fresh->onAnimation(value);
    if (value < 1) {
        // Starts the fresh route where the old one stood: value 0.5 with 350 ms sets the
        // controller to 175 ms.
        fresh->m_controller->setCurrentTime(static_cast<int>(value * fresh->transitionDuration));
        fresh->m_controller->start();
    }
    emit didReplace(fresh, old);
    if (oldCallback)
        oldCallback(std::nullopt);
}

void Navigator::updateBarrierInput(MyPopupRoute *route)
{
    // While a route closes, clicks go through it to what lies below.
    if (route->m_barrier)
        route->m_barrier->setAttribute(Qt::WA_TransparentForMouseEvents, route->m_closing);
    if (route->m_page)
        route->m_page->setAttribute(Qt::WA_TransparentForMouseEvents, route->m_closing);
}

void Navigator::finalize(MyPopupRoute *route)
{
    if (route->m_barrier)
        m_overlay->remove(route->m_barrier);
    if (route->m_page)
        m_overlay->remove(route->m_page);
    // Clearing the navigator makes isActive and isCurrent false from here on.
    route->m_navigator = nullptr;
    route->deleteLater();
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_routes.isEmpty())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != m_window)
        return QObject::eventFilter(watched, event);
    MyPopupRoute *route = top();
    // Escape closes a dismissible route, or one that asks for it anyway, and is then consumed;
    // otherwise it passes on.
    if (route->isDimissible || route->escapeAlwaysCloses) {
        maybePop();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
