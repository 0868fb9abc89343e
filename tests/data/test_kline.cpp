// Bars, period folding, subscription keys, history-file addresses and history-file reading.
#include "data_helpers.h"

#include "app/data/kline.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

// Builds one 48-byte bar: six little-endian 64-bit integers in the order time, high, open, low,
// close, volume.
QByteArray wireBar(std::int64_t t, std::int64_t h, std::int64_t o, std::int64_t l, std::int64_t c,
                   std::int64_t v)
{
    QByteArray out(48, '\0');
    const std::int64_t values[] = {t, h, o, l, c, v};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian(values[i], out.data() + 8 * i);
    return out;
}

TEST(DataKLineTest, WireBarScalesPricesAndClampsVolume)
{
    // Prices are scaled by one millionth, so 2500000 becomes 2.5. The negative volume -5 is
    // clamped to 0.
    const KLine bar(S_KLine::fromWire(wireBar(1700000000, 2500000, 1000000, 500000, 1500000, -5).constData()));
    EXPECT_EQ(bar.iTime, 1700000000);
    EXPECT_DOUBLE_EQ(bar.fHigh, 2.5);
    EXPECT_DOUBLE_EQ(bar.fOpen, 1.0);
    EXPECT_DOUBLE_EQ(bar.fLow, 0.5);
    EXPECT_DOUBLE_EQ(bar.fClose, 1.5);
    EXPECT_EQ(bar.iVolume, 0);
}

TEST(DataKLineTest, SubscriptionKeyFoldsPeriods)
{
    struct Case { const char *text; const char *key; int period; };
    // The number after the colon is the period index. Some indexes fold onto a coarser
    // subscription (22 and 10 onto 1, 13 and 15 onto 2, 21 and 16 onto 4), while others stay. A
    // missing, non-numeric, out-of-range or negative period gives -1 and an invalid item, though
    // the code part is still kept.
    const Case cases[] = {
        {"au2412.SHF:22", "au2412.SHF", 1},  // time-sharing
        {"au2412.SHF:10", "au2412.SHF", 1},  // 2 minutes
        {"au2412.SHF:13", "au2412.SHF", 2},  // 10 minutes
        {"au2412.SHF:15", "au2412.SHF", 2},  // 20 minutes
        {"au2412.SHF:21", "au2412.SHF", 4},  // 12 hours
        {"au2412.SHF:16", "au2412.SHF", 4},  // 2 hours
        {"au2412.SHF:5", "au2412.SHF", 5},   // daily stays
        {"au2412.SHF:3", "au2412.SHF", 3},   // 30 minutes stays
        {"au2412.SHF:0", "au2412.SHF", 0},   // tick stays
        {"Ag(T+D).ICBCM:9", "Ag(T+D).ICBCM", 9},
        // Malformed keys subscribe nothing.
        {"au2412.SHF", "au2412.SHF", -1},
        {"au2412.SHF:x", "au2412.SHF", -1},
        {"au2412.SHF:23", "au2412.SHF", -1},
        {"au2412.SHF:-1", "au2412.SHF", -1},
    };
    for (const auto &c : cases) {
        const KLineQuoteItem item{QString::fromLatin1(c.text)};
        EXPECT_EQ(item.strCodeMarket, QLatin1String(c.key)) << c.text;
        EXPECT_EQ(item.iPeriod, c.period) << c.text;
        EXPECT_EQ(item.isValid(), c.period >= 0) << c.text;
    }
}

TEST(DataKLineTest, EnumTextsAndIndexes)
{
    EXPECT_EQ(enumText(QuoteType::QuoteType_timeShar1min), QStringLiteral("QuoteType.QuoteType_timeShar1min"));
    EXPECT_EQ(int(QuoteType::QuoteType_timeShar1min), 22);
    EXPECT_EQ(int(QuoteType::QuoteType_12hour), 21);
    EXPECT_EQ(enumText(BillboardType::Short), QStringLiteral("BillboardType.Short"));
    // 23 is one past the highest index used, 22, so no type is returned.
    EXPECT_FALSE(quoteTypeFromIndex(23).has_value());
    EXPECT_EQ(quoteTypeFromIndex(5), QuoteType::QuoteType_DAILY);
}

