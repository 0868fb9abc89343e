// Shared helpers: tolerant comparisons, text cutting and matching, epoch conversions, set
// equality and the call-back scrambler, as tables of cases.
#include "app/core/global_utils.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using namespace GlobalUtils;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Utils, FloatComparisons)
{
    struct Case { double a, b; bool equal; int cmp; bool ge; };
    // Each row gives a pair and the expected results of the three functions. The first two rows
    // show that a difference below 0.000001 counts as equal and one of exactly 0.000001 does not.
    // Two NaNs compare as 0 and pass >=, yet doubleEqual still calls them unequal.
    const Case cases[] = {
        {0, 0.0000009, true, 0, true},
        {0, 0.000001, false, -1, false},   // the bound is strict
        {2.0, 1.0, false, 1, true},
        {1.0, 2.0, false, -1, false},
        {0.9999995, 1.0, true, 0, true},
        {kNaN, 1.0, false, 1, true},       // NaN sorts after every number
        {1.0, kNaN, false, -1, false},
        {kNaN, kNaN, false, 0, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(doubleEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(doubleComparator(c.a, c.b), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(doubleGreaterOrEqual(c.a, c.b), c.ge) << c.a << " " << c.b;
    }
}

TEST(Utils, ComparatorWithNaNSortsSafely)
{
    std::vector<double> v{3, kNaN, 1, kNaN, 2, 1.0000001};
    // Because NaN sorts after every number, the comparator gives std::sort a consistent order. 1
    // and 1.0000001 are equal within tolerance and may land in either of the first two slots, so
    // only v[0] and v[3] are checked before the two trailing NaNs.
    std::sort(v.begin(), v.end(), [](double a, double b) { return doubleComparator(a, b) < 0; });
    EXPECT_DOUBLE_EQ(v[0], 1);
    EXPECT_DOUBLE_EQ(v[3], 3);
    EXPECT_TRUE(std::isnan(v[4]) && std::isnan(v[5]));
}

TEST(Utils, SplitCutsAtCharactersNotUnits)
{
    struct Case { QString text; int n; QString expected; };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two units
    // n counts code points, not UTF-16 units. Text longer than n keeps n-1 of them plus "...", so
    // six characters with n=4 keep three. A surrogate pair counts once and is never split.
    const Case cases[] = {
        {QStringLiteral("黄金现货价格"), 4, QStringLiteral("黄金现...")},
        {QStringLiteral("黄金现货价格"), 6, QStringLiteral("黄金现货价格")},
        {QStringLiteral("abc"), 1, QStringLiteral("...")},
        {QStringLiteral("abc"), 0, QStringLiteral("...")},           // n below 1 counts as 1
        {QString(), 3, QString()},
        {QStringLiteral("ab") + emoji + QStringLiteral("cd"), 4, QStringLiteral("ab") + emoji + QStringLiteral("...")},
        {QStringLiteral("ab") + emoji + QStringLiteral("cd"), 5, QStringLiteral("ab") + emoji + QStringLiteral("cd")},
        {emoji + emoji + emoji, 2, emoji + QStringLiteral("...")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitUTF8StringForLength(c.text, c.n), c.expected) << c.text.toStdString() << " " << c.n;
}

TEST(Utils, ContainsExIgnoresSlashesOfTheText)
{
    struct Case { const char *text, *part; bool expected; };
    // A match on either the text as given or the text with its slashes removed counts. So "UA" is
    // found in "AU/AG", and "U/A" is found in "AU/AG" but not in "AUAG". Matching is
    // case-sensitive, so "RB" is not in "rb2405".
    const Case cases[] = {
        {"AU/AG", "UA", true},
        {"AU/AG", "U/A", true},
        {"AUAG", "U/A", false},
        {"AUAG", "UA", true},
        {"rb2405", "RB", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(containsEx(QLatin1String(c.text), QLatin1String(c.part)), c.expected) << c.text << " " << c.part;
}

TEST(Utils, NumericAndDigitsOnly)
{
    struct Case { const char *text; bool numeric; bool digits; };
    // Numeric accepts surrounding spaces, exponents, a bare leading or trailing dot, and the NaN
    // and Infinity words, but not a comma decimal. Digits-only needs non-empty text made of 0-9
    // alone, so leading zeros pass and a sign does not.
    const Case cases[] = {
        {" 12.5 ", true, false},
        {"1e5", true, false},
        {"-2.5E-3", true, false},
        {".5", true, false},
        {"5.", true, false},
        {"NaN", true, false},
        {"-Infinity", true, false},
        {"1,5", false, false},
        {"", false, false},
        {"12abc", false, false},
        {".", false, false},
        {"13800138000", true, true},
        {"0086", true, true},
        {"+86", true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsNumeric(QLatin1String(c.text)), c.numeric) << c.text;
        EXPECT_EQ(IsDigitsOnly(QLatin1String(c.text)), c.digits) << c.text;
    }
}

TEST(Utils, TextHeightGrowsWithWrapping)
{
    // Height comes in whole units and grows with wrapping: 200 characters in a 100-wide box must
    // be more than five times one short line.
    const double one = calculateTextHeight(QStringLiteral("短"), 400);
    const double many = calculateTextHeight(QString(200, QChar(u'字')), 100);
    EXPECT_GT(one, 0);
    EXPECT_EQ(one, std::ceil(one));
    EXPECT_GT(many, one * 5);
}

TEST(Utils, EpochConversions)
{
    struct Case { qint64 ms; qint64 seconds; };
    // Seconds are floored, not truncated toward zero. So -1 ms gives -1 and -1001 ms gives -2,
    // while -1000 ms gives exactly -1.
    const Case cases[] = {{1999, 1}, {-1, -1}, {0, 0}, {-1000, -1}, {-1001, -2}, {1700000000123, 1700000000}};
    for (const Case &c : cases)
        EXPECT_EQ(getSecondByDateTime(QDateTime::fromMSecsSinceEpoch(c.ms, Qt::UTC)), c.seconds) << c.ms;

    // The result is in local time but holds the same instant: 86400 seconds becomes 86400000 ms.
    const QDateTime t = fromSecondsSinceEpoch(86400);
    EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(t.toMSecsSinceEpoch(), 86400000);
    // 8640000000000 seconds is still valid, but one second beyond it in either direction gives an
    // invalid date-time.
    EXPECT_TRUE(fromSecondsSinceEpoch(8640000000000).isValid());
    EXPECT_FALSE(fromSecondsSinceEpoch(8640000000001).isValid());
    EXPECT_FALSE(fromSecondsSinceEpoch(-8640000000001).isValid());
}

TEST(Utils, CompareSetBySizeAndValues)
{
    // Sets are equal when their sizes match and every value is shared, regardless of order or
    // container type. Two empty sets are equal.
    EXPECT_TRUE(CompareSet(QSet<int>{1, 2}, QSet<int>{2, 1}));
    EXPECT_FALSE(CompareSet(QSet<int>{1, 2}, QSet<int>{1, 2, 3}));
    EXPECT_FALSE(CompareSet(QSet<int>{1, 2}, QSet<int>{1, 3}));
    EXPECT_TRUE(CompareSet(std::set<QString>{}, QSet<QString>{}));
    EXPECT_TRUE(CompareSet(QSet<QString>{QStringLiteral("XAUUSD.GOODS")}, std::set<QString>{QStringLiteral("XAUUSD.GOODS")}));
}

TEST(Utils, RandomKeyStaysInRange)
{
    // 2000 draws check that each key is a plain decimal number from 0 to 99998, with no leading
    // zeros.
    for (int i = 0; i < 2000; ++i) {
        const QString key = getRandomKey();
        bool ok = false;
        const int v = key.toInt(&ok);
        ASSERT_TRUE(ok && v >= 0 && v <= 99998) << key.toStdString();
        ASSERT_EQ(key, QString::number(v)) << "no leading zeros";
    }
}

TEST(Utils, ScramblerXorsWithTheRepeatedKey)
{
    // '1' ^ '7' = 6, +48 = '6'; '3' ^ '7' = 4 -> '4'
    EXPECT_EQ(decryptString(QStringLiteral("13"), QStringLiteral("7")), QStringLiteral("64"));
    // For each position, the output character minus 48, XORed with the key character at i modulo
    // the key length, gives back the input character, so lengths match. Two digits XOR to 0..15,
    // which puts every output between '0' and '?'.
    const QString phone = QStringLiteral("13800138000");
    const QString key = QStringLiteral("4821");
    const QString scrambled = decryptString(phone, key);
    ASSERT_EQ(scrambled.size(), phone.size());
    for (qsizetype i = 0; i < phone.size(); ++i) {
        const int code = scrambled.at(i).unicode();
        EXPECT_TRUE(code >= 48 && code <= 63);
        EXPECT_EQ(((code - 48) ^ key.at(i % key.size()).unicode()), phone.at(i).unicode());
    }
    EXPECT_EQ(decryptString(phone, QString()), QString()) << "an empty key gives nothing, not a crash";
}

} // namespace
