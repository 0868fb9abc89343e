// The instrument record: filling from an entry, decimals and formats, display texts and colour.
#include "app/controls/notices/image_mgr.h"
#include "app/core/skin_mgr.h"
#include "app/data/stock_info.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a record through init with both leading flags false and 0 as the fourth argument, so each
// test varies only code, market, type and decimals; the name is fixed text and the third string is
// left empty.
StockInfo made(const QString &code, const QString &market, const QString &type, int decimals = 2)
{
    StockInfo s;
    s.init(false, false, decimals, 0, QStringLiteral("名"), code, QString(), market, type);
    return s;
}

TEST(DataStockInfoTest, InitBuildsKeysFlagsAndFlagImage)
{
    // The image manager is emptied and then given exactly two flag files, so the expectations
    // below show which flag path init picks when a file exists and which it picks when none does;
    // clearing again at the end keeps later tests from seeing these images.
    ImageMgr::clearForTest();
    ASSERT_TRUE(ImageMgr::loadBytes(ImageMgr::pack({{QStringLiteral("img/flags/600519.SH.png"), "x"},
                                                    {QStringLiteral("img/flags/au2412.png"), "x"}})));
    const StockInfo stock = made(QStringLiteral("600519"), QStringLiteral("SH"), QStringLiteral("STOCK"));
    EXPECT_EQ(stock.strCodeMarket, QStringLiteral("600519.SH"));
    EXPECT_EQ(stock.strFlag, QStringLiteral("img/flags/600519.SH.png"));
    EXPECT_TRUE(stock.bSHSZ);
    EXPECT_FALSE(stock.bFutures);

    const StockInfo future = made(QStringLiteral("au2412"), QStringLiteral("SHF"), QStringLiteral("FUTURES"));
    EXPECT_EQ(future.strMarketNType, QStringLiteral("SHF-FUTURES"));
    EXPECT_EQ(future.strFlag, QStringLiteral("img/flags/au2412.png")); // the code alone
    EXPECT_TRUE(future.bSHF && future.bFutures && future.isFutureNType());

    const StockInfo other = made(QStringLiteral("USDJPY"), QStringLiteral("FXCM"), QStringLiteral("FX"));
    // No flag file was loaded for USDJPY in either form, so init falls back to the default flag
    // path, spelled exactly as the code spells it.
    EXPECT_EQ(other.strFlag, QStringLiteral("img/flags/defualt.png"));

    // The metal record gets its isDudoTrade flag, a favourites sort value of 65000 and the open
    // trade state from init alone, with no quote data applied.
    const StockInfo metal = made(QStringLiteral("Au(T+D)"), QStringLiteral("ICBCM"), QStringLiteral("METAL"));
    EXPECT_TRUE(metal.isDudoTrade());
    EXPECT_EQ(metal.iFavoritesSort, 65000);
    EXPECT_EQ(metal.eTradeState, TradeState::eTradeState_open);
    ImageMgr::clearForTest();
}

TEST(DataStockInfoTest, FreshRecordShowsDashes)
{
    // A default-constructed record, never given an entry, must show dashes in every price text, an
    // even 50/50 long and short split, grey as the neutral colour and two decimals.
    StockInfo s;
    for (const QString *text : {&s.strPrice, &s.strRiseFall, &s.strPercent, &s.strBid, &s.strAsk,
                                &s.strHstClose, &s.strVolume, &s.strHigh, &s.strLow, &s.strOpen})
        EXPECT_EQ(*text, QStringLiteral("--"));
    EXPECT_EQ(s.strLastUpdate, QStringLiteral("最后更新:--"));
    EXPECT_EQ(s.iLongPercent, 50);
    EXPECT_EQ(s.iShortPercent, 50);
    EXPECT_EQ(s.clrRiseFall, QColor(Qt::gray));
    EXPECT_EQ(s.iDecimal, 2);
}

TEST(DataStockInfoTest, DecimalFormats)
{
    // Decimals 1 through 8 map to a fixed format whose digit count equals the decimals, while 9
    // and -1 fall back to %g with count 0; zero decimals gives %g for SHF but %.0f for ICBCM, so
    // the market decides that one case.
    struct Case { QString market; int decimals; const char *format; int number; };
    const Case cases[] = {
        {QStringLiteral("SHF"), 0, "%g", 0},
        {QStringLiteral("ICBCM"), 0, "%.0f", 0},
        {QStringLiteral("SHF"), 1, "%.1f", 1},
        {QStringLiteral("SHF"), 8, "%.8f", 8},
        {QStringLiteral("SHF"), 9, "%g", 0},
        {QStringLiteral("SHF"), -1, "%g", 0},
    };
    for (const auto &c : cases) {
        const StockInfo s = made(QStringLiteral("x"), c.market, QStringLiteral("T"), c.decimals);
        EXPECT_EQ(s.getDecimalType(), QLatin1String(c.format)) << c.decimals;
        EXPECT_EQ(s.getDecimalTypeNuber(), c.number) << c.decimals;
    }
}

