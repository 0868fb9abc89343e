#pragma once
// Shows the home page's start-up and network dialogs one at a time: a request whose key is
// already queued is dropped, a request while a dialog shows waits its turn. The queue is
// emptied when the home page goes, so a dialog never waits for a page that will not return.

#include "app/controls/base/navigator.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

class DialogMgr : public QObject
{
    Q_OBJECT
public:
    static DialogMgr &getInstance();

    using Call = std::function<void(std::optional<QVariant>)>;
    // Takes ownership of `view`. `call` gets the dialog's result before the next one opens.
    void showDialogInQueue(const QString &key, QWidget *view, bool barrierDismissible = true,
                           Call call = {}, MyPopupRoute::RouteSettings routeSettings = {});
    void nextDialog();
    // Drops every queued dialog and the showing flag (the home page is gone).
    void clear();

    bool isShowing() const { return m_showing; }
    QStringList pendingKeys() const { return m_keys; }

private:
    DialogMgr() = default;
    struct Entry {
        QPointer<QWidget> view;
        bool barrierDismissible = true;
        Call call;
        MyPopupRoute::RouteSettings settings;
    };
    void show(Entry entry);
    void watchHomePage();

    bool m_showing = false;
    QList<Entry> m_queue;
    QStringList m_keys;
    QPointer<QWidget> m_watched;
};
