/*
 * Holds the window's shortcut table and turns key-ups into actions. setDefault builds the
 * ShortcutItem list, each item with a default key and an action that posts a notification.
 * loadDataFromLocal overlays stored keys from a JSON preference, and saveToLocal writes them back.
 * Qt key events are mapped to stored virtual-key codes by vkFromQtKey, and onKeyEvent runs the
 * first matching item. An editor drives recordKey, confirmEdit and resolveConflict through each
 * item's editKey, which stays apart from key until applied; installShortcutFilter feeds a window's
 * key-ups in through an application-wide event filter that skips text fields.
 */
#include "app/core/shortcut_data.h"

#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/user_default.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <utility>

using ordered_json = nlohmann::ordered_json;

namespace {

// Preference key under which saveToLocal stores one JSON object for all items and from which
// loadDataFromLocal reads it.
const QString kShortcutKey = QStringLiteral("shortcut4");
// Marker code for the fixed quote-switch item, standing for the digits 1 to 9 together; it is also
// the largest code read accepts.
constexpr int kDigitsCode = 99999;

// Posts a named notification through NotifyCenter; data defaults to an empty QVariant for actions
// that carry none.
void post(const char *name, const QVariant &data = QVariant())
{
    NotifyCenter::GetInstance().postNotification(QString::fromLatin1(name), data);
}

// Display name of a stored key code for labels; a code with no name here gives an empty string, so
// its label shows only the modifier prefix.
QString keyName(int code)
{
    // Letters and digits use codes equal to their ASCII characters, so the code itself is the
    // label: 65 shows "A".
    if (code >= 65 && code <= 90)
        return QString(QChar(code));
    if (code >= 48 && code <= 57)
        return QString(QChar(code));
    // Numpad digits start at 96, so 101 gives "Numpad 5".
    if (code >= 96 && code <= 105)
        return QStringLiteral("Numpad %1").arg(code - 96);
    // Function keys start at 112 for F1, so 123 gives F12 (123 - 111).
    if (code >= 112 && code <= 123)
        return QStringLiteral("F%1").arg(code - 111);
    switch (code) {
    case 13: return QStringLiteral("Enter");
    case 46: return QStringLiteral("Delete");
    case 9: return QStringLiteral("Tab");
    case 32: return QStringLiteral("空格");
    case 37: return QStringLiteral("Arrow Left");
    case 38: return QStringLiteral("Arrow Up");
    case 39: return QStringLiteral("Arrow Right");
    case 40: return QStringLiteral("Arrow Down");
    case 106: return QStringLiteral("Numpad Multiply");
    case 107: return QStringLiteral("Numpad Add");
    case 108: return QStringLiteral("Numpad Enter");
    case 109: return QStringLiteral("Numpad Subtract");
    case 111: return QStringLiteral("Numpad Divide");
    // 16 to 18 are the modifier keys themselves.
    case 16: return QStringLiteral("Shift");
    case 17: return QStringLiteral("Ctrl");
    case 18: return QStringLiteral("Alt");
    case 19: return QStringLiteral("Fn Lock");
    case 20: return QStringLiteral("Suspend");
    case 21: return QStringLiteral("Resume");
    case 22: return QStringLiteral("Turbo");
    case 23: return QStringLiteral("Privacy Screen Toggle");
    // The quote-switch marker is labelled as the whole digit range.
    case kDigitsCode: return QStringLiteral("1~9");
    default: return QString();
    }
}

// recordKey ignores these codes, so pressing and releasing a modifier alone never becomes a
// shortcut; the codes match what vkFromQtKey returns for the modifier keys.
bool isModifierCode(int code)
{
    // Shift, Ctrl, Alt generic and left/right forms, the right Alt of the stored format, and
    // the Windows keys.
    return (code >= 16 && code <= 18) || (code >= 160 && code <= 165) || code == 346 || code == 91
        || code == 92;
}

} // namespace

// ---- ShortcutItem ----

ShortcutItem::ShortcutItem(QString n, ShortcutKey def, std::function<void()> a, bool edit)
    : name(std::move(n))
    , defaultKey(def)
    , key(def)
    , action(std::move(a))
    , canEdit(edit)
{
}

// Only the first set flag is shown, checked in the order Ctrl, Shift, Alt, even if a stored key
// has several; {67, control} gives "Ctrl + C".
QString ShortcutItem::keyLabel(const ShortcutKey &k)
{
    // An item with no key shows a dash pair instead of a name.
    if (k.key == 0)
        return QStringLiteral("--");
    QString prefix;
    if (k.control)
        prefix = QStringLiteral("Ctrl + ");
    else if (k.shift)
        prefix = QStringLiteral("Shift + ");
    else if (k.alt)
        prefix = QStringLiteral("Alt + ");
    return prefix + keyName(k.key);
}

