/*
 * Keeps, in the main window, a map from chart key to the MultiWindow of each open chart window,
 * plus a list of windows that said "close" but whose event queue may still run. CreateWindow picks
 * the lowest free key, builds the start argument and hands the answer to addChartWindow, which
 * stores the window and listens to its events. handleChildEvent applies each message to that
 * window's entry, the favourites hooks, preferences or settings, and removes the entry on "close"
 * or the system windowClose event. Every change to the map rewrites the stored window count, which
 * init reads to reopen that many windows one after another.
 */
#include "app/shell/multi_window_manager.h"

#include "app/core/json_variant.h"
#include "app/core/log_utils.h"
#include "app/core/setting_data.h"
#include "app/core/user_default.h"
#include "app/data/stock_data.h"
#include "app/data/stock_info.h"
#include "app/data/user_data.h"
#include "app/net/socket_helper.h"
#include "app/shell/data_event.h"
#include "app/shell/multi_window.h"

#include <nlohmann/json.hpp>

#include <QtCore/QSizeF>

#include <algorithm>
#include <optional>

using ordered_json = nlohmann::ordered_json;

const QString MultiWindowOperate::Close = QStringLiteral("close");

namespace {

// Chart windows are numbered from 2, so with kMaxChartWindows 3 the keys are chart2, chart3 and
// chart4.
constexpr int kFirstChartNumber = 2;
const QString kChartPrefix = QStringLiteral("chart");
const QString kWindowCountKey = QStringLiteral("iMulWindowCount");

// A function-local static, so the hooks exist whenever a setter or a handler first reaches them.
MultiWindowManager::FavoritesHooks &favoritesHooks()
{
    static MultiWindowManager::FavoritesHooks hooks;
    return hooks;
}

// A list of texts, or nothing when the value is not an array of strings only.
std::optional<QStringList> textList(const ordered_json &value)
{
    // Any non-array or any non-string element gives nullopt, so a partly valid list never replaces
    // a window's codes; an empty array gives an empty list.
    if (!value.is_array())
        return std::nullopt;
    QStringList list;
    for (const auto &item : value) {
        if (!item.is_string())
            return std::nullopt;
        list.append(QString::fromStdString(item.get<std::string>()));
    }
    return list;
}

QString chartKey(int number) { return kChartPrefix + QString::number(number); }

// Only exact keys pass: "chart2" does, "chart5" and "chart02" do not.
bool isChartKey(const QString &key)
{
    for (int n = kFirstChartNumber; n < kFirstChartNumber + MultiWindowManager::kMaxChartWindows; ++n) {
        if (key == chartKey(n))
            return true;
    }
    return false;
}

void logDropped(const QString &key, const QString &why)
{
    LogUtils::e(QStringLiteral("message of window ") + key + QStringLiteral(" dropped: ") + why);
}

} // namespace

void MultiWindowManager::setFavoritesHooks(FavoritesHooks hooks) { favoritesHooks() = std::move(hooks); }

MultiWindowManager &MultiWindowManager::GetInstance()
{
    static MultiWindowManager *instance = new MultiWindowManager; // lives as long as the process
    return *instance;
}

MultiWindowManager::MultiWindowManager()
{
    BaseShortSubscribe::constract();
    constractKlineSubscribe();
}

MultiWindowManager::~MultiWindowManager() = default;

// ordered_json keeps insertion order, so "op" stays first and the other entries follow in
// QVariantMap's key order. Example: op "refresh", data {"op": "x", "code": "A"} gives
// {"op":"refresh","code":"A"}; the data's own "op" is skipped so it cannot replace the real one.
QString MultiWindowManager::buildMessage(const QString &op, const QVariantMap &data)
{
    ordered_json message = ordered_json::object();
    message["op"] = op.toStdString();
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.key() != QLatin1String("op"))
            message[it.key().toStdString()] = JsonVariant::toJson(it.value());
    }
    return QString::fromStdString(message.dump());
}

std::shared_ptr<MultiWindow> MultiWindowManager::window(const QString &key) const
{
    const auto it = m_windows.find(key);
    return it == m_windows.end() ? nullptr : it->second;
}

void MultiWindowManager::EmitToWindow(const QString &key, const QString &op, const QVariantMap &data)
{
    // A key not in the map, closed or never opened, sends nothing and reports nothing.
    if (const auto target = window(key))
        target->emit_(buildMessage(op, data));
}

void MultiWindowManager::Broadcase(const QString &op, const QVariantMap &data)
{
    if (m_windows.empty())
        return;
    // The text is built once and the same string goes to each window; with no windows nothing is
    // built.
    const QString text = buildMessage(op, data);
    for (const auto &[key, target] : m_windows)
        target->emit_(text);
}

void MultiWindowManager::Close()
{
    // The main window is told before the close call, while this window's channel still works;
    // without a current window nothing happens.
    if (!MultiWindow::_currentWindow)
        return;
    MultiWindowOperate::EmitToMainWindow(MultiWindowOperate::Close);
    MultiWindow::_currentWindow->close();
}

