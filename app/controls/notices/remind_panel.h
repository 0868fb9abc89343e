#pragma once
// The reminder strip at the bottom left of a window: one card per reminder, the newest on top,
// each counted down once a second by one timer and removed when its time is up (a reminder
// with no positive time stays until it is closed or the strip is cleared). Reminders arrive
// as "onAddRemindInfo"; "onRemoveRemindItem", "onRemoveAllRemindInfo" and "onRemoveRemind"
// remove one, all, or the strip itself.

#include "app/controls/base/base_popup_panel.h"
#include "app/core/event_dispatch.h"

#include <QtCore/QPointer>

class QTimer;
class QVBoxLayout;

// One card of the strip.
class RemindItem : public BasePopupPanel
{
    Q_OBJECT
public:
    RemindItem(const RemindData &data, qint64 entryId, QWidget *parent = nullptr);
    qint64 entryId() const { return m_id; }
    static QString titleOf(RemindType type);
    static QColor colorOf(RemindType type);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qint64 m_id;
    QColor m_color;
};

class RemindPanel : public BasePopupPanel
{
    Q_OBJECT
public:
    // At most this many cards are on screen: the newest ones.
    static constexpr int kShown = 6;

    // Shows the window's strip unless it is already shown; returns it.
    static RemindPanel *showEx(QWidget *context);
    static RemindPanel *instanceFor(QWidget *context);

    struct Entry {
        qint64 id;
        RemindData data;
    };
    const QList<Entry> &entries() const { return m_list; }
    bool timerRunning() const;
    // One countdown step, as the timer runs it.
    void tick();
    void placeInWindow();

protected:
    void languageCall() override;

private:
    explicit RemindPanel(QWidget *parent = nullptr);
    void add(const RemindData &data);
    void removeEntry(qint64 id);
    void rebuild();

    QList<Entry> m_list;
    QTimer *m_timer;
    QVBoxLayout *m_column;
    qint64 m_nextId = 1;
};