// Text for the editor's field: a prompt while nothing is recorded (no edit, or code 0), otherwise
// the label of the recorded key.
QString ShortcutItem::getEditText() const
{
    if (!editKey || editKey->key == 0)
        return QStringLiteral("请按下快捷键，Enter确认");
    return keyLabel(*editKey);
}

// Commits the recorded key if there is one and always closes the edit by resetting editKey.
void ShortcutItem::applyEditKey()
{
    if (editKey)
        key = *editKey;
    editKey.reset();
}

void ShortcutItem::clearEditKey()
{
    editKey.reset();
}

// Sets key to code 0 with no flags, which keyLabel shows as "--" and onKeyEvent never matches,
// because it returns early on code 0.
void ShortcutItem::deleteKey()
{
    key.clear();
}

// Restores the built-in key; an open edit in editKey is left as it is.
void ShortcutItem::setDefault()
{
    key = defaultKey;
}

// Stores the current key, not editKey, as an object under the item's name, which is the lookup key
// read uses.
void ShortcutItem::write(ordered_json &map) const
{
    map[name.toStdString()] = ordered_json{
        {"key", key.key}, {"control", key.control}, {"shift", key.shift}, {"alt", key.alt}};
}

// A missing or null entry is skipped, so an item without a stored entry keeps its current key.
void ShortcutItem::read(const ordered_json &map)
{
    const auto it = map.find(name.toStdString());
    if (it == map.end() || it->is_null())
        return;
    const ordered_json &e = *it;
    // Reads one flag into out; a missing or non-boolean flag fails the whole entry.
    const auto flag = [&e](const char *n, bool *out) {
        const auto f = e.find(n);
        if (f == e.end() || !f->is_boolean())
            return false;
        *out = f->get<bool>();
        return true;
    };
    ShortcutKey k;
    // The object check comes first, and contains is checked before the const operator[] read,
    // which needs the key to be present; any failed check leaves key untouched.
    if (!e.is_object() || !e.contains("key") || !e["key"].is_number_integer()
        || !flag("control", &k.control) || !flag("shift", &k.shift) || !flag("alt", &k.alt)) {
        LogUtils::e(QStringLiteral("stored shortcut entry malformed; kept: ") + name);
        return;
    }
    // Read as long long and range-checked before narrowing, so a stored 5000000000 is rejected
    // rather than cut down to an int; 0 is accepted and means no key.
    const long long code = e["key"].get<long long>();
    if (code < 0 || code > kDigitsCode) {
        LogUtils::e(QStringLiteral("stored shortcut code out of range; kept: ") + name);
        return;
    }
    k.key = static_cast<int>(code);
    key = k;
}

// ---- ShortcutData ----

ShortcutData &ShortcutData::GetInstance()
{
    // Function-local static built on first use; the constructor's setDefault fills the items at
    // that point.
    static ShortcutData instance;
    return instance;
}

ShortcutData::ShortcutData()
{
    setDefault();
}

// Linear search by display name that returns the first match or nullptr; the pointer points into
// m_items and goes stale when setDefault clears the vector.
ShortcutItem *ShortcutData::itemByName(const QString &name)
{
    for (ShortcutItem &it : m_items) {
        if (it.name == name)
            return &it;
    }
    return nullptr;
}