void MultiWindowOperate::EmitToMainWindow(const QString &op, const QVariantMap &data)
{
    // The current window's emit_ sends on its own key with itself as sender, which is exactly the
    // pairing handleChildEvent accepts.
    if (const auto &self = MultiWindow::_currentWindow)
        self->emit_(MultiWindowManager::buildMessage(op, data));
}

void MultiWindowManager::storeWindowCount()
{
    // Only the number of open chart windows is stored, not their keys; a missing setting item
    // means nothing is written.
    if (SettingItem *item = SettingData::GetInstance().item(kWindowCountKey))
        item->setValue(QVariant::fromValue<qlonglong>(openChartWindowCount()));
}

void MultiWindowManager::listen(const std::shared_ptr<MultiWindow> &target)
{
    // Without a stream the window stays stored but is never heard. The handler captures the key,
    // not the pointer, so each event looks the window up afresh and is dropped once the window is
    // gone.
    DataEventStream *stream = target->events();
    if (!stream)
        return;
    const QString key = target->key;
    // One connection per stream: a reused window's stream is already connected.
    disconnect(stream, nullptr, this, nullptr);
    connect(stream, &DataEventStream::event, this, [this, key](const DataEvent &e) { handleChildEvent(key, e); });
}

bool MultiWindowManager::addChartWindow(const std::shared_ptr<MultiWindow> &target)
{
    if (!target || !isChartKey(target->key) || m_windows.count(target->key) != 0)
        return false;
    // Clearing closed lets a window object that had closed count its quote codes again.
    target->closed = false;
    // A window of this key that said "close" and was never reused stops being heard.
    m_reuse.erase(std::remove_if(m_reuse.begin(), m_reuse.end(),
                                 [&target](const std::shared_ptr<MultiWindow> &old) {
                                     return old->key == target->key && old != target;
                                 }),
                  m_reuse.end());
    // The map shares ownership of the window; its entry and the stored count change together.
    m_windows[target->key] = target;
    listen(target);
    storeWindowCount();
    return true;
}

void MultiWindowManager::removeWindow(const QString &key)
{
    // Erasing a key that is absent still rewrites the count.
    m_windows.erase(key);
    storeWindowCount();
}

void MultiWindowManager::CreateWindow(CreateDone done)
{
    // The full check comes first, so at most two of the three numbers are taken and the loop below
    // always ends within 2 to 4. Example: with chart2 and chart4 open it picks chart3; with none
    // open, chart2.
    if (openChartWindowCount() >= kMaxChartWindows) {
        if (done)
            done(false, QString());
        return;
    }
    int number = kFirstChartNumber;
    while (m_windows.count(chartKey(number)) != 0)
        ++number;
    const QString key = chartKey(number);
    const QString title = QStringLiteral("Tessaly（分屏") + QString::number(number) + QStringLiteral("）");
    // The futures and simulated hand-over data join the start argument once their managers
    // exist; a chart window starts without them and asks with "initOtherWindow".
    QVariantMap start{{QStringLiteral("key"), key}, {QStringLiteral("index"), number}, {QStringLiteral("title"), title}};
    // packFloatData may add entries to start; any entry named key, index or title is skipped below
    // because those are written first.
    UserData::GetInstance().packFloatData(start);
    // Key and index first, as a window reads its identity.
    const QString text = [&] {
        ordered_json j = ordered_json::object();
        j["key"] = key.toStdString();
        j["index"] = number;
        j["title"] = title.toStdString();
        for (auto it = start.cbegin(); it != start.cend(); ++it) {
            if (!j.contains(it.key().toStdString()))
                j[it.key().toStdString()] = JsonVariant::toJson(it.value());
        }
        return QString::fromStdString(j.dump());
    }();
    const QSizeF size(1280, 720);
    MultiWindow::create(
        key, number, text, size, title,
        [this, done](std::shared_ptr<MultiWindow> created, const QString &error) {
            if (!created) {
                LogUtils::e(QStringLiteral("chart window not opened: ") + error);
                if (done)
                    done(false, error);
                return;
            }
            const bool stored = addChartWindow(created);
            if (done)
                done(stored, stored ? QString() : QStringLiteral("window key already open"));
        },
        this);
}

void MultiWindowManager::init(std::function<void()> done)
{
    // A repeated call, even while the first sequence still runs, calls done at once without
    // waiting.
    if (m_bInitialized || m_bInitRunning) {
        if (done)
            done();
        return;
    }
    m_bInitRunning = true;
    const long long count = SettingData::GetInstance().intValue(kWindowCountKey);
    // Example: a stored count of 5 opens 3 windows, and -1 opens none.
    initNext(static_cast<int>(std::clamp<long long>(count, 0, kMaxChartWindows)), std::move(done));
}

