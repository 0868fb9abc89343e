#pragma once
// The window's bus of typed events. Each EventCode owns one stream with a payload type fixed
// at compile time; a dispatch queues the value and the stream's listeners receive it later from
// the event loop, in dispatch order. Three codes replay their last value to a late listener.
// Also home of the small enums that several subsystems share by index, and of RemindData.

#include <QtCore/QMetaType>
#include <QtCore/QPointer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QWidget;
class StockInfo;
class NewsModel;
class VideoSecondModel;

enum class EventCode : int {
    changeTheme = 0,
    fastRegister = 1,
    news = 2,
    updateTradeState = 3,
    changeFavorite = 4,
    changeTDRisk = 5,
    changeFutuRisk = 6,
    updateConnectText = 7,
    updateAdvQuote = 8,
    updateFutuPositioned = 9,
    updateDudoPositioned = 10,
    updateDemoPositioned = 11,
    showQuoteWall = 12,
    showVideoList = 13,
    showNewsContent = 14,
    showCalendarFilter = 15,
    showLiDuoLiKong = 16,
    showChartBorder = 17,
    showSearchStock = 18,
    showCaptureLogo = 19,
    showNewSetting = 20,
    showChartMenuSubItem = 21,
    showFavRename = 22,
    showPanelCaptureLogo = 23,
};
inline constexpr int kEventCodeCount = 24;

enum class OPResult : int {
    OP_RESULT_Start = 0,
    OP_RESULT_SUCCESS = 1,
    OP_RESULT_NOT_MODIFY = 2,
    OP_RESULT_NOTFOUND = 3,
    OP_RESULT_INVALID_UID = 4,
    OP_RESULT_INVALID_PARAM = 5,
    OP_RESULT_CACHE_ERROR = 6,
    OP_RESULT_STORAGE_ERROR = 7,
    OP_RESULT_SERVER_ERROR = 8,
    OP_RESULT_VERSION_MISMATCH = 9,
};

// Indexes 1 to 3, 19 and 21 are reserved.
enum class SessionType : int {
    eSessionType_null = 0,
    eSessionType_readNewsZhu = 4,
    eSessionType_readImage = 5,
    eSessionType_market = 6,
    eSessionType_addStockFav = 7,
    eSessionType_addWarn = 8,
    eSessionType_addIndicator = 9,
    eSessionType_addDrawTool = 10,
    eSessionType_delDrawTool = 11,
    eSessionType_newOrder = 12,
    eSessionType_changeOrder = 13,
    eSessionType_closeOrder = 14,
    eSessionType_calendar = 15,
    eSessionType_calendarFilter = 16,
    eSessionType_calendarRemind = 17,
    eSessionType_calendarEffType = 18,
    eSessionType_search = 20,
    eSessionType_clickAD = 22,
};

enum class RemindType : int { warn = 0, info = 1, error = 2, live = 3, notify = 4 };
enum class HeadPickerType : int { Avatar = 0, Feedback = 1, FutureRisk = 2 };
enum class SocketState : int {
    eSocketState_close = 0,
    eSocketState_connecting = 1,
    eSocketState_connected = 2,
};
enum class SkinType : int { Day = 0, Dark = 1 };

// Text form "EnumName.memberName"; the empty text for an index that has no member.
QString enumText(EventCode value);
QString enumText(OPResult value);
QString enumText(SessionType value);
QString enumText(RemindType value);
QString enumText(HeadPickerType value);
QString enumText(SocketState value);
QString enumText(SkinType value);

// A reminder for the reminder strip, posted as the data of "onAddRemindInfo".
struct RemindData
{
    QString message;
    RemindType type = RemindType::info;
    // Builds the optional clickable control shown under the message; the strip owns what it
    // returns. Empty when the reminder has no action.
    std::function<QWidget *()> action;
    std::int64_t showTime = 0;
};
Q_DECLARE_METATYPE(RemindData)

// Payload of a code without data.
using NoPayload = std::monostate;

template <EventCode C> struct EventPayload;
#define TESSALY_EVENT_PAYLOAD(code, type) \
    template <> struct EventPayload<EventCode::code> { using Type = type; };
TESSALY_EVENT_PAYLOAD(changeTheme, std::optional<int>)
TESSALY_EVENT_PAYLOAD(fastRegister, std::optional<int>)
TESSALY_EVENT_PAYLOAD(news, std::optional<QString>)
TESSALY_EVENT_PAYLOAD(updateTradeState, std::shared_ptr<StockInfo>)
TESSALY_EVENT_PAYLOAD(changeFavorite, NoPayload)
TESSALY_EVENT_PAYLOAD(changeTDRisk, NoPayload)
TESSALY_EVENT_PAYLOAD(changeFutuRisk, NoPayload)
TESSALY_EVENT_PAYLOAD(updateConnectText, NoPayload)
TESSALY_EVENT_PAYLOAD(updateAdvQuote, std::shared_ptr<StockInfo>)
TESSALY_EVENT_PAYLOAD(updateFutuPositioned, NoPayload)
TESSALY_EVENT_PAYLOAD(updateDudoPositioned, NoPayload)
TESSALY_EVENT_PAYLOAD(updateDemoPositioned, NoPayload)
TESSALY_EVENT_PAYLOAD(showQuoteWall, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showVideoList, std::shared_ptr<const VideoSecondModel>)
TESSALY_EVENT_PAYLOAD(showNewsContent, std::shared_ptr<const NewsModel>)
TESSALY_EVENT_PAYLOAD(showCalendarFilter, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showLiDuoLiKong, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showChartBorder, NoPayload)
TESSALY_EVENT_PAYLOAD(showSearchStock, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showCaptureLogo, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showNewSetting, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showChartMenuSubItem, std::optional<bool>)
TESSALY_EVENT_PAYLOAD(showFavRename, std::optional<QString>)
TESSALY_EVENT_PAYLOAD(showPanelCaptureLogo, std::optional<bool>)
#undef TESSALY_EVENT_PAYLOAD