TEST(DataStockInfoTest, TradeValueFormat)
{
    struct Case { double value; bool shares; const char *text; };
    // Values up to 10000 print as plain integers, above that as 万 (ten thousand) with two
    // decimals, and above 100000000 as 亿; both bounds are exclusive, so 10001 gives 1.00万 and
    // 100000000 still gives 10000.00万. With shares true the value is divided by 100 and rounded to
    // the nearest whole, halves up: 12345 gives 123 and 12350 gives 124. NaN shows dashes.
    const Case cases[] = {
        {10000, false, "10000"},          {10001, false, "1.00万"},
        {100000000, false, "10000.00万"}, {100000001, false, "1.00亿"},
        {12345, true, "123"},             {12350, true, "124"},
        {0, false, "0"},                  {std::nan(""), false, "--"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockInfo::getFormatTradeValue(c.value, c.shares), QString::fromUtf8(c.text))
            << c.value;
}

TEST(DataStockInfoTest, ChangeAndPercentTexts)
{
    struct Case { double change; double percent; int decimals; const char *changeText; const char *percentText; };
    // formatChange uses the given decimals and adds a plus only for a positive change;
    // formatPercent always uses two decimals and never sees the decimals argument, so 3 at zero
    // decimals gives +3 while 0.5 percent still gives +0.50%.
    const Case cases[] = {
        {-0.5, -1.234, 2, "-0.50", "-1.23%"},
        {0, 0, 2, "0.00", "0.00%"},
        {0.5, 1, 2, "+0.50", "+1.00%"},
        {3, 0.5, 0, "+3", "+0.50%"},
        // The sign follows the change, not the percent.
        {0, 0.4, 2, "0.00", "0.40%"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StockInfo::formatChange(c.change, c.decimals), QLatin1String(c.changeText));
        EXPECT_EQ(StockInfo::formatPercent(c.change, c.percent), QLatin1String(c.percentText));
    }
    // formatPrice adds no sign and rounds or pads to the decimals asked for: 512.3 gives 512 at
    // zero decimals and 512.300 at three.
    EXPECT_EQ(StockInfo::formatPrice(512.3, 0), QStringLiteral("512"));
    EXPECT_EQ(StockInfo::formatPrice(512.3, 3), QStringLiteral("512.300"));
}

TEST(DataStockInfoTest, ColourFollowsPercentSign)
{
    // The rise and fall colours are static skin values, so they are set here to make the
    // comparisons independent of any loaded skin; they stay set for later tests in the same
    // process.
    SkinMgr::KLineRed = QColor(Qt::red);
    SkinMgr::KLineGreen = QColor(Qt::green);
    StockInfo s;
    // updateColor stores the percent and chooses red above zero, green below zero, and grey for
    // exactly zero or NaN.
    s.updateColor(1.5);
    EXPECT_EQ(s.clrRiseFall, SkinMgr::KLineRed);
    EXPECT_EQ(s.fRiseFallPercent, 1.5);
    s.updateColor(-0.1);
    EXPECT_EQ(s.clrRiseFall, SkinMgr::KLineGreen);
    s.updateColor(std::nan(""));
    EXPECT_EQ(s.clrRiseFall, QColor(Qt::gray));
    s.updateColor(0);
    EXPECT_EQ(s.clrRiseFall, QColor(Qt::gray));
}

TEST(DataStockInfoTest, EnumTexts)
{
    // enumText joins the enum's type name and value name with a dot; a value that has no name,
    // such as 42, gives an empty string.
    EXPECT_EQ(enumText(StockAccountType::StockAccountType_CnFut),
              QStringLiteral("StockAccountType.StockAccountType_CnFut"));
    EXPECT_EQ(enumText(TradeState::eTradeState_close), QStringLiteral("TradeState.eTradeState_close"));
    EXPECT_EQ(enumText(StockAccountType(42)), QString());
}

} // namespace
