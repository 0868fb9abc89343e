/*
 * Holds the window's settings as a fixed list of SettingItems owned by the SettingData singleton.
 * Each item has a default, whose type fixes its kind, and may have a change action. A screen's
 * change goes through SettingItem::setValue: the value is coerced to the kind and stored, then
 * SettingNotify sends it on and the action is queued for after the current event. In the main
 * window, a delayed save of all items as one JSON text is also scheduled. Changes arriving from
 * other windows use notify true, so they are stored and acted on but not sent back. Hooks, the
 * window link and the item registry are function-local statics.
 */
#include "app/core/setting_data.h"

#include "app/core/json_variant.h"

#include "app/core/event_dispatch.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/skin_mgr.h"
#include "app/core/user_default.h"
#include "app/shell/multi_window.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cmath>

using ordered_json = nlohmann::ordered_json;

namespace {

// Delay of a scheduled save; scheduleSave shows how a burst of changes shares one write.
constexpr int kSaveDelayMs = 300;
const QString kSettingKey = QStringLiteral("setting");

// Function-local, so hooks can be set before the SettingData singleton exists.
SettingData::Hooks &hooks()
{
    static SettingData::Hooks h;
    return h;
}

SettingNotify::WindowLink &link()
{
    static SettingNotify::WindowLink l;
    return l;
}

// Non-owning registry of every constructed SettingItem, filled by the item constructor.
// decodeSetting and getSettingItemByKey search it, while encodeSetting walks m_items.
std::vector<SettingItem *> &allItems()
{
    static std::vector<SettingItem *> items;
    return items;
}

void post(const char *name, const QVariant &data = QVariant())
{
    NotifyCenter::GetInstance().postNotification(QString::fromLatin1(name), data);
}

} // namespace

// ---- SettingItem ----

SettingItem::SettingItem(QString key)
    : m_key(std::move(key))
{
    allItems().push_back(this);
}

void SettingItem::setDefault(const QVariant &value, Action call)
{
    m_value = value;
    // The default's type becomes the kind that coerce checks. For example, i(0) makes a LongLong
    // item, so a later int 5 is stored as qlonglong 5.
    m_kind = value.typeId();
    m_call = std::move(call);
}

void SettingItem::setValueProperty(const QVariant &value)
{
    // Stored as given, without coerce; setValue coerces before calling here.
    m_value = value;
    SettingNotify::notify().notifyAll(*this);
    // A change through the value setter must not wait for some later setValue to be kept.
    if (SettingNotify::isMainWindow())
        SettingData::GetInstance().scheduleSave();
}

void SettingItem::setValue(const QVariant &value, bool notify)
{
    const auto fitted = coerce(value);
    if (!fitted) {
        LogUtils::e(QStringLiteral("setting %1: value of the wrong kind refused").arg(m_key));
        return;
    }
    SettingData &data = SettingData::GetInstance();
    // Takes the path of a change arriving from another window: the value is stored and its action
    // queued, but it never reaches notifyAll, so it is not sent on.
    if (notify) {
        m_value = *fitted;
        data.queueAction(this);
        if (SettingNotify::isMainWindow())
            data.scheduleSave();
        return;
    }
    setValueProperty(*fitted);
    // Only the main window queues the action here; a secondary window queues actions only for
    // changes arriving with notify true.
    if (SettingNotify::isMainWindow())
        data.queueAction(this);
}

std::optional<QVariant> SettingItem::coerce(const QVariant &value) const
{
    const int t = value.typeId();
    switch (m_kind) {
    case QMetaType::Bool:
        if (t == QMetaType::Bool)
            return value;
        return std::nullopt;
    case QMetaType::LongLong: {
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
            || t == QMetaType::ULongLong)
            return QVariant::fromValue<qlonglong>(value.toLongLong());
        if (t == QMetaType::Double) {
            // Integers that crossed a JSON decoder as reals are still integers.
            const double d = value.toDouble();
            // Example: a stored 3 parsed as 3.0 becomes qlonglong 3, while 3.5 or 1e16 are
            // refused. The bound stays below 2^53, below which every integer is exact as a double.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
                return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(d));
        }
        return std::nullopt;
    }
    case QMetaType::Double:
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong
            || t == QMetaType::UInt || t == QMetaType::ULongLong)
            return QVariant(value.toDouble());
        return std::nullopt;
    case QMetaType::QString:
        if (t == QMetaType::QString)
            return value;
        return std::nullopt;
    // Kinds outside the four above, including an item never given a default, accept any value
    // unchanged.
    default:
        return value;
    }
}

