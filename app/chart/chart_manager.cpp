/*
 * Keeps this window's lists of chart receivers and routes gateway replies to them. Each delivery
 * walks a snapshot of the registry and filters by role, request period, instrument key or chart
 * id. Receivers register themselves. The base destructor takes them out of both ChartManager and
 * ChartDataManager, so neither singleton keeps a pointer past its receiver's life.
 */
#include "app/chart/chart_manager.h"

#include <algorithm>

// This runs in the base destructor after the derived part is gone, so only pointer identity is
// used; leaving a registry the receiver never joined changes nothing.
ChartReceiver::~ChartReceiver()
{
    ChartManager::GetInstance().unregisterChart(this);
    ChartDataManager::GetInstance().unregisterChart(this);
}

void ChartRegistry::registerChart(ChartReceiver *receiver)
{
    // Null and duplicate registrations are ignored, so a receiver is called at most once per
    // delivery.
    if (receiver && !contains(receiver))
        m_receivers.push_back(receiver);
}

void ChartRegistry::unregisterChart(ChartReceiver *receiver)
{
    // Erase-remove drops the pointer wherever it sits; an unknown pointer leaves the list as it
    // was.
    m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), receiver),
                      m_receivers.end());
}

bool ChartRegistry::contains(const ChartReceiver *receiver) const
{
    return std::find(m_receivers.begin(), m_receivers.end(), receiver) != m_receivers.end();
}

ChartManager &ChartManager::GetInstance()
{
    static ChartManager instance;
    return instance;
}

void ChartManager::updateKline(const QString &codeMarket, const KLine &bar, int period)
{
    forEach([&](ChartReceiver &r) {
        // Quote-wall charts take only first bars, never live updates; a chart with another period
        // or key gets nothing.
        if (r.chartRole() != ChartReceiver::Role::QuoteWall && r.requestPeriod() == period
            && r.chartCodeMarket() == codeMarket)
            r.onUpdateKline(bar);
    });
}

void ChartManager::addFirstKLine(const FirstKLine &bars)
{
    forEach([&](ChartReceiver &r) {
        if (r.requestPeriod() == bars.iPeriod && r.chartCodeMarket() == bars.strCodeMarket)
            r.onFirstKLine(bars);
    });
}

void ChartManager::getHistoryFileName(const HistoryFileResult &result)
{
    forEach([&](ChartReceiver &r) {
        // Matched by chart id alone, so two receivers sharing an id would both get the reply.
        if (r.chartId() == result.iChartId)
            r.onHistoryFileName(result);
    });
}

void ChartManager::onReconnect()
{
    // A chart with no instrument has nothing to ask for; quote-wall charts are left out here too.
    forEach([](ChartReceiver &r) {
        if (r.chartRole() != ChartReceiver::Role::QuoteWall && !r.chartCodeMarket().isEmpty())
            r.reRequest();
    });
}

ChartDataManager &ChartDataManager::GetInstance()
{
    static ChartDataManager instance;
    return instance;
}

void ChartDataManager::getHistoryFileName(const HistoryFileResult &result)
{
    forEach([&](ChartReceiver &r) {
        if (r.chartId() == result.iChartId)
            r.onHistoryFileName(result);
    });
}
