// Keyboard shortcuts: defaults, matching of key-ups from a real widget under the offscreen
// platform, the editor's recording, confirmation and conflicts, and the stored form.
#include "setting_fixture.h"

#include "app/core/shortcut_data.h"
#include "app/core/user_default.h"

#include <nlohmann/json.hpp>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace {

using ordered_json = nlohmann::ordered_json;

// Fixture that restores every shortcut to its default before each test and offers a lookup by
// display name and a builder for key-up events.
class ShortcutTest : public SettingTest
{
protected:
    ShortcutData &data = ShortcutData::GetInstance();
    void SetUp() override
    {
        SettingTest::SetUp();
        // The shortcut data is a singleton, so without this reset one test's edits would carry
        // into the next.
        data.setDefault();
    }
    // Looks an item up by its display name; the pointer is dereferenced, so the name must be one
    // of the items.
    ShortcutItem &named(const char *name) { return *data.itemByName(QString::fromUtf8(name)); }
    static QKeyEvent release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Matching reacts to key-ups, so most cases build a release event.
        return QKeyEvent(QEvent::KeyRelease, key, mods);
    }
};

TEST_F(ShortcutTest, DefaultsHaveNoDuplicateKeys)
{
    const auto &items = data.items();
    ASSERT_EQ(items.size(), 40u);
    // The first two items are fixed, and every other item can be edited.
    EXPECT_FALSE(items[0].canEdit);
    EXPECT_FALSE(items[1].canEdit);
    for (size_t i = 2; i < items.size(); ++i)
        EXPECT_TRUE(items[i].canEdit) << i;
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            // Compares whole keys, code and modifiers together, so the same code with different
            // modifiers is no clash.
            EXPECT_FALSE(items[i].key == items[j].key)
                << items[i].name.toStdString() << " / " << items[j].name.toStdString();
        }
    }
    EXPECT_EQ(ShortcutItem::keyLabel(named("添加价格标签").key), QStringLiteral("Shift + S"));
    EXPECT_EQ(ShortcutItem::keyLabel(named("添加水平线").key), QStringLiteral("Shift + O"));
}

TEST_F(ShortcutTest, MatchingFollowsTheHeldModifier)
{
    PostRecorder draw(QStringLiteral("onCreateDrawTool"));
    PostRecorder add(QStringLiteral("onShortcutOpenAddStock"));
    PostRecorder zoom(QStringLiteral("onChartZoomOut"));
    PostRecorder chartSwitch(QStringLiteral("onChartSwitch"));
    PostRecorder remove(QStringLiteral("onDeleteSelectTool"));

    struct Case { int key; Qt::KeyboardModifiers mods; PostRecorder *expect; QVariant data; };
    // Each case names the notification it expects and, where data is set, the integer that
    // notification must carry.
    const Case cases[] = {
        {Qt::Key_O, Qt::ShiftModifier, &draw, 1},                       // horizontal line
        {Qt::Key_S, Qt::ShiftModifier, &draw, 25},                      // price label
        {Qt::Key_Exclam, Qt::ShiftModifier, &draw, 2},                  // Shift + 1 as Qt reports it
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, &add, {}}, // Control wins over Shift
        {Qt::Key_A, Qt::ControlModifier, &add, {}},
        {Qt::Key_Down, Qt::NoModifier, &zoom, {}},
        {Qt::Key_1, Qt::NoModifier, &chartSwitch, 0},
        {Qt::Key_9, Qt::NoModifier, &chartSwitch, 8},
        {Qt::Key_Delete, Qt::NoModifier, &remove, {}},
    };
    for (const Case &c : cases) {
        const int before = c.expect->count();
        QKeyEvent e = release(c.key, c.mods);
        EXPECT_TRUE(data.onKeyEvent(&e)) << c.key;
        ASSERT_EQ(c.expect->count(), before + 1) << c.key;
        if (c.data.isValid()) {
            EXPECT_EQ(c.expect->data.back().toInt(), c.data.toInt()) << c.key;
        }
    }
    const int drawn = draw.count();
    QKeyEvent ctrlO = release(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(data.onKeyEvent(&ctrlO)) << "a Shift shortcut never fires while Control is held";
    QKeyEvent press(QEvent::KeyPress, Qt::Key_O, Qt::ShiftModifier);
    // A key-down never matches, even for a known key.
    EXPECT_FALSE(data.onKeyEvent(&press));
    QKeyEvent unknown = release(Qt::Key_Launch0);
    // A key with no stored code matches nothing.
    EXPECT_FALSE(data.onKeyEvent(&unknown));
    EXPECT_EQ(draw.count(), drawn);
}