void SettingItem::read(const ordered_json &map)
{
    const auto it = map.find(m_key.toStdString());
    if (it == map.end() || it->is_null())
        return;
    const ordered_json &v = *it;
    QVariant taken;
    if (v.is_boolean())
        taken = v.get<bool>();
    else if (v.is_number_integer())
        taken = QVariant::fromValue<qlonglong>(v.get<long long>());
    else if (v.is_number_float())
        taken = v.get<double>();
    else if (v.is_string())
        taken = QString::fromStdString(v.get<std::string>());
    const auto fitted = coerce(taken);
    // An array or object member leaves taken invalid. Because coerce passes any value for kinds
    // outside its switch, this test is what keeps such a member from blanking the item.
    if (!fitted || !taken.isValid()) {
        LogUtils::e(QStringLiteral("stored setting %1 has the wrong kind; kept").arg(m_key));
        return;
    }
    m_value = *fitted;
}

void SettingItem::write(ordered_json &map) const
{
    map[m_key.toStdString()] = JsonVariant::toJson(m_value);
}

SettingItem *SettingItem::getSettingItemByKey(const QString &key)
{
    // Creates the singleton first, so the registry holds the standard items before the search; the
    // first item with the key wins.
    SettingData::GetInstance();
    for (SettingItem *item : allItems()) {
        if (item->m_key == key)
            return item;
    }
    return nullptr;
}

const std::vector<SettingItem *> &SettingItem::sAllItem()
{
    SettingData::GetInstance();
    return allItems();
}

// ---- SettingData ----

struct SettingData::Impl
{
    // Receiver for the save timer, the quit handler and the queued actions. Destroying Impl
    // disconnects them, so none of them runs against a destroyed SettingData.
    QObject context;
    QTimer saveTimer;
    QMetaObject::Connection quitConnection;
};

SettingData &SettingData::GetInstance()
{
    // Built on the first call, which creates every item and applies the defaults.
    static SettingData instance;
    return instance;
}

void SettingData::setHooks(Hooks h)
{
    hooks() = std::move(h);
}

void SettingData::setTimeZoneHook(std::function<void()> updateTimeZone)
{
    hooks().updateTimeZone = std::move(updateTimeZone);
}

SettingData::SettingData()
    : d(std::make_unique<Impl>())
{
    // This order is the creation order that sAllItem returns and the key order of the saved JSON.
    // Every key needs a set call in defaultSetting, which dereferences the looked-up item without
    // a null check.
    static const char *const keys[] = {"tZone", "quoteInterval", "inverColor", "showCurLine",
        "showFlashingPoint", "sharingAllKLine", "skin", "showFrontEnd", "showTradePoint",
        "showLongShort", "bShake", "bShowQuoteWallCard", "fontSize", "KLineRed", "KLineGreen",
        "KLineForecast", "showNewsReminder", "ShowCountdown", "detail", "showGrid",
        "showSelected", "showBuySell", "showPlayWarn", "fuAutoSure", "language", "brightness",
        "fps", "bShowRTrade", "rate", "wakelock", "calenderTypeABList", "calenderFilterState",
        "calenderFilterCountry", "calenderClock", "showTradeData", "showVerticalDrawTool",
        "newsTitle", "layoutType", "layoutType1", "layoutType2", "showCross", "showChartDetail",
        "warnMusicPath", "showKLinePercent", "iMulWindowCount", "foldFutures", "devices",
        "showcase", "tempKlineType", "chartToAll", "tradeConfirmation", "closeConfirmation",
        "showBottomQuote", "showSawtooth", "indicatorToAll",
        // The fourth chart window's own layout, so that it is not stuck on the third's.
        "layoutType3"};
    // Emptied before the items are made, so the registry starts with this object's items in list
    // order.
    allItems().clear();
    for (const char *key : keys)
        m_items.push_back(std::make_unique<SettingItem>(QString::fromLatin1(key)));

    d->saveTimer.setSingleShot(true);
    d->saveTimer.setInterval(kSaveDelayMs);
    QObject::connect(&d->saveTimer, &QTimer::timeout, &d->context, [this] { saveToLocal(); });
    // Without an application object at first use, no save-on-quit is connected.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        d->quitConnection = QObject::connect(app, &QCoreApplication::aboutToQuit, &d->context,
            [this] {
                // A change still waiting on the timer is written before the application exits;
                // with nothing pending, nothing is written.
                if (hasPendingSave())
                    saveToLocal();
            });
    }
    defaultSetting();
}