void MultiWindowManager::initNext(int remaining, std::function<void()> done)
{
    if (remaining <= 0) {
        m_bInitialized = true;
        m_bInitRunning = false;
        if (done)
            done();
        return;
    }
    // Each step waits for the previous answer whatever its outcome, so a failed open still uses up
    // one of the remaining attempts.
    CreateWindow([this, remaining, done](bool, const QString &) { initNext(remaining - 1, done); });
}

void MultiWindowManager::getShortQuote(OrderedTextSet &set)
{
    // Closed windows contribute nothing; codes wanted by several windows collapse into one set
    // entry.
    for (const auto &[key, target] : m_windows) {
        if (!target->closed)
            for (const QString &code : target->shortQuoteCodes)
                set.insert(code);
    }
}

void MultiWindowManager::getKlineQuote(OrderedTextSet &set)
{
    for (const auto &[key, target] : m_windows) {
        if (!target->closed)
            for (const QString &code : target->klineCodes)
                set.insert(code);
    }
}

void MultiWindowManager::handleChildEvent(const QString &key, const DataEvent &event)
{
    const auto target = window(key);
    // Parsing with exceptions off never throws; broken text becomes a discarded value that fails
    // is_object.
    const ordered_json message = ordered_json::parse(event.data.toString().toStdString(), nullptr, false);
    if (!message.is_object()) {
        logDropped(key, QStringLiteral("not a JSON object"));
        return;
    }
    // Of system events only windowClose is handled. The queue index comes from the map entry, else
    // from the key's digits ("chart3" gives 3), and a reuse-list entry of the same key overrides
    // it and is removed.
    if (event.type == DataEventType::system) {
        if (message.value("event", std::string()) != "windowClose")
            return;
        // After "close" the window is no longer in the map, but its queue is still registered.
        int index = target ? target->index : key.mid(kChartPrefix.size()).toInt();
        for (auto it = m_reuse.begin(); it != m_reuse.end();) {
            if ((*it)->key == key) {
                index = (*it)->index;
                it = m_reuse.erase(it); // windows are not reused on this system
            } else {
                ++it;
            }
        }
        SocketHelper::unregistMsgPacket(index);
        removeWindow(key);
        return;
    }
    // The main process stamps the sender; a message on this key from another window is not its.
    if (event.from.value_or(QString()) != key) {
        logDropped(key, QStringLiteral("sent by ") + event.from.value_or(QStringLiteral("nobody")));
        return;
    }
    if (!target) {
        logDropped(key, QStringLiteral("the window is not open"));
        return;
    }
    const std::string op = message.value("op", std::string());
    const auto data = message.find("data");
    // A valid list replaces the window's previous codes entirely rather than adding to them.
    if (op == "setKLineQuote" || op == "setShortQuote") {
        const auto list = data == message.end() ? std::nullopt : textList(*data);
        if (!list) {
            logDropped(key, QString::fromStdString(op) + QStringLiteral(" without a list of texts"));
            return;
        }
        (op == "setKLineQuote" ? target->klineCodes : target->shortQuoteCodes) = *list;
    } else if (op == "close") {
        // The window enters m_reuse once and leaves the map; its stream stays connected, so the
        // later windowClose system event still arrives and unregisters the queue.
        if (std::find(m_reuse.begin(), m_reuse.end(), target) == m_reuse.end())
            m_reuse.push_back(target);
        removeWindow(key);
    } else if (op == "addFavorites" || op == "removeFavorites") {
        // Missing or non-string data gives an empty code, which is looked up like any other.
        const QString code = data != message.end() && data->is_string()
                                 ? QString::fromStdString(data->get<std::string>())
                                 : QString();
        const auto stock = StockData::GetInstance().getStock(code);
        if (!stock) {
            logDropped(key, QString::fromStdString(op) + QStringLiteral(" of an unknown instrument ") + code);
            return;
        }
        const auto &hooks = favoritesHooks();
        // Additions pass tip true; an unset hook for the op is logged as dropped.
        if (op == "addFavorites" && hooks.addFavorites)
            hooks.addFavorites(stock, true);
        else if (op == "removeFavorites" && hooks.removeFavorites)
            hooks.removeFavorites(stock);
        else
            logDropped(key, QString::fromStdString(op) + QStringLiteral(": no favourites store"));
    } else if (op == "setDefault") {
        // The whole message minus "op" is forwarded, so the write's fields sit beside "op" at the
        // top level.
        QVariantMap write = JsonVariant::toVariant(message).toMap();
        write.remove(QStringLiteral("op"));
        if (!UserDefault::applyForwardedWrite(write))
            logDropped(key, QStringLiteral("setDefault refused"));
    } else if (op == "setSetting") {
        // The setting name is the top-level "key" (empty when absent) and the value is "data";
        // without "data" nothing is written and the message is logged as refused.
        const std::string settingKey = message.value("key", std::string());
        if (data == message.end()
            || !SettingData::GetInstance().setValueForKey(QString::fromStdString(settingKey), JsonVariant::toVariant(*data)))
            logDropped(key, QStringLiteral("setSetting refused"));
    }
}