TEST_F(ShortcutTest, DeletedKeyRunsNothing)
{
    PostRecorder zoom(QStringLiteral("onChartZoomOut"));
    // deleteKey leaves the item without a key: it is labelled "--" and matches no event.
    named("缩小图表比例").deleteKey();
    EXPECT_EQ(ShortcutItem::keyLabel(named("缩小图表比例").key), QStringLiteral("--"));
    QKeyEvent e = release(Qt::Key_Down);
    EXPECT_FALSE(data.onKeyEvent(&e));
    EXPECT_EQ(zoom.count(), 0);
}

TEST_F(ShortcutTest, FiresOnKeyUpFromAWindowButNotInATextField)
{
    PostRecorder maxChart(QStringLiteral("onChartMax"));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *chart = new QWidget(&window);
    auto *field = new QLineEdit(&window);
    chart->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(chart);
    layout->addWidget(field);
    // The filter serves this window and the events that travel up from its children.
    installShortcutFilter(&window);
    window.show();

    QTest::keyPress(chart, Qt::Key_0);
    EXPECT_EQ(maxChart.count(), 0) << "key-down does nothing";
    QTest::keyRelease(chart, Qt::Key_0);
    EXPECT_EQ(maxChart.count(), 1) << "once, although the release travels up to the window";

    field->setFocus();
    // Key-ups inside a text field are left to the field.
    QTest::keyRelease(field, Qt::Key_0);
    EXPECT_EQ(maxChart.count(), 1);

    QWidget other;
    other.show();
    // This widget has no filter, so its key-up is not matched.
    QTest::keyRelease(&other, Qt::Key_0);
    EXPECT_EQ(maxChart.count(), 1) << "only the window the filter serves";
}

TEST_F(ShortcutTest, WindowPredicateGatesShortcuts)
{
    PostRecorder maxChart(QStringLiteral("onChartMax"));
    QWidget window;
    bool homeHasFocus = false;
    // The predicate is asked on each key-up, and while it returns false no shortcut fires.
    installShortcutFilter(&window, [&](QObject *) { return homeHasFocus; });
    window.show();
    QTest::keyRelease(&window, Qt::Key_0);
    EXPECT_EQ(maxChart.count(), 0);
    homeHasFocus = true;
    QTest::keyRelease(&window, Qt::Key_0);
    EXPECT_EQ(maxChart.count(), 1);
}