SettingData::~SettingData()
{
    // Drops the registry's pointers, since the owned items are destroyed along with m_items.
    allItems().clear();
}

void SettingData::defaultSetting()
{
    // i wraps integers as qlonglong, so every integer setting has the LongLong kind that coerce
    // widens to. Calling this again resets every value without sending, running or saving
    // anything.
    auto i = [](long long v) { return QVariant::fromValue<qlonglong>(v); };
    auto b = [](bool v) { return QVariant(v); };
    auto s = [](const char *v) { return QVariant(QString::fromUtf8(v)); };
    // Captures the literal's pointer, which stays valid for the life of the program.
    auto notifyOf = [](const char *name) { return [name] { post(name); }; };
    auto set = [this](const char *key, const QVariant &v, SettingItem::Action call = {}) {
        item(QString::fromLatin1(key))->setDefault(v, std::move(call));
    };

    set("tZone", i(0), [] {
        if (hooks().updateTimeZone)
            hooks().updateTimeZone();
        post("changeTimeZone");
    });
    set("quoteInterval", i(0));
    set("inverColor", b(false), [] {
        SkinMgr::setInverseKLineColor();
        post("onInverseKlineColor");
    });
    set("showCurLine", b(true), notifyOf("repaintChart"));
    set("showFlashingPoint", b(true), notifyOf("repaintChart"));
    set("sharingAllKLine", b(false));
    set("skin", i(1), [this] {
        // Actions run queued, after the change, so they read the newly stored value.
        const int skin = static_cast<int>(intValue(QStringLiteral("skin")));
        SkinMgr::setSkinIndex(skin);
        EventDispatch::GetInstance().dispatch<EventCode::changeTheme>(std::optional<int>(skin));
        post("themeModeNotifi");
    });
    set("showFrontEnd", b(true));
    set("showTradePoint", b(false));
    set("showLongShort", b(false), notifyOf("onShortLongShort"));
    set("bShake", b(true));
    set("bShowQuoteWallCard", b(false));
    set("fontSize", QVariant(16.0));
    set("KLineRed", i(SkinMgr::KLineRedCustom.rgba()));
    set("KLineGreen", i(SkinMgr::KLineGreenCustom.rgba()));
    set("KLineForecast", i(SkinMgr::KLineForecast.rgba()));
    set("showNewsReminder", b(true));
    set("ShowCountdown", b(false), [this] {
        // Posts only when the countdown is switched on.
        if (boolValue(QStringLiteral("ShowCountdown")))
            post("showCountdown");
    });
    set("detail", b(false), notifyOf("onSetDetail"));
    set("showGrid", b(true), notifyOf("repaintChart"));
    set("showSelected", b(true),
        [] { EventDispatch::GetInstance().dispatch<EventCode::showChartBorder>(); });
    set("showBuySell", b(false), notifyOf("repaintChart"));
    set("showPlayWarn", b(false));
    set("fuAutoSure", b(false));
    set("language", i(1), [this] {
        const int index = static_cast<int>(intValue(QStringLiteral("language")));
        if (hooks().loadLanguage)
            hooks().loadLanguage(index, [] { post("setLanguage"); });
        else
            post("setLanguage");
    });
    set("brightness", i(100));
    set("fps", i(1), notifyOf("onSetFps"));
    set("bShowRTrade", b(true), notifyOf("onRefresRTrade"));
    set("rate", i(0));
    set("wakelock", b(false));
    set("calenderTypeABList", s("[1]"));
    set("calenderFilterState", s("全部"));
    set("calenderFilterCountry", s("[]"));
    set("calenderClock", s("[]"));
    set("showTradeData", b(false));
    set("showVerticalDrawTool", b(false));
    set("newsTitle", s("[]"));
    set("layoutType", i(8));
    set("layoutType1", i(8));
    set("layoutType2", i(8));
    set("showCross", b(true));
    set("showChartDetail", b(true), notifyOf("onSetDetail"));
    set("warnMusicPath", s(""), notifyOf("warnMusicChange"));
    set("showKLinePercent", b(true));
    set("iMulWindowCount", i(0));
    set("foldFutures", b(false),
        [this] { post("foldFutu", boolValue(QStringLiteral("foldFutures"))); });
    set("devices", s(""));
    set("showcase", b(true));
    set("tempKlineType", i(0));
    set("chartToAll", b(false), [this] {
        // Because actions are queued, a tempKlineType set in the same event as chartToAll is
        // already stored when this reads it.
        if (boolValue(QStringLiteral("chartToAll")))
            post("chartTypeToAll", static_cast<int>(intValue(QStringLiteral("tempKlineType"))));
    });
    set("tradeConfirmation", b(true));
    set("closeConfirmation", b(false));
    set("showBottomQuote", b(true), notifyOf("updateBottomPanel"));
    set("showSawtooth", b(false), notifyOf("onChangeSawtooth"));
    set("indicatorToAll", b(false));
    set("layoutType3", i(8));
}

