#pragma once
// Bars and chart periods shared by the quote handlers, the subscriptions and the chart: one bar
// (KLine) and its wire form, the period enum whose index is the wire value, the key of a K-line
// subscription with the period the gateway supplies, one downloadable history file, and the
// reader of a downloaded history file (gzip of 48-byte bars).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

class QByteArrayView;

// One bar as the gateway sends it: six little-endian int64, prices times 1e6.
struct S_KLine
{
    std::int64_t time = 0;
    std::int64_t high = 0;
    std::int64_t open = 0;
    std::int64_t low = 0;
    std::int64_t close = 0;
    std::int64_t volume = 0;

    static constexpr int kWireSize = 48;
    // Reads one record from exactly kWireSize bytes.
    static S_KLine fromWire(const char *bytes);
    // From the read position of a message reader (readInt64, as MsgPacket).
    template <typename Reader> static S_KLine readFrom(Reader &msg)
    {
        S_KLine bar;
        bar.time = msg.readInt64();
        bar.high = msg.readInt64();
        bar.open = msg.readInt64();
        bar.low = msg.readInt64();
        bar.close = msg.readInt64();
        bar.volume = msg.readInt64();
        return bar;
    }
};

struct KLine
{
    std::int64_t iTime = 0; // start of the bar, seconds since 1970
    double fHigh = 0;
    double fOpen = 0;
    double fLow = 0;
    double fClose = 0;
    std::int64_t iVolume = 0; // never negative

    KLine() = default;
    explicit KLine(const S_KLine &wire);
    void copy(const KLine &other) { *this = other; }
    bool operator==(const KLine &) const = default;
};

enum class QuoteType : int {
    QuoteType_TICK = 0,
    QuoteType_MINUTE,
    QuoteType_Item5MINUTES,
    QuoteType_Item30MINUTES,
    QuoteType_HOUR,
    QuoteType_DAILY,
    QuoteType_WEEKLY,
    QuoteType_MONTHLY,
    QuoteType_QUARTERLY,
    QuoteType_ANNUAL,
    QuoteType_2min,
    QuoteType_3min,
    QuoteType_4min,
    QuoteType_10min,
    QuoteType_15min,
    QuoteType_20min,
    QuoteType_2hour,
    QuoteType_3hour,
    QuoteType_4hour,
    QuoteType_6hour,
    QuoteType_8hour,
    QuoteType_12hour,
    QuoteType_timeShar1min,
    QuoteType_MAX,
};

enum class BillboardType : int { Trade = 0, Long, Short };
enum class ChartYAxis : int { Right = 0, Left };
enum class ChartStyle : int { Line = 0, Bar };

// "QuoteType." and the member's name; the empty text for an index without a member.
QString enumText(QuoteType value);
QString enumText(BillboardType value);
QString enumText(ChartYAxis value);
QString enumText(ChartStyle value);

// The period the gateway is asked for when a chart shows `period`: the gateway supplies 1, 5
// and 30 minutes, hours and longer, and the chart builds the rest from them.
QuoteType subscribedPeriod(QuoteType period);
// The period of a wire index, or nothing for an index outside the enum (QuoteType_MAX included).
std::optional<QuoteType> quoteTypeFromIndex(int index);

// Key of a K-line subscription.
struct KLineQuoteItem
{
    QString strCodeMarket;
    int iPeriod = 0;

    KLineQuoteItem() = default;
    KLineQuoteItem(QString codeMarket, int period) : strCodeMarket(std::move(codeMarket)), iPeriod(period) {}
    // Parses "key:period index" and stores the subscribed period. A text without ":" or with a
    // period that is no QuoteType index keeps the key with iPeriod -1, which isValid() reports,
    // so a malformed key never asks the gateway for an unknown period.
    explicit KLineQuoteItem(const QString &text);
    bool isValid() const { return iPeriod >= 0 && !strCodeMarket.isEmpty(); }
    bool operator==(const KLineQuoteItem &) const = default;
};

// One file of the history list of an instrument and period.
struct HistoryFile
{
    QString strName;
    int iSort = 0;
    int iVersion = 0;
    int iStartTime = 0;
    int iEndTime = 0;
    int iTryCount = 0;
    bool bDownloaded = false;
    QString strUrl;
    QString strSaveName;

    // Parses the gateway's file name "name.version.start.end.sort"; nothing when it does not
    // have five parts or a number part is not a whole number.
    static std::optional<HistoryFile> fromGatewayName(const QString &fileName);

    // strUrl = base + key + "/" + period + "/" + name, the key and the name percent-encoded as
    // path segments (brackets kept); strSaveName = name "." version. The flag is not used.
    void initUrl(const QString &ossBase, const QString &codeMarket, int period, bool lastFile);
    // The same with the base from the configuration key "oss".
    void initUrl(const QString &codeMarket, int period, bool lastFile);
};

// Inflates a gzip stream (one or more members) with its CRC checks. Nothing, with the reason in
// error, for an empty input, a stream that is cut short or corrupt, or a result above maxSize.
std::optional<QByteArray> gunzipBytes(QByteArrayView gz, QString *error = nullptr,
                                      qsizetype maxSize = qsizetype(512) * 1024 * 1024);

// Reads a downloaded history file: gzip of consecutive S_KLine records. Either every bar of the
// file, in file order, or nothing with the reason in error (empty, truncated or corrupt stream,
// or a size that is not a whole number of records).
std::optional<std::vector<KLine>> parseHistoryFile(QByteArrayView gz, QString *error = nullptr);