// Rebuilds every item from scratch, so stored keys and any open edit are lost until
// loadDataFromLocal runs again.
void ShortcutData::setDefault()
{
    m_items.clear();
    // Helpers for the table: notifyOf posts a notification with no data, draw posts
    // onCreateDrawTool with a type number, and plain, ctrl and shift make a code with no modifier
    // or exactly one.
    auto notifyOf = [](const char *n) { return [n] { post(n); }; };
    auto draw = [](int type) { return [type] { post("onCreateDrawTool", type); }; };
    auto plain = [](int code) { return ShortcutKey{code, false, false, false}; };
    auto ctrl = [](int code) { return ShortcutKey{code, true, false, false}; };
    auto shift = [](int code) { return ShortcutKey{code, false, true, false}; };
    // Items keep insertion order, which matters because onKeyEvent and getSameKeyItem both take
    // the first item that matches.
    auto add = [this](const char *name, ShortcutKey k, std::function<void()> a, bool edit = true) {
        m_items.emplace_back(QString::fromUtf8(name), k, std::move(a), edit);
    };

    // vkFromQtKey never returns the marker code, so this do-nothing item never matches a key-up;
    // plain digits are handled directly in onKeyEvent.
    add("切换顶部报价", plain(kDigitsCode), [] {}, false);
    // Delete removes the selected drawing and cannot be reassigned, since canEdit is false.
    add("选中绘图删除", plain(46), notifyOf("onDeleteSelectTool"), false);
    add("切换选中图表全屏", plain(48), notifyOf("onChartMax"));
    add("缩小图表比例", plain(40), notifyOf("onChartZoomOut"));
    add("放大图表比例", plain(38), notifyOf("onChartZoomIn"));
    add("向左滑动图表", plain(37), notifyOf("onChartMoveLeft"));
    add("向右滑动图表", plain(39), notifyOf("onChartMoveRight"));
    add("新增图表", ctrl(65), notifyOf("onShortcutOpenAddStock"));
    add("拷贝图表信息到粘贴板", ctrl(67), notifyOf("onCopyChartInfo"));
    add("选中图表截图", ctrl(80), notifyOf("onCaptureChart"));
    // Drawing tools; the data is the drawing type's stored index.
    add("添加水平线", shift(79), draw(1));
    add("添加竖直线", shift(49), draw(2));
    add("添加射线", shift(50), draw(3));
    add("添加趋势线", shift(51), draw(4));
    add("添加折线", shift(52), draw(5));
    add("添加平行通道", shift(53), draw(6));
    add("添加多边形", shift(54), draw(7));
    add("添加圆形", shift(55), draw(8));
    add("添加矩形", shift(56), draw(9));
    add("添加无边矩形", shift(57), draw(10));
    add("添加日期范围", shift(65), draw(11));
    add("添加价格范围", shift(66), draw(12));
    add("添加日期和价格范围", shift(67), draw(13));
    add("添加黄金分割线", shift(68), draw(14));
    add("添加甘氏扇形", shift(69), draw(15));
    add("添加左箭头", shift(70), draw(16));
    add("添加上箭头", shift(71), draw(17));
    add("添加右箭头", shift(72), draw(18));
    add("添加下箭头", shift(73), draw(19));
    add("添加标记", shift(74), draw(20));
    add("添加文本", shift(75), draw(21));
    add("添加固定文本", shift(76), draw(22));
    add("添加笔记", shift(77), draw(23));
    add("添加固定笔记", shift(78), draw(24));
    // Shift + S: Shift + O already adds a horizontal line, and S is free.
    add("添加价格标签", shift(83), draw(25));
    add("添加多头", shift(80), draw(26));
    add("添加空头", shift(81), draw(27));
    add("添加行情预测", shift(82), draw(29));
    add("添加荧光画笔", shift(84), draw(30));
    add("添加百分比线", shift(85), draw(31));
}

// An empty or absent preference leaves the defaults in place; otherwise each item reads its own
// entry, so names in the stored object that match no item are ignored.
void ShortcutData::loadDataFromLocal()
{
    const QString text = UserDefault::GetStringForKey(kShortcutKey);
    if (text.isEmpty())
        return;
    // Parsing with exceptions off returns a discarded value on bad JSON instead of throwing.
    const ordered_json doc = ordered_json::parse(text.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogUtils::e(QStringLiteral("stored shortcuts are not a JSON object; current keys kept"));
        return;
    }
    for (ShortcutItem &it : m_items)
        it.read(doc);
}

// Writes all items, the fixed ones included, and replaces the whole stored object.
void ShortcutData::saveToLocal()
{
    ordered_json map = ordered_json::object();
    for (const ShortcutItem &it : m_items)
        it.write(map);
    UserDefault::SetStringForKey(kShortcutKey, QString::fromStdString(map.dump()));
}

// Returns 0 for keys with no code, which callers treat as no key. The keypad branch runs first
// because keypad keys carry the same Qt key values as the main keys: keypad 7 gives 103 rather
// than 55.
int ShortcutData::vkFromQtKey(int k, bool keypad)
{
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Enter: return 108;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        // Other keypad keys fall through to the main mapping below.
        default: break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // the same codes 65 to 90
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k; // 48 to 57
    // F1 is 112, so F24 gives 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    // With Shift held Qt reports the symbol of a digit key; the stored codes name the key.
    case Qt::Key_ParenRight: return 48;
    // Shift + 1 arrives as Key_Exclam and becomes 49, which is what the stored shift(49) entry
    // expects.
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    // Outside the keypad an asterisk is Shift + 8; the keypad asterisk already returned 106 above.
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Modifier keys get codes that isModifierCode recognises, so recordKey ignores a lone modifier
    // press.
    case Qt::Key_Meta: return 91;
    case Qt::Key_Shift: return 160;
    case Qt::Key_Control: return 162;
    case Qt::Key_Alt: return 164;
    case Qt::Key_AltGr: return 346;
    default: return 0;
    }
}

