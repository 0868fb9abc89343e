#pragma once
// The trade log of the main window: what was sent to the trade gateway and what the accounts
// answered, one file per run under "trade/", opened at the first successful login. At that
// moment the logs of earlier runs that no server has acknowledged yet are zipped and uploaded,
// each under the user who owned it. Static members only.

#include <QtCore/QString>

#include <optional>

// The fields of a futures order or parked-order request that its trade-log line shows.
struct TradeLogOrder
{
    QString InvestorID;
    QString InstrumentID;
    QString ExchangeID;
    QString Direction;
    QString OffsetFlag;
    std::optional<double> LimitPrice;
    long long Volume = 0;
    QString OrderPriceType;
    QString TimeCondition;
    QString VolumeCondition;
    QString ContingentCondition;
    double StopPrice = 0;
};

class TradeLog
{
public:
    // Opens this run's file (once per run) and starts the upload of the pending earlier logs.
    static void Init();

    static void write(const QString &text);
    static void showMsg(const QString &text) { write(text); }
    static void showErr(const QString &text) { write(QStringLiteral("Error: ") + text); }
    static void futuOrder(const TradeLogOrder &order);
    static void futuParkedOrder(const TradeLogOrder &order);

    // The line text of an order, without time stamp.
    static QString orderText(const TradeLogOrder &order, bool parked);
    // Shortest text that reads back as the same double, ".0" for whole numbers.
    static QString numberText(double value);

    // This run's file name, empty before Init.
    static QString path();
    // Earlier logs still waiting for an acknowledged upload, as "file" names.
    static QStringList pendingFiles();

    static void resetForTest();
};
