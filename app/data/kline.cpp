/*
 * Converts between gateway wire forms and the bar and period types, and reads downloaded history
 * files. fromWire and the KLine constructor turn one 48-byte record into prices scaled by 1e-6.
 * The enumText overloads map enum values to "Type.member" text through nameOf. quoteTypeFromIndex
 * and subscribedPeriod feed the KLineQuoteItem text parser. HistoryFile parses gateway file names
 * and builds download paths. gunzipBytes inflates a payload, which parseHistoryFile then slices
 * into bars.
 */
#include "app/data/kline.h"

#include "app/core/config_base.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QtEndian>

#include <zlib.h>

#include <array>
#include <climits>

namespace {

// Sized QuoteType_MAX + 1 so that the sentinel itself has a name: enumText(QuoteType_MAX) yields
// "QuoteType.QuoteType_MAX".
constexpr std::array<const char *, int(QuoteType::QuoteType_MAX) + 1> kQuoteTypeNames = {
    "QuoteType_TICK",    "QuoteType_MINUTE",  "QuoteType_Item5MINUTES", "QuoteType_Item30MINUTES",
    "QuoteType_HOUR",    "QuoteType_DAILY",   "QuoteType_WEEKLY",       "QuoteType_MONTHLY",
    "QuoteType_QUARTERLY", "QuoteType_ANNUAL", "QuoteType_2min",        "QuoteType_3min",
    "QuoteType_4min",    "QuoteType_10min",   "QuoteType_15min",        "QuoteType_20min",
    "QuoteType_2hour",   "QuoteType_3hour",   "QuoteType_4hour",        "QuoteType_6hour",
    "QuoteType_8hour",   "QuoteType_12hour",  "QuoteType_timeShar1min", "QuoteType_MAX",
};

// Negative indexes and indexes at or past N give an empty QString, so a value cast from an unknown
// integer, such as ChartYAxis(2), prints as empty text.
template <std::size_t N>
QString nameOf(const char *prefix, const std::array<const char *, N> &names, int index)
{
    if (index < 0 || index >= int(N))
        return QString();
    return QString::fromLatin1(prefix) + QLatin1Char('.') + QString::fromLatin1(names[index]);
}

// Every error report goes through here, so callers may pass a null error pointer.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

S_KLine S_KLine::fromWire(const char *bytes)
{
    // Field i is read from byte offset 8 * i. The aggregate order (time, high, open, low, close,
    // volume) must match the wire order.
    auto at = [bytes](int i) { return qFromLittleEndian<std::int64_t>(bytes + 8 * i); };
    return S_KLine{at(0), at(1), at(2), at(3), at(4), at(5)};
}

// Prices are scaled down by 1e6, so 1234500000 becomes 1234.5. A negative wire volume is stored as
// 0.
KLine::KLine(const S_KLine &wire)
    : iTime(wire.time), fHigh(double(wire.high) * 1e-6), fOpen(double(wire.open) * 1e-6),
      fLow(double(wire.low) * 1e-6), fClose(double(wire.close) * 1e-6),
      iVolume(wire.volume < 0 ? 0 : wire.volume)
{
}

QString enumText(QuoteType value)
{
    return nameOf("QuoteType", kQuoteTypeNames, int(value));
}

QString enumText(BillboardType value)
{
    static constexpr std::array<const char *, 3> names = {"Trade", "Long", "Short"};
    return nameOf("BillboardType", names, int(value));
}

QString enumText(ChartYAxis value)
{
    static constexpr std::array<const char *, 2> names = {"Right", "Left"};
    return nameOf("ChartYAxis", names, int(value));
}

QString enumText(ChartStyle value)
{
    static constexpr std::array<const char *, 2> names = {"Line", "Bar"};
    return nameOf("ChartStyle", names, int(value));
}

// For example, a 15-minute chart subscribes to 5-minute bars. TICK, DAILY and the other periods
// not listed here are returned unchanged.
QuoteType subscribedPeriod(QuoteType period)
{
    switch (period) {
    case QuoteType::QuoteType_timeShar1min:
    case QuoteType::QuoteType_2min:
    case QuoteType::QuoteType_3min:
    case QuoteType::QuoteType_4min:
        return QuoteType::QuoteType_MINUTE;
    case QuoteType::QuoteType_10min:
    case QuoteType::QuoteType_15min:
    case QuoteType::QuoteType_20min:
        return QuoteType::QuoteType_Item5MINUTES;
    case QuoteType::QuoteType_2hour:
    case QuoteType::QuoteType_3hour:
    case QuoteType::QuoteType_4hour:
    case QuoteType::QuoteType_6hour:
    case QuoteType::QuoteType_8hour:
    case QuoteType::QuoteType_12hour:
        return QuoteType::QuoteType_HOUR;
    default:
        return period;
    }
}

std::optional<QuoteType> quoteTypeFromIndex(int index)
{
    // QuoteType_MAX is rejected, so 22 (timeShar1min) is the highest index accepted.
    if (index < 0 || index >= int(QuoteType::QuoteType_MAX))
        return std::nullopt;
    return QuoteType(index);
}

// Only the first colon splits the text. For "ABC:13", the key is "ABC" and 13 is QuoteType_10min,
// so iPeriod becomes 2 (Item5MINUTES). For "ABC:", "ABC:x" or "A:B:3", the tail is not a whole
// number and iPeriod stays -1.
KLineQuoteItem::KLineQuoteItem(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    strCodeMarket = colon < 0 ? text : text.left(colon);
    iPeriod = -1;
    if (colon < 0)
        return;
    bool ok = false;
    const int index = text.mid(colon + 1).toInt(&ok);
    if (!ok)
        return;
    if (const auto type = quoteTypeFromIndex(index))
        iPeriod = int(subscribedPeriod(*type));
}

// For example, "bars.3.100.200.1" gives name "bars", version 3, start 100, end 200 and sort 1.
// Because exactly five parts are required, the name itself can contain no dot, and a number that
// does not fit in an int fails toInt.
std::optional<HistoryFile> HistoryFile::fromGatewayName(const QString &fileName)
{
    const QStringList parts = fileName.split(QLatin1Char('.'));
    if (parts.size() != 5 || parts[0].isEmpty())
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i + 1].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    HistoryFile file;
    file.strName = parts[0];
    file.iVersion = numbers[0];
    file.iStartTime = numbers[1];
    file.iEndTime = numbers[2];
    file.iSort = numbers[3];
    return file;
}