void SettingData::loadDataFromLocal()
{
    // Another window may have stored newer settings since this window opened the store.
    if (!SettingNotify::isMainWindow())
        UserDefault::Reload();
    decodeSetting(UserDefault::GetStringForKey(kSettingKey));
}

void SettingData::decodeSetting(const QString &text)
{
    // Empty text, as before any save, keeps the defaults and posts only loadDataComplete; no
    // time-zone or language hook runs.
    if (text.isEmpty()) {
        post("loadDataComplete");
        return;
    }
    const std::string utf8 = text.toStdString();
    // With no callback and no exceptions, bad text yields a discarded value instead of throwing.
    const ordered_json doc = ordered_json::parse(utf8, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogUtils::e(QStringLiteral("stored settings are not a JSON object; current values kept"));
        post("loadDataComplete");
        return;
    }
    // Reading fills values only: no action is queued, nothing is sent and nothing is saved.
    for (SettingItem *it : allItems())
        it->read(doc);
    // The forecast colour is the skin manager's; without this a chosen colour is lost at restart.
    SkinMgr::KLineForecast = QColor::fromRgba(static_cast<quint32>(intValue(QStringLiteral("KLineForecast"))));
    // Listeners of loadDataComplete see the loaded values before the time-zone and language hooks
    // run.
    post("loadDataComplete");
    if (hooks().updateTimeZone)
        hooks().updateTimeZone();
    const int index = static_cast<int>(intValue(QStringLiteral("language")));
    if (hooks().loadLanguage)
        hooks().loadLanguage(index, [] { post("setLanguage"); });
    else
        post("setLanguage");
}

QString SettingData::encodeSetting() const
{
    ordered_json map = ordered_json::object();
    for (const auto &it : m_items)
        it->write(map);
    // dump with no indent gives one compact line, and ordered_json keeps the order in which the
    // items wrote their keys.
    return QString::fromStdString(map.dump());
}

void SettingData::saveToLocal()
{
    // Stopped first so a pending timer does not write a second time; in a secondary window this
    // cancels the save and writes nothing.
    d->saveTimer.stop();
    if (!SettingNotify::isMainWindow())
        return;
    UserDefault::SetStringForKey(kSettingKey, encodeSetting());
}

// Example: changes at 0 ms and 250 ms give one write at 300 ms; a change at 350 ms starts a new
// timer that writes at 650 ms.
void SettingData::scheduleSave()
{
    if (!SettingNotify::isMainWindow())
        return;
    // The first change of a burst starts the clock; later ones ride along, so a steady stream
    // of changes still reaches the disk every kSaveDelayMs.
    if (!d->saveTimer.isActive())
        d->saveTimer.start();
}

bool SettingData::hasPendingSave() const
{
    return d->saveTimer.isActive();
}

bool SettingData::setValueForKey(const QString &key, const QVariant &data)
{
    SettingItem *it = item(key);
    if (!it) {
        LogUtils::e(QStringLiteral("setting change for an unknown key ignored: ") + key);
        return false;
    }
    // Checked here so the caller learns of the refusal; setValue would only log it.
    if (!it->coerce(data)) {
        LogUtils::e(QStringLiteral("setting change of the wrong kind ignored: ") + key);
        return false;
    }
    it->setValue(data, false);
    return true;
}

namespace {
// Example: "chart2" maps to layoutType1. An unknown window reads layoutType2 but gets nullptr for
// a write, so setLayoutType ignores it.
const char *layoutKeyForWindow(const QString &windowKey, bool forWrite)
{
    if (windowKey == QLatin1String("main"))
        return "layoutType";
    if (windowKey == QLatin1String("chart2"))
        return "layoutType1";
    if (windowKey == QLatin1String("chart3"))
        return "layoutType2";
    if (windowKey == QLatin1String("chart4"))
        return "layoutType3";
    return forWrite ? nullptr : "layoutType2";
}
} // namespace