// Code of a key event, with the keypad flag taken from the event's modifiers.
int ShortcutData::GetKeyCode(const QKeyEvent *event)
{
    return vkFromQtKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
}

bool ShortcutData::onKeyEvent(const QKeyEvent *event)
{
    // Only non-repeating key-ups count, so a held key fires once, on release.
    if (!event || event->type() != QEvent::KeyRelease || event->isAutoRepeat())
        return false;
    const int code = GetKeyCode(event);
    if (code == 0)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Runs the first item with this code whose flags pass matches. It reports a match even when
    // the item has no action, which still stops later items from running.
    auto runFirst = [this, code](auto matches) {
        for (ShortcutItem &it : m_items) {
            if (it.key.key == code && matches(it.key)) {
                if (it.action)
                    it.action();
                return true;
            }
        }
        return false;
    };
    // Modifiers are checked Ctrl, Shift, Alt in turn, and only that one flag is compared, so
    // Ctrl+Shift+A looks only for items with control set.
    if (mods.testFlag(Qt::ControlModifier))
        return runFirst([](const ShortcutKey &k) { return k.control; });
    if (mods.testFlag(Qt::ShiftModifier))
        return runFirst([](const ShortcutKey &k) { return k.shift; });
    if (mods.testFlag(Qt::AltModifier))
        return runFirst([](const ShortcutKey &k) { return k.alt; });
    // Plain 1 to 9 switch charts before any item is consulted: key 3 (code 51) posts onChartSwitch
    // with 2. Plain 0 (48) still goes to the items.
    if (code >= 49 && code <= 57) {
        post("onChartSwitch", code - 49);
        return true;
    }
    // With no modifier held, only items without any flag match.
    return runFirst([](const ShortcutKey &k) { return !k.control && !k.shift && !k.alt; });
}

// Any key with a modifier passes. A plain digit 1 to 9 is refused because onKeyEvent consumes
// those before the items. With no recording the result is false and no message is set.
bool ShortcutData::isCanEditKey(const ShortcutItem &item, QString *message) const
{
    if (!item.editKey)
        return false;
    const ShortcutKey &k = *item.editKey;
    if (k.control || k.shift || k.alt)
        return true;
    if (k.key >= 49 && k.key <= 57) {
        if (message)
            *message = QStringLiteral("当前快捷键已被“切换顶部报价”占用，请重新设置！");
        return false;
    }
    return true;
}

// Compares all four fields of each other item's current key with the recording; confirmEdit calls
// it only after ruling out an empty recording.
ShortcutItem *ShortcutData::getSameKeyItem(const ShortcutItem &item)
{
    if (!item.editKey)
        return nullptr;
    for (ShortcutItem &other : m_items) {
        if (&other != &item && other.key == *item.editKey)
            return &other;
    }
    return nullptr;
}

ShortcutData::Record ShortcutData::recordKey(ShortcutItem &item, const QKeyEvent *event) const
{
    // Does nothing unless editKey already holds a value, so an edit is opened by setting editKey
    // before the first key arrives.
    if (!event || event->type() != QEvent::KeyRelease || !item.editKey)
        return Record::Ignored;
    const int code = GetKeyCode(event);
    // Tab and Enter control the editor and can never be recorded; keypad Enter (108) confirms too.
    if (code == 9)
        return Record::Tab;
    if (code == 13 || code == 108)
        return Record::Confirm;
    // Unmapped keys and lone modifiers leave the recording as it was, so releasing Ctrl after
    // Ctrl+K keeps Ctrl + K.
    if (code == 0 || isModifierCode(code))
        return Record::Ignored;
    const Qt::KeyboardModifiers mods = event->modifiers();
    ShortcutKey k;
    k.key = code;
    // At most one modifier is stored, taken in the order Ctrl, Alt, Shift, so Ctrl+Shift+K records
    // Ctrl + K.
    if (mods.testFlag(Qt::ControlModifier))
        k.control = true;
    else if (mods.testFlag(Qt::AltModifier))
        k.alt = true;
    else if (mods.testFlag(Qt::ShiftModifier))
        k.shift = true;
    item.editKey = k;
    return Record::Recorded;
}

