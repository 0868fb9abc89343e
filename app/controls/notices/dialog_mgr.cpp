/*
 * Queues dialogs for the home page and shows them one after another through Dialogs::showDialog.
 * m_keys runs parallel to m_queue, one key per waiting entry, and a key leaves the list when its
 * entry leaves the queue. The key of the dialog on screen is not kept. Each dialog's result goes
 * to its call, after which m_showing is cleared and the next entry is shown.
 */
#include "app/controls/notices/dialog_mgr.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/notices/alert_dialog.h"

#include <QtWidgets/QWidget>

DialogMgr &DialogMgr::getInstance()
{
    static DialogMgr *instance = new DialogMgr;
    return *instance;
}

void DialogMgr::showDialogInQueue(const QString &key, QWidget *view, bool barrierDismissible,
                                  Call call, MyPopupRoute::RouteSettings routeSettings)
{
    if (m_keys.contains(key)) {
        delete view;
        return;
    }
    m_keys.append(key);
    Entry entry{view, barrierDismissible, std::move(call), std::move(routeSettings)};
    if (!m_showing) {
        // Shown at once, the key is taken back out, so a second request with the same key while
        // this one shows is queued.
        m_keys.removeLast();
        show(std::move(entry));
    } else {
        m_queue.append(std::move(entry));
    }
}

void DialogMgr::nextDialog()
{
    if (m_queue.isEmpty())
        return;
    Entry entry = m_queue.takeFirst();
    m_keys.removeFirst();
    show(std::move(entry));
}

void DialogMgr::clear()
{
    for (Entry &e : m_queue)
        delete e.view.data();
    m_queue.clear();
    m_keys.clear();
    m_showing = false;
}

void DialogMgr::watchHomePage()
{
    QWidget *home = ControlsEnv::homePage();
    if (!home || home == m_watched)
        return;
    m_watched = home;
    // Connected once per new home page; its destruction drops every waiting dialog.
    connect(home, &QObject::destroyed, this, [this] { clear(); });
}

void DialogMgr::show(Entry entry)
{
    QWidget *home = ControlsEnv::homePage();
    if (!home || !entry.view) {
        // No page to show on: the entry is dropped rather than blocking every later one.
        delete entry.view.data();
        if (entry.call)
            entry.call(std::nullopt);
        nextDialog();
        return;
    }
    watchHomePage();
    m_showing = true;
    Call call = std::move(entry.call);
    Dialogs::showDialog(home, entry.view, entry.barrierDismissible,
                        [this, call](std::optional<QVariant> r) {
                            if (call)
                                call(r);
                            m_showing = false;
                            nextDialog();
                        },
                        entry.settings);
}