void HistoryFile::initUrl(const QString &ossBase, const QString &codeMarket, int period, bool)
{
    // Keys and names come from the gateway: encoded as path segments, so that neither a "+"
    // (read as a space by the store) nor a "/" or "?" can change what is fetched.
    const QByteArray keep("()");
    // The base is joined without a separator, so any "/" between it and the key must already end
    // the base. With the key "X+Y", period 5 and name "bars", the result is base + "X%2BY/5/bars".
    strUrl = ossBase + QString::fromLatin1(QUrl::toPercentEncoding(codeMarket, keep))
        + QLatin1Char('/') + QString::number(period) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(strName, keep));
    strSaveName = strName + QLatin1Char('.') + QString::number(iVersion);
}

void HistoryFile::initUrl(const QString &codeMarket, int period, bool lastFile)
{
    initUrl(Config().getString("oss"), codeMarket, period, lastFile);
}

std::optional<QByteArray> gunzipBytes(QByteArrayView gz, QString *error, qsizetype maxSize)
{
    if (gz.isEmpty()) {
        setError(error, QStringLiteral("empty input"));
        return std::nullopt;
    }
    // A window-bits value of 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather
    // than a zlib one.
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        setError(error, QStringLiteral("inflate cannot start"));
        return std::nullopt;
    }
    // Ends the inflate state on every return from here on, including the early error returns.
    struct Ender
    {
        z_stream *s;
        ~Ender() { inflateEnd(s); }
    } ender{&stream};

    QByteArray out;
    std::array<char, 64 * 1024> chunk{};
    qsizetype offset = 0;
    bool ended = false;
    while (offset < gz.size()) {
        // avail_in is a uInt, so the input is fed in slices of at most INT_MAX / 2 bytes. A very
        // large input takes several outer passes.
        const qsizetype feed = std::min<qsizetype>(gz.size() - offset, INT_MAX / 2);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.data() + offset));
        stream.avail_in = uInt(feed);
        ended = false;
        while (stream.avail_in > 0 && !ended) {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            const int rc = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR is not fatal: it only means that the call could make no progress.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                setError(error, QStringLiteral("corrupt gzip stream: %1")
                                    .arg(QString::fromLatin1(stream.msg ? stream.msg : "")));
                return std::nullopt;
            }
            const qsizetype produced = qsizetype(chunk.size()) - stream.avail_out;
            // Checked before appending, so out never grows past maxSize. For example, with a limit
            // of 100, 90 bytes held and 20 produced, the call fails.
            if (out.size() + produced > maxSize) {
                setError(error, QStringLiteral("inflated size above %1 bytes").arg(maxSize));
                return std::nullopt;
            }
            out.append(chunk.data(), produced);
            if (rc == Z_STREAM_END) {
                ended = true;
                // Concatenated members form one stream; anything else after the end is an
                // error found by the next inflate.
                if (stream.avail_in > 0) {
                    // The reset keeps the gzip mode set at init, so the next member's header is
                    // parsed in the same way.
                    if (inflateReset(&stream) != Z_OK)
                        return std::nullopt;
                    ended = false;
                }
            } else if (rc == Z_BUF_ERROR && produced == 0) {
                // When the stream is stalled with input still left, the loop stops, and the check
                // below reports it as corrupt.
                break;
            }
        }
        // The offset advances only by the bytes zlib consumed in this slice.
        offset += feed - stream.avail_in;
        if (stream.avail_in > 0 && !ended) {
            setError(error, QStringLiteral("corrupt gzip stream"));
            return std::nullopt;
        }
    }
    // Input that runs out before a member's trailer is reached leaves ended false.
    if (!ended) {
        setError(error, QStringLiteral("gzip stream cut short"));
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<KLine>> parseHistoryFile(QByteArrayView gz, QString *error)
{
    // The reason is collected locally so that it can be reported with the "history file: " prefix.
    QString reason;
    const auto raw = gunzipBytes(gz, &reason);
    if (!raw) {
        setError(error, QStringLiteral("history file: ") + reason);
        return std::nullopt;
    }
    // For example, 100 inflated bytes leave 4 over and are rejected, while 96 give 2 bars. A gzip
    // of nothing inflates to 0 bytes and yields an empty vector.
    if (raw->size() % S_KLine::kWireSize != 0) {
        setError(error, QStringLiteral("history file: %1 bytes is not a whole number of bars")
                            .arg(raw->size()));
        return std::nullopt;
    }
    std::vector<KLine> bars;
    bars.reserve(std::size_t(raw->size() / S_KLine::kWireSize));
    for (qsizetype at = 0; at < raw->size(); at += S_KLine::kWireSize)
        bars.emplace_back(S_KLine::fromWire(raw->constData() + at));
    return bars;
}
