/*
 * Builds the chart window's K-line and short-quote subscription unions from the panel registries
 * and sends each to the main window only when it differs from the last one sent. The timer drives
 * one pass every kTickMs: server time first, then the optional afterClock hook, then the K-line
 * union, then the short-quote union. The two static last-sent sets are the only state shared
 * between passes. resetForTest empties them.
 */
#include "app/chart/chart_float_panel_subscribe.h"

#include "app/data/user_data.h"
#include "app/shell/multi_window_manager.h"

#include <QtCore/QTimer>

OrderedTextSet ChartFloatPanelSubscribe::vtLastShortQuote;
OrderedTextSet ChartFloatPanelSubscribe::vtLastKlineQuote;

namespace {

void reportIfChanged(OrderedTextSet &last, const OrderedTextSet &set, const QString &op)
{
    // Unchanged contents are not sent again, and last is replaced only after a send, so it always
    // holds what the main window last received.
    if (last.sameElements(set))
        return;
    MultiWindowOperate::EmitToMainWindow(op, {{QStringLiteral("data"), set.toList()}});
    last = set;
}

} // namespace

void ChartFloatPanelSubscribe::setShortSubscribe()
{
    OrderedTextSet set;
    for (BaseShortSubscribe *member : BaseShortSubscribe::GetAllShortPanel())
        member->getShortQuote(set);
    reportIfChanged(vtLastShortQuote, set, QStringLiteral("setShortQuote"));
}

void ChartFloatPanelSubscribe::setKlineSubscribe()
{
    OrderedTextSet set;
    for (BaseKlineSubscribe *member : BaseKlineSubscribe::GetAllKLinePanel())
        member->getKlineQuote(set);
    reportIfChanged(vtLastKlineQuote, set, QStringLiteral("setKLineQuote"));
}

void ChartFloatPanelSubscribe::resetForTest()
{
    vtLastShortQuote.clear();
    vtLastKlineQuote.clear();
}

ChartFloatPanelSubscribeTimer::ChartFloatPanelSubscribeTimer(std::function<void()> afterClock, bool startTimer,
                                                             QObject *parent)
    : QObject(parent), m_afterClock(std::move(afterClock))
{
    // With startTimer false no QTimer exists, timer() returns null, and tick runs only when called
    // directly.
    if (!startTimer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &ChartFloatPanelSubscribeTimer::tick);
    m_timer->start();
}

void ChartFloatPanelSubscribeTimer::tick()
{
    // Server time moves on before afterClock runs, because the hook recomputes offsets from it.
    UserData::GetInstance().updateServerTime();
    if (m_afterClock)
        m_afterClock();
    ChartFloatPanelSubscribe::setKlineSubscribe();
    ChartFloatPanelSubscribe::setShortSubscribe();
}
