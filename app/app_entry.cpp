#include "app/app_entry.h"

#include "app/core/global.h"
#include "app/core/json_variant.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/setting_data.h"
#include "app/core/skin_mgr.h"
#include "app/core/user_default.h"
#include "app/chart/chart_float_panel_subscribe.h"
#include "app/data/favorites_data.h"
#include "app/data/stock_data.h"
#include "app/data/trade_time_download.h"
#include "app/data/user_data.h"
#include "app/data/time_zone_data.h"
#include "app/l10n/language_setting.h"
#include "app/l10n/s.h"
#include "app/net/handle_msg.h"
#include "app/net/notice_messages.h"
#include "app/net/session_mgr.h"
#include "app/net/socket_helper.h"
#include "app/net/user_data_requests.h"
#include "app/shell/home_page_subscribe.h"
#include "app/shell/multi_window.h"
#include "app/shell/multi_window_manager.h"
#include "app/shell/placeholder_view.h"

#include "embed/engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <memory>

namespace App {

namespace {

QVariant eventName(const DataEvent& e)
{
    return QJsonDocument::fromJson(e.data.toString().toUtf8()).object().value(QStringLiteral("event")).toVariant();
}

// The keys secondary windows run under; the main window listens to each from its start, so that
// nothing a window sends right after it opens goes unheard.
const QStringList& secondaryKeys()
{
    static const QStringList keys{QStringLiteral("chart2"), QStringLiteral("chart3"), QStringLiteral("chart4"),
                                  QStringLiteral("trade"),  QStringLiteral("video"),  QStringLiteral("minQuote")};
    return keys;
}

// What the main window hears from its secondary windows, until the window manager takes this
// over: their preference writes and setting changes, which only the main window stores. A
// window sends them on its own key or to "main"; either way the sender was stamped by the main
// process, not the sender.
void handleSecondaryMessage(const DataEvent& e)
{
    if (e.type != DataEventType::user || !e.from || e.from->isEmpty() || *e.from == QLatin1String("main"))
        return;
    // The chart windows the window manager opened are its own to answer.
    if (MultiWindowManager::GetInstance().window(*e.from))
        return;
    QVariantMap message = QJsonDocument::fromJson(e.data.toString().toUtf8()).object().toVariantMap();
    const QString op = message.take(QStringLiteral("op")).toString();
    if (op == QLatin1String("setDefault"))
        UserDefault::applyForwardedWrite(message);
    else if (op == QLatin1String("setSetting"))
        SettingData::GetInstance().setValueForKey(message.value(QStringLiteral("key")).toString(),
                                                  message.value(QStringLiteral("data")));
}

// ---- Settings between windows -------------------------------------------------------------
// Until the window manager owns the list of open windows, this is the one place that links the
// settings of this window to the others: the main window sends "dataSynchronize" to every
// secondary window that is open (chart, trade and video windows alike, so that a language or
// skin change reaches them all), a secondary window sends "setSetting" to the main window, and
// a secondary window turns the main window's "dataSynchronize" into "onDataChange".

// The secondary windows connected to the main window and not closed since.
QSet<QString>& openSecondaryWindows()
{
    static QSet<QString> keys;
    return keys;
}

// "op" first, then "key" when there is one, then the other entries: the order the peers expect
// of {"op", "key", "data"}.
QString windowMessage(const QString& op, const QVariantMap& data)
{
    nlohmann::ordered_json message{{"op", op.toStdString()}};
    if (data.contains(QStringLiteral("key")))
        message["key"] = JsonVariant::toJson(data.value(QStringLiteral("key")));
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        if (it.key() != QLatin1String("key"))
            message[it.key().toStdString()] = JsonVariant::toJson(it.value());
    return QString::fromStdString(message.dump());
}

// Every connected secondary window, trade and video windows included, gets the message.
void emitToSecondaryWindows(const QString& op, const QVariantMap& data)
{
    const QString text = windowMessage(op, data);
    for (const QString& key : std::as_const(openSecondaryWindows()))
        MultiWindow(key, 0).emit_(text);
}

void linkSettingsToOtherWindows(QObject* owner)
{
    const auto& self = MultiWindow::_currentWindow;
    SettingNotify::WindowLink link;
    link.windowKey = self->key;
    if (MultiWindow::IsMainWindow()) {
        link.broadcast = &emitToSecondaryWindows;
    } else if (MultiWindow::IsMinQuoteWindow()) {
        // Its own process with no main window to reach: its changes stay its own.
        link.emitToMainWindow = [](const QString&, const QVariantMap&) {};
    } else {
        link.emitToMainWindow = [](const QString& op, const QVariantMap& data) {
            MultiWindow(QStringLiteral("main"), 0).emit_(windowMessage(op, data));
        };
        if (DataEventStream* stream = self->events())
            QObject::connect(stream, &DataEventStream::event, owner, [](const DataEvent& e) {
                if (e.type != DataEventType::user || e.from != QStringLiteral("main"))
                    return;
                const QJsonObject message = QJsonDocument::fromJson(e.data.toString().toUtf8()).object();
                if (message.value(QStringLiteral("op")).toString() == QLatin1String("dataSynchronize"))
                    NotifyCenter::GetInstance().postNotification(QStringLiteral("onDataChange"),
                                                                 message.toVariantMap());
            });
    }
    SettingNotify::setWindowLink(std::move(link));
}

// ---- Core services ------------------------------------------------------------------------
// The start of every window, in this order: the preferences store, the language hook, the
// start-up state (writable path, log, platform data, time zones, tours, guide), the other hooks
// of the settings, then the settings themselves, so that texts and time offsets are in place
// before the first screen. False when the writable directory or the log cannot be made.
bool startCoreServices()
{
    const auto& self = MultiWindow::_currentWindow;
    QString error;
    if (!UserDefault::Init(&error))
        qWarning().noquote() << "preferences unavailable:" << error;
    l10n::connectLanguageSetting();
    error.clear();
    if (!Global::Init(self->key, &error)) {
        qWarning().noquote() << "start-up state unavailable:" << error;
        return false;
    }
    SettingData::setTimeZoneHook([] { TimeZoneData::UpdateTimeZone(); });
    SkinMgr::setInstrumentRecolour([] { StockData::GetInstance().updateColor(); });
    // Secondary windows apply the main window's broadcasts from their start on.
    if (!MultiWindow::IsMainWindow() && !MultiWindow::IsMinQuoteWindow())
        SettingNotify::init();
    SettingData::GetInstance().loadDataFromLocal();
    // The chart, trade and video windows show the user's skin from their first screen; the main
    // window's login page and the mini-quote window choose their own.
    if (MultiWindow::IsChartWindow() || MultiWindow::IsTradeWindow() || MultiWindow::IsVideoWindow())
        SkinMgr::setSkinIndex(int(SettingData::GetInstance().intValue(QStringLiteral("skin"))));
    return true;
}

// The main window's listeners of secondary windows, one per key; lives with the main view.
// A chart window's copy of the favourites follows the main window: re-read after each change
// the main window has written, and after a login with the user it names.
void followMainWindowFavourites(QObject* owner)
{
    DataEventStream* stream = MultiWindow::_currentWindow->events();
    if (!stream)
        return;
    QObject::connect(stream, &DataEventStream::event, owner, [](const DataEvent& e) {
        if (e.type != DataEventType::user || e.from != QStringLiteral("main"))
            return;
        QVariantMap message = QJsonDocument::fromJson(e.data.toString().toUtf8()).object().toVariantMap();
        const QString op = message.take(QStringLiteral("op")).toString();
        if (op == QLatin1String("FavoritesChange")) {
            FavoritesData::GetInstance().onFavoritesChange(message);
        } else if (op == QLatin1String("loginSuccess")) {
            UserData::GetInstance().unpackFloatData(message);
            FavoritesData::GetInstance().loadFloatFromLocal();
        }
    });
}

// The message layer beside the window's first page: its receive queue and 100 ms loop, and
// the stores that live for the whole window. In the main window also the window manager, the
// home page's 1 s subscription pass and what the home page does once a login succeeded; in a
// chart window its own 1 s pass that reports its quote lists to the main window. The
// mini-quote window runs its own loop when its window starts it.
void startMessageLayer(QObject* owner)
{
    if (MultiWindow::IsMinQuoteWindow())
        return;
    const auto& self = MultiWindow::_currentWindow;
    if (!MultiWindow::IsMainWindow())
        SocketHelper::registMsgPacket(self->index);
    HandleMsg::GetInstance();
    FavoritesData::setUsageRecorder(
        [](const QString& code, bool added) { SessionMgr::GetInstance().addStockFav(code, added); });
    if (!MultiWindow::IsMainWindow()) {
        TradeTime::followMainWindow(owner);
        // The catalogue the main window saved; a window without one waits for the next start.
        StockData::GetInstance().downloadFile();
        if (MultiWindow::IsChartWindow()) {
            new ChartFloatPanelSubscribeTimer([] { TimeZoneData::UpdateTimeDiffHour(); }, true, owner);
            followMainWindowFavourites(owner);
        }
        return;
    }

    MultiWindowManager::GetInstance();
    new HomePageSubscribeTimer([] { TimeZoneData::UpdateTimeDiffHour(); }, true, owner);
    TradeTime::GetInstance().setLoadedCallback(
        [] { emitToSecondaryWindows(QString::fromLatin1(TradeTime::kLoadedOp), {}); });
    const auto observer = NotifyCenter::GetInstance().addObserver(QStringLiteral("loginSuccess"), [](const QVariant&) {
        TradeTime::GetInstance().download();
        FavoritesData::GetInstance().onLoginSuccess();
        NoticeMessages::sendGetMessage();
        if (!UserData::GetInstance().isVisitor)
            UserDataRequests::requestCoinNum();
        MultiWindowManager::GetInstance().init();
    });
    QObject::connect(owner, &QObject::destroyed, [observer] { NotifyCenter::GetInstance().removeCallback(observer); });
}

class SecondaryWatch : public QObject {
public:
    using QObject::QObject;
    void watch(const QString& key)
    {
        if (key.isEmpty() || key == QLatin1String("main") || m_windows.contains(key))
            return;
        auto window = std::make_shared<MultiWindow>(key, 0);
        if (DataEventStream* stream = window->events())
            QObject::connect(stream, &DataEventStream::event, this, [key](const DataEvent& e) {
                if (e.type == DataEventType::system && eventName(e) == QLatin1String("windowClose"))
                    openSecondaryWindows().remove(key);
                else
                    handleSecondaryMessage(e);
            });
        m_windows.insert(key, std::move(window));
    }

private:
    QHash<QString, std::shared_ptr<MultiWindow>> m_windows;
};

QPointer<SecondaryWatch>& secondaryWatch()
{
    static QPointer<SecondaryWatch> watch;
    return watch;
}

// Test-only: a preference write asked for by the probe's "probeSetDefault" {key, type, data}:
// through this window's store, or with "via": "self" as a raw message on the window's own key.
template <typename Send>
void probeWritePreference(const QJsonObject& m, const Send& send)
{
    const QString key = m.value(QStringLiteral("key")).toString();
    const QString type = m.value(QStringLiteral("type")).toString();
    const QJsonValue data = m.value(QStringLiteral("data"));
    if (m.value(QStringLiteral("via")).toString() == QLatin1String("self")) {
        send({{QStringLiteral("op"), QStringLiteral("setDefault")}, {QStringLiteral("key"), key},
              {QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
        return;
    }
    if (type == QLatin1String("bool"))
        UserDefault::SetBoolForKey(key, data.toBool());
    else if (type == QLatin1String("int"))
        UserDefault::SetIntForKey(key, data.toInteger());
    else if (type == QLatin1String("double"))
        UserDefault::SetDoubleForKey(key, data.toDouble());
    else if (type == QLatin1String("string"))
        UserDefault::SetStringForKey(key, data.toString());
    else if (type == QLatin1String("list"))
        UserDefault::SetStringListForKey(key, data.toVariant().toStringList());
}

std::function<void()>& probeReport()
{
    static std::function<void()> report;
    return report;
}

// Test-only: with TESSALY_TEST_PROBE set, the window reports itself on stdout and, in a
// secondary window, to the main window, and answers a few ops, so end-to-end tests can watch
// real window processes. Nothing of it runs in a normal start.
void startTestProbe(const QStringList& arguments, QObject* owner)
{
    if (qEnvironmentVariableIsEmpty("TESSALY_TEST_PROBE"))
        return;
    const auto& self = MultiWindow::_currentWindow;
    std::printf("probe ready %s %d\n", qPrintable(self->key), self->index);
    std::fflush(stdout);
    if (MultiWindow::IsMainWindow() || MultiWindow::IsMinQuoteWindow())
        return;
    // A secondary window talks to the main window on its own key, which the main window observes.
    auto send = [](const QJsonObject& message) {
        MultiWindow::_currentWindow->emit_(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    };
    if (DataEventStream* stream = self->events()) {
        QObject::connect(stream, &DataEventStream::event, owner, [send](const DataEvent& e) {
            if (e.type != DataEventType::user || e.from != QStringLiteral("main"))
                return;
            const QJsonObject message = QJsonDocument::fromJson(e.data.toString().toUtf8()).object();
            const QString op = message.value(QStringLiteral("op")).toString();
            if (op == QLatin1String("probeClose"))
                MultiWindow::_currentWindow->close();
            else if (op == QLatin1String("probeSetDefault"))
                probeWritePreference(message, send);
            else if (op == QLatin1String("probeSetSetting")) {
                // A change made in this window, the way a screen makes it.
                if (SettingItem* item = SettingData::GetInstance().item(message.value(QStringLiteral("key")).toString()))
                    item->setValue(message.value(QStringLiteral("data")).toVariant());
            } else if (op != QLatin1String("dataSynchronize"))
                send({{QStringLiteral("op"), QStringLiteral("echo")},
                      {QStringLiteral("from"), e.from.value_or(QString())},
                      {QStringLiteral("data"), e.data.toString()}});
        });
    }
    // What the window's texts were each time "setLanguage" was posted during its start, and
    // each time-zone change the window applies later.
    auto languageTexts = std::make_shared<QJsonArray>();
    NotifyCenter::GetInstance().addObserver(QStringLiteral("setLanguage"), [languageTexts](const QVariant&) {
        languageTexts->append(messageByKey(QStringLiteral("country1")));
    });
    auto settingsReport = [] {
        const SettingData& settings = SettingData::GetInstance();
        return QJsonObject{{QStringLiteral("tZone"), settings.intValue(QStringLiteral("tZone"))},
                           {QStringLiteral("language"), settings.intValue(QStringLiteral("language"))},
                           {QStringLiteral("iTimeDiffSecond"), qint64(TimeZoneData::iTimeDiffSecond)}};
    };
    NotifyCenter::GetInstance().addObserver(QStringLiteral("changeTimeZone"), [send, settingsReport](const QVariant&) {
        QJsonObject report = settingsReport();
        report.insert(QStringLiteral("op"), QStringLiteral("probeTimeZone"));
        send(report);
    });
    // Reported once the window has started and the event loop turns: its first frame. Scheduled
    // from the start's end, since the keyring may turn the event loop while the store opens.
    NotifyCenter::GetInstance().addObserver(QStringLiteral("favoriteChange"), [send](const QVariant&) {
        QJsonArray codes;
        for (const auto& info : FavoritesData::GetInstance().vtFavorite)
            codes.append(info->strCodeMarket);
        send({{QStringLiteral("op"), QStringLiteral("probeFavorites")}, {QStringLiteral("codes"), codes}});
    });
    probeReport() = [owner, send, arguments, languageTexts, settingsReport] {
        QTimer::singleShot(0, owner, [send, arguments, languageTexts, settingsReport] {
            const auto& self = MultiWindow::_currentWindow;
            send({{QStringLiteral("op"), QStringLiteral("probe")},
                  {QStringLiteral("key"), self->key},
                  {QStringLiteral("index"), self->index},
                  {QStringLiteral("args"), QJsonArray::fromStringList(arguments)},
                  {QStringLiteral("languageTexts"), *languageTexts},
                  {QStringLiteral("settings"), settingsReport()}});
        });
    };
}

} // namespace

QStringList windowArguments(const QStringList& arguments)
{
    QStringList result = arguments;
    if (!result.isEmpty() && result.first() == QLatin1String("-minQuote"))
        result.prepend(QStringLiteral("{\"key\":\"minQuote\", \"index\": 0}"));
    return result;
}

void watchSecondaryWindow(const QString& key)
{
    if (SecondaryWatch* watch = secondaryWatch()) {
        watch->watch(key);
        if (!key.isEmpty() && key != QLatin1String("main"))
            openSecondaryWindows().insert(key);
    }
}

QWidget* startWindow(embed::Engine& engine, const QStringList& rawArguments)
{
    const QStringList arguments = windowArguments(rawArguments);
    MultiWindow::attachMessenger(engine.appMessenger());
    MultiWindow::init(arguments);
    const auto& self = MultiWindow::_currentWindow;

    QString title;
    if (!arguments.isEmpty() && !arguments.first().startsWith(QLatin1Char('-')))
        title = QJsonDocument::fromJson(arguments.first().toUtf8()).object().value(QStringLiteral("title")).toString();
    auto* view = new PlaceholderView(self->key, self->index, title);

    linkSettingsToOtherWindows(view);
    startTestProbe(arguments, view);
    startCoreServices();
    startMessageLayer(view);
    if (probeReport())
        probeReport()();

    if (MultiWindow::IsMainWindow()) {
        // No shell to save state yet: a close request of the window system simply closes.
        if (DataEventStream* stream = self->events())
            QObject::connect(stream, &DataEventStream::event, view, [](const DataEvent& e) {
                if (e.type == DataEventType::system && eventName(e) == QLatin1String("windowShouldClose"))
                    MultiWindow::_currentWindow->close();
                else
                    handleSecondaryMessage(e);
            });
        auto* watch = new SecondaryWatch(view);
        secondaryWatch() = watch;
        for (const QString& key : secondaryKeys())
            watch->watch(key);
    }
    return view;
}

} // namespace App
