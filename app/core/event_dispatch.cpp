/*
 * Implements the out-of-line half of the event bus: posting a delivery onto the current thread's
 * event loop, logging a listener's exception, building the singleton's stream for each EventCode,
 * and turning the shared enums into "EnumName.memberName" text. Event::sink and Event::listen call
 * postToLoop, so every delivery and replay runs later from the loop, never inside dispatch or
 * listen. deliverOne calls reportListenerError when a listener throws.
 */
#include "app/core/event_dispatch.h"

#include "app/core/log_utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <utility>

namespace event_detail {

void postToLoop(std::function<void()> fn)
{
    // A per-thread receiver keeps delivery on the thread that dispatched.
    static thread_local QObject *receiver = nullptr;
    // The receiver is created on the thread's first post and reused after that. A QObject belongs
    // to the thread that created it, so the queued call runs on that thread once control is back
    // in its event loop. A thread with no running event loop never runs fn.
    if (!receiver)
        receiver = new QObject();
    QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
}

void reportListenerError(EventCode code, const char *what)
{
    // Logged as an error line such as "event EventCode.news listener failed: bad cast". The other
    // listeners of the same delivery still run, because deliverOne catches per listener.
    LogUtils::e(QStringLiteral("event %1 listener failed: %2")
                    .arg(enumText(code), QString::fromUtf8(what)));
}

} // namespace event_detail

namespace {

template <std::size_t... I>
void fillEvents(std::array<std::unique_ptr<EventBase>, kEventCodeCount> &events,
                std::index_sequence<I...>)
{
    ((events[I] = std::make_unique<Event<EventPayloadT<EventCode(I)>>>(
          EventCode(I), eventReplays(EventCode(I)))),
     ...);
}

template <typename E, std::size_t N>
QString textOf(const char *enumName, const std::pair<E, const char *> (&names)[N], E value)
{
    // A linear search, so the order of a table does not matter. A value with no entry, such as
    // SessionType(19), gives the empty text.
    for (const auto &entry : names) {
        if (entry.first == value)
            return QString::fromLatin1(enumName) + QLatin1Char('.')
                + QString::fromLatin1(entry.second);
    }
    return QString();
}

// Pairs a member with its own name as written, so enumText(SkinType::Dark) yields "SkinType.Dark".
#define N(E, m) std::pair<E, const char *>{E::m, #m}

} // namespace

EventDispatch &EventDispatch::GetInstance()
{
    // Built on the first call, once per process. The constructor fills all 24 slots before any
    // stream can be reached.
    static EventDispatch instance;
    return instance;
}

EventDispatch::EventDispatch()
{
    fillEvents(mapEvent, std::make_index_sequence<kEventCodeCount>());
}

QString enumText(EventCode value)
{
    static const std::pair<EventCode, const char *> names[] = {
        N(EventCode, changeTheme), N(EventCode, fastRegister), N(EventCode, news),
        N(EventCode, updateTradeState), N(EventCode, changeFavorite), N(EventCode, changeTDRisk),
        N(EventCode, changeFutuRisk), N(EventCode, updateConnectText),
        N(EventCode, updateAdvQuote), N(EventCode, updateFutuPositioned),
        N(EventCode, updateDudoPositioned), N(EventCode, updateDemoPositioned),
        N(EventCode, showQuoteWall), N(EventCode, showVideoList), N(EventCode, showNewsContent),
        N(EventCode, showCalendarFilter), N(EventCode, showLiDuoLiKong),
        N(EventCode, showChartBorder), N(EventCode, showSearchStock),
        N(EventCode, showCaptureLogo), N(EventCode, showNewSetting),
        N(EventCode, showChartMenuSubItem), N(EventCode, showFavRename),
        N(EventCode, showPanelCaptureLogo),
    };
    return textOf("EventCode", names, value);
}

QString enumText(OPResult value)
{
    static const std::pair<OPResult, const char *> names[] = {
        N(OPResult, OP_RESULT_Start), N(OPResult, OP_RESULT_SUCCESS),
        N(OPResult, OP_RESULT_NOT_MODIFY), N(OPResult, OP_RESULT_NOTFOUND),
        N(OPResult, OP_RESULT_INVALID_UID), N(OPResult, OP_RESULT_INVALID_PARAM),
        N(OPResult, OP_RESULT_CACHE_ERROR), N(OPResult, OP_RESULT_STORAGE_ERROR),
        N(OPResult, OP_RESULT_SERVER_ERROR), N(OPResult, OP_RESULT_VERSION_MISMATCH),
    };
    return textOf("OPResult", names, value);
}

QString enumText(SessionType value)
{
    static const std::pair<SessionType, const char *> names[] = {
        N(SessionType, eSessionType_null), N(SessionType, eSessionType_readNewsZhu),
        N(SessionType, eSessionType_readImage), N(SessionType, eSessionType_market),
        N(SessionType, eSessionType_addStockFav), N(SessionType, eSessionType_addWarn),
        N(SessionType, eSessionType_addIndicator), N(SessionType, eSessionType_addDrawTool),
        N(SessionType, eSessionType_delDrawTool), N(SessionType, eSessionType_newOrder),
        N(SessionType, eSessionType_changeOrder), N(SessionType, eSessionType_closeOrder),
        N(SessionType, eSessionType_calendar), N(SessionType, eSessionType_calendarFilter),
        N(SessionType, eSessionType_calendarRemind),
        N(SessionType, eSessionType_calendarEffType), N(SessionType, eSessionType_search),
        N(SessionType, eSessionType_clickAD),
    };
    return textOf("SessionType", names, value);
}

QString enumText(RemindType value)
{
    static const std::pair<RemindType, const char *> names[] = {
        N(RemindType, warn), N(RemindType, info), N(RemindType, error), N(RemindType, live),
        N(RemindType, notify),
    };
    return textOf("RemindType", names, value);
}

QString enumText(HeadPickerType value)
{
    static const std::pair<HeadPickerType, const char *> names[] = {
        N(HeadPickerType, Avatar), N(HeadPickerType, Feedback), N(HeadPickerType, FutureRisk),
    };
    return textOf("HeadPickerType", names, value);
}

QString enumText(SocketState value)
{
    static const std::pair<SocketState, const char *> names[] = {
        N(SocketState, eSocketState_close), N(SocketState, eSocketState_connecting),
        N(SocketState, eSocketState_connected),
    };
    return textOf("SocketState", names, value);
}

QString enumText(SkinType value)
{
    static const std::pair<SkinType, const char *> names[] = {
        N(SkinType, Day), N(SkinType, Dark),
    };
    return textOf("SkinType", names, value);
}