ShortcutData::Confirm ShortcutData::confirmEdit(ShortcutItem &item, ShortcutItem **other,
                                                QString *message)
{
    // other is reset first, so the caller can read it after every outcome; it is set only for
    // Conflict.
    if (other)
        *other = nullptr;
    // Nothing recorded: the edit simply closes.
    if (!item.editKey || item.editKey->key == 0) {
        item.clearEditKey();
        return Confirm::Dropped;
    }
    if (!isCanEditKey(item, message)) {
        item.clearEditKey();
        return Confirm::Refused;
    }
    // Conflict returns with editKey still set, so resolveConflict can apply or drop it after the
    // user answers.
    if (ShortcutItem *same = getSameKeyItem(item)) {
        if (!same->canEdit) {
            // Taking its key would leave a fixed action with no key and no way to restore it
            // short of resetting every shortcut.
            if (message)
                *message = QStringLiteral("此快捷键已被“") + same->name + QStringLiteral("”占用，请重新设置！");
            item.clearEditKey();
            return Confirm::Refused;
        }
        if (other)
            *other = same;
        return Confirm::Conflict;
    }
    item.applyEditKey();
    return Confirm::Applied;
}

void ShortcutData::resolveConflict(ShortcutItem &item, ShortcutItem &other, bool takeOver)
{
    // A non-editable other is never stripped, even when takeOver is true; in that case the
    // recording is dropped.
    if (takeOver && other.canEdit) {
        item.applyEditKey();
        other.deleteKey();
    } else {
        item.clearEditKey();
    }
}

// ---- the window filter ----

namespace {

// Widgets whose key-ups are typing and must not trigger shortcuts.
bool isTextInput(const QObject *o)
{
    return qobject_cast<const QLineEdit *>(o) || qobject_cast<const QTextEdit *>(o)
        || qobject_cast<const QPlainTextEdit *>(o) || qobject_cast<const QAbstractSpinBox *>(o);
}

// Application-wide filter that forwards one window's key-ups to ShortcutData; it is parented to
// the window, so it is deleted along with it.
class ShortcutFilter : public QObject
{
public:
    ShortcutFilter(QWidget *window, std::function<bool(QObject *)> accept)
        : QObject(window)
        , m_window(window)
        , m_accept(std::move(accept))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only widgets' key-ups are handled here; returning false lets every other event continue
        // normally.
        if (event->type() != QEvent::KeyRelease || !watched->isWidgetType() || !m_window)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Key-ups in other top-level windows, dialogs included, are left alone.
        if (widget->window() != m_window)
            return false;
        // An ignored key event travels up to the parents and passes this filter at each; act
        // on its first receiver only.
        auto *key = static_cast<QKeyEvent *>(event);
        // A repeat delivery is the same event object arriving at an ancestor of the last receiver
        // with the same timestamp; the address alone is not enough, because a later event can
        // reuse it.
        if (key == m_lastEvent && m_lastReceiver && widget != m_lastReceiver
            && widget->isAncestorOf(m_lastReceiver)
            && key->timestamp() == m_lastTimestamp)
            return false;
        m_lastEvent = key;
        m_lastReceiver = widget;
        m_lastTimestamp = key->timestamp();

        const QWidget *focus = QApplication::focusWidget();
        // Shortcuts are off when either the receiver or the window's focus widget is a text input.
        if (isTextInput(widget) || (focus && focus->window() == m_window && isTextInput(focus)))
            return false;
        if (m_accept && !m_accept(watched))
            return false;
        // The event is consumed only when an action ran, so unmatched keys still reach the
        // widgets.
        return ShortcutData::GetInstance().onKeyEvent(key);
    }

private:
    // Guarded pointers: a deleted window or last receiver reads as null.
    QPointer<QWidget> m_window;
    std::function<bool(QObject *)> m_accept;
    // Identity of the last handled event; it is only compared, never dereferenced.
    const QKeyEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
    quint64 m_lastTimestamp = 0;
};

} // namespace

void installShortcutFilter(QWidget *window, std::function<bool(QObject *receiver)> accept)
{
    // Without a window or an application instance nothing is installed; each call otherwise
    // installs one new filter.
    if (!window || !qApp)
        return;
    qApp->installEventFilter(new ShortcutFilter(window, std::move(accept)));
}