template <EventCode C> using EventPayloadT = typename EventPayload<C>::Type;

// The codes whose stream replays its last value to a listener that subscribes later.
constexpr bool eventReplays(EventCode code)
{
    return code == EventCode::changeTheme || code == EventCode::news
        || code == EventCode::updateTradeState;
}

namespace event_detail {
// Runs fn from the event loop of the current thread, after the caller has returned to it.
void postToLoop(std::function<void()> fn);
// A listener's exception must not unwind into the event loop: it is logged instead.
void reportListenerError(EventCode code, const char *what);
}

// Ends a listener's subscription when destroyed (or on cancel()). Move-only.
class EventSubscription
{
public:
    EventSubscription() = default;
    explicit EventSubscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    EventSubscription(EventSubscription &&other) noexcept : m_cancel(std::move(other.m_cancel))
    {
        other.m_cancel = nullptr;
    }
    EventSubscription &operator=(EventSubscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::move(other.m_cancel);
            other.m_cancel = nullptr;
        }
        return *this;
    }
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;
    ~EventSubscription() { cancel(); }
    void cancel()
    {
        if (m_cancel) {
            auto fn = std::move(m_cancel);
            m_cancel = nullptr;
            fn();
        }
    }

private:
    std::function<void()> m_cancel;
};

class EventBase
{
public:
    virtual ~EventBase() = default;
};

// One code's stream. Listeners are called on the dispatching thread's event loop, never inside
// dispatch(); each receives the values dispatched after it subscribed, in order, and, when the
// event replays, the last value dispatched before it subscribed first.
template <typename T> class Event : public EventBase
{
public:
    using Listener = std::function<void(const T &)>;

    Event(EventCode code, bool bSave) : m_code(code), m_state(std::make_shared<State>())
    {
        m_state->bSave = bSave;
        m_state->code = code;
    }

    EventCode code() const { return m_code; }

    // The input side: queue a value for every current listener.
    void sink(T value)
    {
        auto state = m_state;
        if (state->bSave)
            state->last = value;
        const std::uint64_t upTo = state->nextSerial;
        event_detail::postToLoop([state, upTo, value = std::move(value)]() {
            deliver(state, upTo, value);
        });
    }

    // The subscription ends with the returned object, and also when context (if given) is
    // destroyed.
    [[nodiscard]] EventSubscription listen(Listener listener, QObject *context = nullptr)
    {
        auto state = m_state;
        const std::uint64_t serial = state->nextSerial++;
        state->entries.push_back({serial, std::move(listener), context, context != nullptr});
        if (state->bSave && state->last) {
            T replay = *state->last;
            event_detail::postToLoop([state, serial, replay = std::move(replay)]() {
                deliverOne(state, serial, replay);
            });
        }
        std::weak_ptr<State> weak = state;
        return EventSubscription([weak, serial]() {
            if (auto s = weak.lock())
                s->remove(serial);
        });
    }

    bool hasLastValue() const { return m_state->last.has_value(); }

private:
    struct Entry
    {
        std::uint64_t serial;
        Listener listener;
        QPointer<QObject> context;
        bool hasContext;
    };
    struct State
    {
        bool bSave = true;
        EventCode code = EventCode::changeTheme;
        std::optional<T> last;
        std::uint64_t nextSerial = 1;
        std::vector<Entry> entries;

        void remove(std::uint64_t serial)
        {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->serial == serial) {
                    entries.erase(it);
                    return;
                }
            }
        }
        // Copies the listener out: a listener may cancel itself or subscribe others.
        std::optional<Listener> listenerOf(std::uint64_t serial)
        {
            for (auto &entry : entries) {
                if (entry.serial != serial)
                    continue;
                if (entry.hasContext && !entry.context)
                    return std::nullopt;
                return entry.listener;
            }
            return std::nullopt;
        }
    };

    static void deliver(const std::shared_ptr<State> &state, std::uint64_t upTo, const T &value)
    {
        std::vector<std::uint64_t> serials;
        serials.reserve(state->entries.size());
        for (const auto &entry : state->entries) {
            if (entry.serial < upTo)
                serials.push_back(entry.serial);
        }
        for (std::uint64_t serial : serials)
            deliverOne(state, serial, value);
    }
    static void deliverOne(const std::shared_ptr<State> &state, std::uint64_t serial,
                           const T &value)
    {
        auto listener = state->listenerOf(serial);
        if (!listener)
            return;
        try {
            (*listener)(value);
        } catch (const std::exception &error) {
            event_detail::reportListenerError(state->code, error.what());
        } catch (...) {
            event_detail::reportListenerError(state->code, "unknown error");
        }
    }

    EventCode m_code;
    std::shared_ptr<State> m_state;
};

class EventDispatch
{
public:
    static EventDispatch &GetInstance();

    template <EventCode C> void dispatch(EventPayloadT<C> data = EventPayloadT<C>())
    {
        getStream<C>().sink(std::move(data));
    }

    template <EventCode C> Event<EventPayloadT<C>> &getStream()
    {
        return static_cast<Event<EventPayloadT<C>> &>(*mapEvent[std::size_t(C)]);
    }

private:
    EventDispatch();
    std::array<std::unique_ptr<EventBase>, kEventCodeCount> mapEvent;
};
