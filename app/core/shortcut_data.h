#pragma once
// The window's keyboard shortcuts: forty actions with key combinations (thirty-eight of them
// editable), matched on key-up and stored under the preference "shortcut4". Key codes are the
// Windows virtual-key codes of the stored format; Qt keys are mapped to them. ShortcutData owns
// the items; installShortcutFilter hooks a window's key-ups into it.

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QObject;
class QWidget;

struct ShortcutKey
{
    int key = 0;          // Windows virtual-key code; 0 none; 99999 the digits 1 to 9
    bool control = false;
    bool shift = false;
    bool alt = false;

    void clear() { *this = ShortcutKey(); }
    bool operator==(const ShortcutKey &) const = default;
};

class ShortcutItem
{
public:
    ShortcutItem(QString name, ShortcutKey defaultKey, std::function<void()> action, bool canEdit);

    QString name;
    ShortcutKey defaultKey;
    ShortcutKey key;
    std::optional<ShortcutKey> editKey;
    std::function<void()> action;
    bool canEdit = true;

    static QString keyLabel(const ShortcutKey &key);
    QString getEditText() const;
    void applyEditKey();
    void clearEditKey();
    // Removes the key ("delete" in the editor).
    void deleteKey();
    void setDefault();
    void write(nlohmann::ordered_json &map) const;
    // Takes a stored entry when it is an object with an integer "key" and boolean flags;
    // anything else keeps the current key.
    void read(const nlohmann::ordered_json &map);
};

class ShortcutData
{
public:
    static ShortcutData &GetInstance();

    std::vector<ShortcutItem> &items() { return m_items; }
    ShortcutItem *itemByName(const QString &name);

    void setDefault();
    void loadDataFromLocal();
    void saveToLocal();
    // Runs at most one action for a key-up; true when one ran (or the digit switch posted).
    bool onKeyEvent(const QKeyEvent *event);

    static int GetKeyCode(const QKeyEvent *event);
    // The Windows code of a Qt key; keypad keys need the keypad flag.
    static int vkFromQtKey(int qtKey, bool keypad);

    // Whether the item's editKey may be stored; message gets the user's text when not.
    bool isCanEditKey(const ShortcutItem &item, QString *message = nullptr) const;
    ShortcutItem *getSameKeyItem(const ShortcutItem &item);

    // The editor's recording of one key-up while item is edited.
    enum class Record { Ignored, Recorded, Tab, Confirm };
    Record recordKey(ShortcutItem &item, const QKeyEvent *event) const;

    // The editor's confirmation. Conflict leaves the edit open and names the other item: the
    // editor asks, then calls resolveConflict. A conflict with an item the user cannot edit
    // is refused (Refused, message set), so such an item never loses its key.
    enum class Confirm { Dropped, Refused, Applied, Conflict };
    Confirm confirmEdit(ShortcutItem &item, ShortcutItem **other, QString *message = nullptr);
    void resolveConflict(ShortcutItem &item, ShortcutItem &other, bool takeOver);

private:
    ShortcutData();
    std::vector<ShortcutItem> m_items;
};

// Routes a window's key-ups to ShortcutData through one application-wide event filter.
// accept decides per event receiver whether shortcuts apply (the main window passes them only
// while its home page holds the focus); without it every key-up of the window counts except
// those typed into a text field.
void installShortcutFilter(QWidget *window, std::function<bool(QObject *receiver)> accept = {});