TEST_F(ShortcutTest, QtKeysMapToTheStoredCodes)
{
    struct Case { int key; bool keypad; int vk; };
    // Maps a Qt key and a keypad flag to the code the store keeps. The flag changes the code for
    // digits and operators, keypad Enter differs from Return, Backtab shares Tab's code, and a key
    // without a code gives 0.
    const Case cases[] = {
        {Qt::Key_A, false, 65}, {Qt::Key_Z, false, 90}, {Qt::Key_0, false, 48}, {Qt::Key_0, true, 96},
        {Qt::Key_9, true, 105}, {Qt::Key_F1, false, 112}, {Qt::Key_F12, false, 123},
        {Qt::Key_Return, false, 13}, {Qt::Key_Enter, true, 108}, {Qt::Key_Tab, false, 9},
        {Qt::Key_Backtab, false, 9}, {Qt::Key_Space, false, 32}, {Qt::Key_Left, false, 37},
        {Qt::Key_Up, false, 38}, {Qt::Key_Right, false, 39}, {Qt::Key_Down, false, 40},
        {Qt::Key_Delete, false, 46}, {Qt::Key_Asterisk, true, 106}, {Qt::Key_Plus, true, 107},
        {Qt::Key_Minus, true, 109}, {Qt::Key_Slash, true, 111}, {Qt::Key_ParenLeft, false, 57},
        {Qt::Key_Shift, false, 160}, {Qt::Key_Control, false, 162}, {Qt::Key_Alt, false, 164},
        {Qt::Key_Launch0, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortcutData::vkFromQtKey(c.key, c.keypad), c.vk) << std::hex << c.key;
}

TEST_F(ShortcutTest, KeyLabels)
{
    struct Case { ShortcutKey key; const char *label; };
    // ShortcutKey is brace-initialised as code, then the control, shift and alt flags, as the
    // labels below show.
    const Case cases[] = {
        {{0, true, false, false}, "--"},
        {{200, true, false, false}, "Ctrl + "},
        {{65, false, true, false}, "Shift + A"},
        {{112, false, false, true}, "Alt + F1"},
        {{32, false, false, false}, "空格"},
        {{99999, false, false, false}, "1~9"},
        {{108, false, false, false}, "Numpad Enter"},
        {{97, false, false, false}, "Numpad 1"},
        {{16, false, false, false}, "Shift"},
        {{17, false, false, false}, "Ctrl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortcutItem::keyLabel(c.key), QString::fromUtf8(c.label));
}

TEST_F(ShortcutTest, EditorRecordsConfirmsAndResolvesConflicts)
{
    ShortcutItem &zoomIn = named("放大图表比例");
    // An empty edit key means recording has started with nothing captured yet, so the prompt
    // shows.
    zoomIn.editKey = ShortcutKey();
    EXPECT_EQ(zoomIn.getEditText(), QStringLiteral("请按下快捷键，Enter确认"));

    QKeyEvent tab = release(Qt::Key_Tab);
    // Tab is reported on its own and is not recorded.
    EXPECT_EQ(data.recordKey(zoomIn, &tab), ShortcutData::Record::Tab);
    QKeyEvent shiftAlone = release(Qt::Key_Shift, Qt::ShiftModifier);
    // A modifier alone, Shift or Meta, records nothing.
    EXPECT_EQ(data.recordKey(zoomIn, &shiftAlone), ShortcutData::Record::Ignored);
    QKeyEvent metaAlone = release(Qt::Key_Meta, Qt::MetaModifier);
    EXPECT_EQ(data.recordKey(zoomIn, &metaAlone), ShortcutData::Record::Ignored);
    QKeyEvent ctrlAltZ = release(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(data.recordKey(zoomIn, &ctrlAltZ), ShortcutData::Record::Recorded);
    EXPECT_EQ(*zoomIn.editKey, (ShortcutKey{90, true, false, false})) << "one modifier, Control first";
    EXPECT_EQ(zoomIn.getEditText(), QStringLiteral("Ctrl + Z"));
    QKeyEvent enter = release(Qt::Key_Return);
    // Return confirms the edit and is not recorded.
    EXPECT_EQ(data.recordKey(zoomIn, &enter), ShortcutData::Record::Confirm);
    ShortcutItem *other = nullptr;
    // Applied moves the edit key into the item's key and clears the edit.
    EXPECT_EQ(data.confirmEdit(zoomIn, &other), ShortcutData::Confirm::Applied);
    EXPECT_EQ(zoomIn.key, (ShortcutKey{90, true, false, false}));
    EXPECT_FALSE(zoomIn.editKey.has_value());

    // A plain digit is the top bar's; refused with its message.
    zoomIn.editKey = ShortcutKey{52, false, false, false};
    QString message;
    // Refused leaves the old key 90 in place and fills the message with the owning item's name.
    EXPECT_EQ(data.confirmEdit(zoomIn, &other, &message), ShortcutData::Confirm::Refused);
    EXPECT_EQ(message, QStringLiteral("当前快捷键已被“切换顶部报价”占用，请重新设置！"));
    EXPECT_EQ(zoomIn.key.key, 90);
    zoomIn.editKey = ShortcutKey{48, false, false, false}; // plain 0 is allowed, but taken
    // Conflict hands back the other item through the out parameter, so the caller can choose which
    // one keeps the key.
    EXPECT_EQ(data.confirmEdit(zoomIn, &other), ShortcutData::Confirm::Conflict);
    ASSERT_EQ(other, &named("切换选中图表全屏"));
    // false keeps the current keys: zoomIn stays on 90 and the other item on 48.
    data.resolveConflict(zoomIn, *other, false);
    EXPECT_EQ(zoomIn.key.key, 90);
    EXPECT_EQ(other->key.key, 48);
    zoomIn.editKey = ShortcutKey{48, false, false, false};
    ASSERT_EQ(data.confirmEdit(zoomIn, &other), ShortcutData::Confirm::Conflict);
    // true gives 48 to zoomIn and leaves the other item with code 0.
    data.resolveConflict(zoomIn, *other, true);
    EXPECT_EQ(zoomIn.key.key, 48);
    EXPECT_EQ(other->key.key, 0);

    // The key of a fixed item cannot be taken away.
    zoomIn.editKey = ShortcutKey{46, false, false, false};
    // Delete (46) belongs to a fixed item, so the edit is refused instead of being offered as a
    // conflict.
    EXPECT_EQ(data.confirmEdit(zoomIn, &other, &message), ShortcutData::Confirm::Refused);
    EXPECT_EQ(named("选中绘图删除").key.key, 46);
    EXPECT_NE(message.indexOf(QStringLiteral("选中绘图删除")), -1);

    zoomIn.editKey = ShortcutKey();
    // An edit with nothing recorded is dropped.
    EXPECT_EQ(data.confirmEdit(zoomIn, &other), ShortcutData::Confirm::Dropped);

    data.setDefault();
    // setDefault brings back the default code 38.
    EXPECT_EQ(named("放大图表比例").key.key, 38);
}

TEST_F(ShortcutTest, StoredFormRoundTripsAndBadEntriesAreKept)
{
    startMainWindow();
    named("新增图表").key = ShortcutKey{78, false, false, true};
    data.saveToLocal();
    // Stored under "shortcut4" as one JSON object keyed by display name, each value holding the
    // code and the three flags.
    const ordered_json doc = ordered_json::parse(UserDefault::GetStringForKey(QStringLiteral("shortcut4")).toStdString());
    ASSERT_EQ(doc.size(), 40u);
    // Entries keep item order, so the first is the fixed top-bar item.
    EXPECT_EQ(doc.begin().key(), "切换顶部报价");
    EXPECT_EQ(doc["新增图表"], (ordered_json{{"key", 78}, {"control", false}, {"shift", false}, {"alt", true}}));

    data.setDefault();
    // Loading over defaults means the result can only come from the stored text.
    data.loadDataFromLocal();
    EXPECT_EQ(named("新增图表").key, (ShortcutKey{78, false, false, true}));

    // Entries for unknown names are ignored, missing items keep their key, bad entries too.
    named("新增图表").key = ShortcutKey{70, true, false, false};
    UserDefault::SetStringForKey(QStringLiteral("shortcut4"), QString::fromUtf8(R"({
        "未知动作":{"key":65,"control":true,"shift":false,"alt":false},
        "选中图表截图":{"key":"80","control":true,"shift":false,"alt":false},
        "拷贝图表信息到粘贴板":{"key":67,"control":1,"shift":false,"alt":false},
        "放大图表比例":{"key":-5,"control":false,"shift":false,"alt":false},
        "向左滑动图表":[1,2],
        "向右滑动图表":{"key":76,"control":false,"shift":false,"alt":true}})"));
    data.loadDataFromLocal();
    // This item has no entry, so it keeps the 70 set just before.
    EXPECT_EQ(named("新增图表").key, (ShortcutKey{70, true, false, false}));
    // A code given as a string, or a 1 where a flag belongs, is expected to leave these items with
    // the keys checked here.
    EXPECT_EQ(named("选中图表截图").key, (ShortcutKey{80, true, false, false}));
    EXPECT_EQ(named("拷贝图表信息到粘贴板").key, (ShortcutKey{67, true, false, false}));
    // A negative code or a non-object entry leaves the item on its default, 38 and 37.
    EXPECT_EQ(named("放大图表比例").key.key, 38);
    EXPECT_EQ(named("向左滑动图表").key.key, 37);
    // A well-formed entry is still applied when others in the same text are bad.
    EXPECT_EQ(named("向右滑动图表").key, (ShortcutKey{76, false, false, true}));

    UserDefault::SetStringForKey(QStringLiteral("shortcut4"), QStringLiteral("{broken"));
    data.loadDataFromLocal();
    // Text that does not parse changes nothing.
    EXPECT_EQ(named("向右滑动图表").key.key, 76);
}

} // namespace