TEST(DataKLineTest, HistoryFileNameAndAddress)
{
    // A gateway name has five dot-separated fields: name, version, start, end and sort order.
    // Fewer fields, or a non-numeric field where a number belongs, gives nullopt.
    const auto file = HistoryFile::fromGatewayName(QStringLiteral("f20240101.3.1704067200.1704153600.7"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->strName, QStringLiteral("f20240101"));
    EXPECT_EQ(file->iVersion, 3);
    EXPECT_EQ(file->iStartTime, 1704067200);
    EXPECT_EQ(file->iEndTime, 1704153600);
    EXPECT_EQ(file->iSort, 7);
    EXPECT_FALSE(file->bDownloaded);
    EXPECT_FALSE(HistoryFile::fromGatewayName(QStringLiteral("a.1.2.3")).has_value());
    EXPECT_FALSE(HistoryFile::fromGatewayName(QStringLiteral("a.1.x.3.4")).has_value());

    HistoryFile f = *file;
    // The symbol becomes one percent-encoded path segment, so '+' turns into %2B. The save name
    // joins the name and the version.
    f.initUrl(QStringLiteral("https://oss.example/k/"), QStringLiteral("Ag(T+D).ICBCM"), 5, false);
    EXPECT_EQ(f.strUrl, QStringLiteral("https://oss.example/k/Ag(T%2BD).ICBCM/5/f20240101"));
    EXPECT_EQ(f.strSaveName, QStringLiteral("f20240101.3"));

    // Gateway texts cannot change the path or add a query.
    f.strName = QStringLiteral("../x?y");
    // '/', '$' and '?' are percent-escaped within each segment, while the literal dots stay.
    f.initUrl(QStringLiteral("https://oss.example/k/"), QStringLiteral("a/b.NY$"), 1, true);
    EXPECT_EQ(f.strUrl, QStringLiteral("https://oss.example/k/a%2Fb.NY%24/1/..%2Fx%3Fy"));
}

TEST(DataKLineTest, HistoryFileReading)
{
    // The second bar has volume -1, which reading clamps to 0, as checked at the end.
    const QByteArray bars = wireBar(100, 2000000, 1000000, 500000, 1500000, 7)
        + wireBar(160, 3000000, 1500000, 1000000, 2500000, -1);
    const QByteArray good = data_test::gzip(bars);
    ASSERT_FALSE(good.isEmpty());

    struct Case { const char *name; QByteArray bytes; int bars; };
    // Flipping bits in the middle damages the compressed data. Flipping the low bit six bytes from
    // the end alters the CRC-32 in the gzip trailer, which the reader must catch.
    QByteArray corrupt = good;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5a);
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 6] = char(badCrc[badCrc.size() - 6] ^ 0x01);
    // Two concatenated gzip members are read as one stream. A trailing partial bar (70 bytes is
    // one bar plus 22) fails the whole file, as do truncated, empty and non-gzip input.
    const Case cases[] = {
        {"good", good, 2},
        {"two members", good + good, 4},
        {"no bars", data_test::gzip(QByteArray()), 0},
        {"truncated stream", good.left(good.size() - 9), -1},
        {"corrupt stream", corrupt, -1},
        {"bad checksum", badCrc, -1},
        {"partial bar", data_test::gzip(bars.left(70)), -1},
        {"empty file", QByteArray(), -1},
        {"not gzip", QByteArray("plain text, not compressed"), -1},
    };
    for (const auto &c : cases) {
        QString error;
        const auto parsed = parseHistoryFile(c.bytes, &error);
        if (c.bars < 0) {
            EXPECT_FALSE(parsed.has_value()) << c.name;
            EXPECT_FALSE(error.isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(parsed.has_value()) << c.name << ": " << error.toStdString();
            EXPECT_EQ(int(parsed->size()), c.bars) << c.name;
        }
    }
    const auto parsed = parseHistoryFile(good);
    ASSERT_TRUE(parsed && parsed->size() == 2);
    EXPECT_EQ((*parsed)[1].iTime, 160);
    EXPECT_DOUBLE_EQ((*parsed)[1].fClose, 2.5);
    EXPECT_EQ((*parsed)[1].iVolume, 0);
}

TEST(DataKLineTest, InflateLimitRefusesOversizedStreams)
{
    // One MiB of repeated bytes compresses to very little, so a 1000-byte output limit must stop
    // inflation with an error, while the default limit returns the full size.
    const QByteArray big = data_test::gzip(QByteArray(1 << 20, 'a'));
    QString error;
    EXPECT_FALSE(gunzipBytes(big, &error, 1000).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("above")));
    EXPECT_EQ(gunzipBytes(big)->size(), 1 << 20);
}

} // namespace
