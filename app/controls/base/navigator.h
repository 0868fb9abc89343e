#pragma once
// The window's navigator of modal popup routes: a stack of routes over the page, each with an
// invisible barrier (or none) and a page in the window's overlay, opened and closed by a
// transition, closed by the barrier or Escape when the route allows it. The navigator owns its
// routes and deletes each once its closing transition has ended. Observers (the route history)
// follow the stack through the signals.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;
class Navigator;
class Overlay;

class MyPopupRoute : public QObject
{
    Q_OBJECT
public:
    struct RouteSettings {
        QString name;
        QVariant arguments;
    };
    explicit MyPopupRoute(RouteSettings settings = {});
    ~MyPopupRoute() override;

    // A tap on the barrier and Escape close the route.
    bool isDimissible = true;
    // No barrier at all: the screens below stay usable.
    bool isNoBarrier = false;
    // Escape closes the route even when it is not dismissible (a dialog with no buttons).
    bool escapeAlwaysCloses = false;
    int transitionDuration = 350;

    const RouteSettings &settings() const { return m_settings; }
    Navigator *navigator() const { return m_navigator; }
    bool isActive() const;
    bool isCurrent() const;
    // 0 closed .. 1 open; runs backwards while the route closes.
    double animationValue() const { return m_value; }
    bool isClosing() const { return m_closing; }
    QWidget *page() const { return m_page; }

protected:
    // The page shown over the barrier; the overlay takes ownership.
    virtual QWidget *buildPage(QWidget *window) = 0;
    // Places the page in an area of the window's size; the default centres it.
    virtual void layoutPage(QSize area);
    // Each animation step, after the value changed.
    virtual void onAnimation(double value);
    void relayout();

private:
    friend class Navigator;
    RouteSettings m_settings;
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_barrier;
    QPointer<QWidget> m_focusBefore;
    QVariantAnimation *m_controller = nullptr;
    double m_value = 0;
    bool m_closing = false;
    std::function<void(std::optional<QVariant>)> m_onResult;
};

class Navigator : public QObject
{
    Q_OBJECT
public:
    using ResultCallback = std::function<void(std::optional<QVariant>)>;

    static Navigator *of(QWidget *anyWidget);

    // Opens the route with its transition; `onResult` gets the pop value (none after a barrier
    // tap or Escape) as soon as the route is popped, before its closing transition ends.
    void push(MyPopupRoute *route, ResultCallback onResult = {});
    // Shows the route fully at once, without an entry transition.
    void add(MyPopupRoute *route, ResultCallback onResult = {});
    // Pops the top route (nothing when there is none).
    bool maybePop(std::optional<QVariant> result = std::nullopt);
    // Pops a given route when it is on top, removes it at once otherwise.
    void close(MyPopupRoute *route, std::optional<QVariant> result = std::nullopt);
    // Takes a route out without transition; its result callback gets no value.
    void removeRoute(MyPopupRoute *route);
    // Puts `fresh` in the place of `old`, at `old`'s transition value.
    void replace(MyPopupRoute *old, MyPopupRoute *fresh, ResultCallback onResult = {});

    MyPopupRoute *top() const;
    QList<MyPopupRoute *> routes() const;
    QWidget *window() const { return m_window; }

signals:
    void didPush(MyPopupRoute *route, MyPopupRoute *previous);
    void didPop(MyPopupRoute *route, MyPopupRoute *previous);
    void didRemove(MyPopupRoute *route, MyPopupRoute *previous);
    void didReplace(MyPopupRoute *newRoute, MyPopupRoute *oldRoute);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Navigator(QWidget *window);
    void install(MyPopupRoute *route, ResultCallback onResult);
    void finalize(MyPopupRoute *route);
    void updateBarrierInput(MyPopupRoute *route);

    QWidget *m_window;
    Overlay *m_overlay;
    QList<MyPopupRoute *> m_routes;
};
