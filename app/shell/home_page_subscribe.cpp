/*
 * Builds each of the four subscription unions by asking every registered member of its kind,
 * compares the union with the set sent last, and hands it to the matching request when it changed.
 * The four remembered sets are process-wide statics shared by every pass. HomePageSubscribeTimer
 * drives a filtered pass each second and an unfiltered one after each gateway login, and the
 * unfiltered pass resends everything regardless of the remembered sets.
 */
#include "app/shell/home_page_subscribe.h"

#include "app/chart/chart_manager.h"
#include "app/core/notify_center.h"
#include "app/data/kline.h"
#include "app/data/user_data.h"
#include "app/info/news_data_manager.h"
#include "app/net/handle_msg.h"
#include "app/net/socket_helper.h"
#include "app/net/trade_subscribe_request.h"

#include <QtCore/QTimer>

OrderedTextSet HomePageSubscribe::vtLastShortQuote;
OrderedTextSet HomePageSubscribe::vtLastAdvQuote;
OrderedTextSet HomePageSubscribe::vtLastKlineQuote;
OrderedTextSet HomePageSubscribe::vtLastLongShort;

namespace {

// Steps 3 and 4 of a pass: false when the filter is on and nothing changed; otherwise the
// set becomes the remembered one and the caller sends it.
bool takeIfChanged(OrderedTextSet &last, const OrderedTextSet &set, bool bFilter)
{
    // With the filter off the set is always taken, which is how a forced pass resends an unchanged
    // union.
    if (bFilter && last.sameElements(set))
        return false;
    last = set;
    return true;
}

} // namespace

void HomePageSubscribe::setShortSubscribe(bool bFilter)
{
    OrderedTextSet set;
    for (BaseShortSubscribe *member : BaseShortSubscribe::GetAllShortPanel())
        member->getShortQuote(set);
    if (takeIfChanged(vtLastShortQuote, set, bFilter))
        HandleMsg::GetInstance().reqestShortQuote(set.toList());
}

void HomePageSubscribe::setAdvQuoteSubscribe(bool bFilter)
{
    OrderedTextSet set;
    for (BaseAdvQuoteSubscribe *member : BaseAdvQuoteSubscribe::GetAllAdvPanel())
        member->getAdvQuote(set);
    if (takeIfChanged(vtLastAdvQuote, set, bFilter))
        HandleMsg::GetInstance().requestAdvQuote(set.toList());
}

void HomePageSubscribe::setKlineSubscribe(bool bFilter)
{
    OrderedTextSet set;
    for (BaseKlineSubscribe *member : BaseKlineSubscribe::GetAllKLinePanel())
        member->getKlineQuote(set);
    if (takeIfChanged(vtLastKlineQuote, set, bFilter))
        HandleMsg::GetInstance().requestAllKlineQuote(klineItems(set));
}

void HomePageSubscribe::setLongShortSubscribe(bool bFilter)
{
    // Returning before the set is built leaves vtLastLongShort as it was, so the first pass after
    // connecting compares against the set sent before the drop.
    if (SocketHelper::m_eTradeSocketState != eSocketState_connected)
        return;
    OrderedTextSet set;
    for (BaseLongShortSubscribe *member : BaseLongShortSubscribe::GetAllPanel()) {
        const QString code = member->longShortCodeMarket();
        // A member without an instrument contributes nothing.
        if (!code.isEmpty())
            set.insert(code);
    }
    if (takeIfChanged(vtLastLongShort, set, bFilter))
        TradeSubscribeRequest::sendSubscriptionsPer(set.toList());
}

void HomePageSubscribe::clearLastKlineQuote() { vtLastKlineQuote.clear(); }

std::vector<KLineQuoteItem> HomePageSubscribe::klineItems(const OrderedTextSet &keys)
{
    std::vector<KLineQuoteItem> items;
    // Room is reserved for every key even though invalid ones are dropped, so the vector never
    // reallocates.
    items.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString &key : keys) {
        KLineQuoteItem item(key);
        if (item.isValid())
            items.push_back(std::move(item));
    }
    return items;
}

void HomePageSubscribe::resetForTest()
{
    vtLastShortQuote.clear();
    vtLastAdvQuote.clear();
    vtLastKlineQuote.clear();
    vtLastLongShort.clear();
}

HomePageSubscribeTimer::HomePageSubscribeTimer(std::function<void()> afterTick, bool startTimer, QObject *parent)
    : QObject(parent), m_afterTick(std::move(afterTick))
{
    // The observer id is kept so that the destructor can remove the callback, which captures this.
    m_observer = NotifyCenter::GetInstance().addObserver(QStringLiteral("netConnectSuccess"),
                                                         [this](const QVariant &) { onNetConnectSuccess(); });
    if (startTimer) {
        m_timer = new QTimer(this);
        // The timer is parented to this object, so it stops and is deleted along with it.
        m_timer->setInterval(kTickMs);
        connect(m_timer, &QTimer::timeout, this, &HomePageSubscribeTimer::tick);
        m_timer->start();
    }
}

HomePageSubscribeTimer::~HomePageSubscribeTimer() { NotifyCenter::GetInstance().removeCallback(m_observer); }

void HomePageSubscribeTimer::tick()
{
    HomePageSubscribe::setShortSubscribe();
    HomePageSubscribe::setAdvQuoteSubscribe();
    HomePageSubscribe::setKlineSubscribe();
    HomePageSubscribe::setLongShortSubscribe();
    // This runs after the four passes and before afterTick, so the hook sees this second's server
    // time.
    UserData::GetInstance().updateServerTime();
    if (m_afterTick)
        m_afterTick();
}

void HomePageSubscribeTimer::onNetConnectSuccess()
{
    // The reminders are cleared before the unions are resent, and the charts and news ask again
    // only after the subscriptions have gone out.
    NotifyCenter::GetInstance().postNotification(QStringLiteral("onRemoveAllRemindInfo"));
    HomePageSubscribe::setShortSubscribe(false);
    HomePageSubscribe::setAdvQuoteSubscribe(false);
    HomePageSubscribe::setKlineSubscribe(false);
    HomePageSubscribe::setLongShortSubscribe(false);
    ChartManager::GetInstance().onReconnect();
    NewsDataManager::GetInstance().onReconnect();
}
