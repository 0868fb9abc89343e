#pragma once
// The user settings of the window: 55 named values (plus layoutType3, the layout of the fourth
// chart window) with their defaults and change actions, saved by the main window as one JSON
// object under the preference "setting" and kept in step between the windows.
// SettingData owns the items; SettingNotify carries changes between windows ("setSetting" to
// the main window, "dataSynchronize" from it). All of it runs on the window's UI thread.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SettingItem
{
public:
    using Action = std::function<void()>;

    explicit SettingItem(QString key);

    const QString &key() const { return m_key; }
    const QVariant &value() const { return m_value; }
    // The value setter: stores and sends the change to the other windows; runs no action. In
    // the main window the save is scheduled.
    void setValueProperty(const QVariant &value);

    // Value and change action; nothing is sent, run or saved.
    void setDefault(const QVariant &value, Action call = {});
    // The way screens change a setting. notify true: stored, action queued, saved in the main
    // window, nothing sent. notify false: through the value setter (sent), and in the main
    // window the action is queued and the save scheduled.
    void setValue(const QVariant &value, bool notify = false);

    // Takes a stored member of the item's kind; a missing, null or mistyped member keeps the
    // current value (a mistyped one is logged). Nothing is sent, run or saved.
    void read(const nlohmann::ordered_json &map);
    void write(nlohmann::ordered_json &map) const;

    // The value converted to the kind of the item's default, or nothing when it does not fit
    // (a text for a switch, a fraction for an integer).
    std::optional<QVariant> coerce(const QVariant &value) const;

    static SettingItem *getSettingItemByKey(const QString &key);
    // Every item of the window in creation order.
    static const std::vector<SettingItem *> &sAllItem();

private:
    friend class SettingData;
    QString m_key;
    QVariant m_value;
    int m_kind = 0; // QMetaType id of the default
    Action m_call;
};

class SettingData
{
public:
    // What the settings need from subsystems built on them; each owner sets its part at start.
    struct Hooks
    {
        std::function<void()> updateTimeZone;
        // Loads the texts of the locale with this index and calls done afterwards.
        std::function<void(int index, std::function<void()> done)> loadLanguage;
    };

    static SettingData &GetInstance();
    // Replaces both hooks.
    static void setHooks(Hooks hooks);
    // Replaces the time-zone hook alone, keeping the language hook.
    static void setTimeZoneHook(std::function<void()> updateTimeZone);

    void defaultSetting();
    // Reads the preference "setting" and applies it (decodeSetting).
    void loadDataFromLocal();
    // A text that is not a JSON object is logged and changes nothing.
    void decodeSetting(const QString &text);
    // Main window only: writes every item now, cancelling a scheduled save.
    void saveToLocal();
    // Main window only: a save shortly after the first of a run of changes, so a burst of
    // changes costs one write. Quitting writes what is still pending.
    void scheduleSave();
    bool hasPendingSave() const;
    // The main window's handler of a child's "setSetting": value setter without notify. A key
    // that no item has, or data that does not fit, is logged and refused.
    bool setValueForKey(const QString &key, const QVariant &data);

    int getLayoutType() const;
    void setLayoutType(int layout);

    SettingItem *item(const QString &key) const;
    bool boolValue(const QString &key) const;
    long long intValue(const QString &key) const;
    double doubleValue(const QString &key) const;
    QString stringValue(const QString &key) const;
    // The JSON text that saveToLocal stores.
    QString encodeSetting() const;

    // Queues an item's change action for after the current event.
    void queueAction(SettingItem *item);

    ~SettingData();

private:
    SettingData();
    friend class SettingItem;
    struct Impl;
    std::unique_ptr<Impl> d;
    std::vector<std::unique_ptr<SettingItem>> m_items;
};

class SettingNotify
{
public:
    // How this window reaches the others; set at the window's start (and by tests). A part
    // left empty falls back to the multi-window identity and channel of the process (and, with
    // no identity, to the main window with no children); broadcasting needs the window
    // manager's hook.
    struct WindowLink
    {
        QString windowKey;
        // Main window: to every open chart window.
        std::function<void(const QString &op, const QVariantMap &data)> broadcast;
        // Secondary window: to the main window.
        std::function<void(const QString &op, const QVariantMap &data)> emitToMainWindow;
    };
    static void setWindowLink(WindowLink link);
    static const WindowLink &windowLink();
    static bool isMainWindow();
    static QString currentWindowKey();

    static SettingNotify &notify();
    // Makes sure the observer of "onDataChange" exists (secondary windows, before loading).
    static void init();
    void notifyAll(const SettingItem &item);

private:
    SettingNotify();
};
