#pragma once
// Where bars and history-file lists from the quote gateway meet the charts of this window.
// A chart (pool chart, overlay or quote-wall chart) registers as a ChartReceiver with its
// instrument key, request period and chart id; ChartManager hands each gateway reply to the
// receivers it concerns. ChartDataManager does the same for the charts of the data tool that
// reads the debug server. The managers never own a receiver: a receiver leaves both registries
// when it is destroyed. UI thread only.

#include "app/data/kline.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

// The first bars of an instrument and period, in wire order.
struct FirstKLine
{
    QString strCodeMarket;
    int iPeriod = 0;
    std::vector<KLine> vtKLine;
};

// The gateway's list of history files of a chart's instrument and period.
struct HistoryFileResult
{
    QString strCodeMarket;
    int iChartId = 0;
    int iDirection = 0;
    int iPeriod = 0;
    std::int64_t iTime = 0;
    int iCount = 0;
    QStringList vtFileName;
};

class ChartReceiver
{
public:
    enum class Role { Pool, Overlay, QuoteWall };

    virtual ~ChartReceiver();

    virtual Role chartRole() const = 0;
    virtual int chartId() const = 0;
    // The instrument key ("code.market"), empty while the chart shows none.
    virtual QString chartCodeMarket() const = 0;
    // The QuoteType index the chart asks the gateway for.
    virtual int requestPeriod() const = 0;

    virtual void onUpdateKline(const KLine &bar) { (void)bar; }
    virtual void onFirstKLine(const FirstKLine &bars) { (void)bars; }
    virtual void onHistoryFileName(const HistoryFileResult &result) { (void)result; }
    // The gateway login was renewed: ask again for the bars of this chart.
    virtual void reRequest() {}
};

// One list of registered receivers, in registration order.
class ChartRegistry
{
public:
    void registerChart(ChartReceiver *receiver);
    void unregisterChart(ChartReceiver *receiver);
    bool contains(const ChartReceiver *receiver) const;
    int size() const { return int(m_receivers.size()); }

protected:
    // Runs fn on every receiver still registered when its turn comes, so a receiver that
    // leaves (or removes another) during a delivery is never called afterwards.
    template <typename Fn> void forEach(Fn &&fn) const
    {
        const std::vector<ChartReceiver *> snapshot = m_receivers;
        for (ChartReceiver *r : snapshot) {
            if (contains(r))
                fn(*r);
        }
    }

private:
    std::vector<ChartReceiver *> m_receivers;
};

class ChartManager : public ChartRegistry
{
public:
    static ChartManager &GetInstance();

    // To the pool charts and overlays of that key and request period.
    void updateKline(const QString &codeMarket, const KLine &bar, int period);
    // To every chart, overlay and quote-wall chart of that instrument and request period.
    void addFirstKLine(const FirstKLine &bars);
    // To the chart whose id is the reply's.
    void getHistoryFileName(const HistoryFileResult &result);
    // Every pool chart and overlay that shows an instrument asks for its bars again.
    void onReconnect();
};

class ChartDataManager : public ChartRegistry
{
public:
    static ChartDataManager &GetInstance();

    void getHistoryFileName(const HistoryFileResult &result);
};