int SettingData::getLayoutType() const
{
    return static_cast<int>(intValue(QString::fromLatin1(layoutKeyForWindow(SettingNotify::currentWindowKey(), false))));
}

void SettingData::setLayoutType(int layout)
{
    if (const char *key = layoutKeyForWindow(SettingNotify::currentWindowKey(), true))
        item(QString::fromLatin1(key))->setValue(QVariant::fromValue<qlonglong>(layout));
}

// Linear search over the owned items; returns nullptr for an unknown key.
SettingItem *SettingData::item(const QString &key) const
{
    for (const auto &it : m_items) {
        if (it->key() == key)
            return it.get();
    }
    return nullptr;
}

bool SettingData::boolValue(const QString &key) const
{
    const SettingItem *it = item(key);
    // An unknown key gives false, 0, 0.0 or an empty text, and values convert through QVariant, so
    // these getters never fail.
    return it && it->value().toBool();
}

long long SettingData::intValue(const QString &key) const
{
    const SettingItem *it = item(key);
    return it ? it->value().toLongLong() : 0;
}

double SettingData::doubleValue(const QString &key) const
{
    const SettingItem *it = item(key);
    return it ? it->value().toDouble() : 0.0;
}

QString SettingData::stringValue(const QString &key) const
{
    const SettingItem *it = item(key);
    return it ? it->value().toString() : QString();
}

void SettingData::queueAction(SettingItem *item)
{
    if (!item->m_call)
        return;
    // After the current event, so that an action sees every setting changed with it.
    QTimer::singleShot(0, &d->context, [item] {
        if (item->m_call)
            item->m_call();
    });
}

// ---- SettingNotify ----

void SettingNotify::setWindowLink(WindowLink l)
{
    link() = std::move(l);
}

const SettingNotify::WindowLink &SettingNotify::windowLink()
{
    return link();
}

QString SettingNotify::currentWindowKey()
{
    // Order of precedence: the link's explicit key, then the process's current multi-window, then
    // "main".
    if (!link().windowKey.isEmpty())
        return link().windowKey;
    if (MultiWindow::_currentWindow)
        return MultiWindow::_currentWindow->key;
    return QStringLiteral("main");
}

bool SettingNotify::isMainWindow()
{
    // Worked out on every call rather than cached, so a window key set after start-up takes
    // effect.
    return currentWindowKey() == QLatin1String("main");
}

SettingNotify &SettingNotify::notify()
{
    // The constructor registers the onDataChange observer, so changes are applied only once this
    // object exists; init builds it.
    static SettingNotify instance;
    return instance;
}

void SettingNotify::init()
{
    notify();
}

SettingNotify::SettingNotify()
{
    // Only secondary windows receive "dataSynchronize"; the test is made per message so that a
    // window whose identity is fixed after this point still behaves as its kind.
    NotifyCenter::GetInstance().addObserver(QStringLiteral("onDataChange"), [](const QVariant &data) {
        if (isMainWindow())
            return;
        const QVariantMap message = data.toMap();
        const QString key = message.value(QStringLiteral("key")).toString();
        SettingItem *item = SettingData::GetInstance().item(key);
        if (!item) {
            LogUtils::e(QStringLiteral("synchronised setting with an unknown key ignored: ") + key);
            return;
        }
        // notify true: the value is stored and its action queued, and nothing is sent back.
        item->setValue(message.value(QStringLiteral("data")), true);
    });
}

void SettingNotify::notifyAll(const SettingItem &item)
{
    const QVariantMap data{{QStringLiteral("key"), item.key()}, {QStringLiteral("data"), item.value()}};
    const WindowLink &l = link();
    // The main window broadcasts to the chart windows. A secondary window uses its link to the
    // main window, or else the process's multi-window channel with a JSON message of op, key and
    // data. With none of these, nothing is sent.
    if (isMainWindow()) {
        if (l.broadcast)
            l.broadcast(QStringLiteral("dataSynchronize"), data);
    } else if (l.emitToMainWindow) {
        l.emitToMainWindow(QStringLiteral("setSetting"), data);
    } else if (MultiWindow::_currentWindow) {
        const ordered_json message{{"op", "setSetting"}, {"key", item.key().toStdString()},
            {"data", JsonVariant::toJson(item.value())}};
        MultiWindow(QStringLiteral("main"), 0).emit_(QString::fromStdString(message.dump()));
    }
}
