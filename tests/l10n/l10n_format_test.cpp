// The type-checked filler of C-style format texts.
#include "app/l10n/c_format.h"

#include "l10n/qstring_print.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(L10nFormat, FillsConversions) {
  EXPECT_EQ(cformat(QStringLiteral("共搜索%d个“%s”相关结果"), 3, "AU"), QStringLiteral("共搜索3个“AU”相关结果"));
  EXPECT_EQ(cformat(QStringLiteral("交易总资金：%.2f"), 1234.5), QStringLiteral("交易总资金：1234.50"));
  EXPECT_EQ(cformat(QStringLiteral("当价格高于 %g 时提醒"), 1850.25), QStringLiteral("当价格高于 1850.25 时提醒"));
  EXPECT_EQ(cformat(QStringLiteral("%g|%g|%g"), 100.0, 0.0001, 1e7), QStringLiteral("100|0.0001|1e+07"));
  EXPECT_EQ(cformat(QStringLiteral("音量:%d%%"), 80), QStringLiteral("音量:80%"));
  EXPECT_EQ(cformat(QStringLiteral("[%5d|%-4d|%05d|%+d|%x|%#X]"), 42, 7, -42, 3, 255, 255),
            QStringLiteral("[   42|7   |-0042|+3|ff|0XFF]"));
  EXPECT_EQ(cformat(QStringLiteral("[%6.2f|%-6s|%.2s]"), -1.005, "ab", "xyz"),
            QStringLiteral("[ -1.00|ab    |xy]"));
  EXPECT_EQ(cformat(QStringLiteral("%d"), std::numeric_limits<long long>::min()),
            QStringLiteral("-9223372036854775808"));
  // A whole number where a real is asked for is widened.
  EXPECT_EQ(cformat(QStringLiteral("%.2f"), 3), QStringLiteral("3.00"));
  // A percent sign that starts no conversion is plain text.
  EXPECT_EQ(cformat(QStringLiteral("100% %s"), "ok"), QStringLiteral("100% ok"));
}

TEST(L10nFormat, MismatchesLeaveTheConversionAndReportIt) {
  bool ok = true;
  // Missing value.
  EXPECT_EQ(cformatList(QStringLiteral("最高 %s\n最低 %s"), {FormatArg("1")}, &ok),
            QStringLiteral("最高 1\n最低 %s"));
  EXPECT_FALSE(ok);
  // Text where a number belongs, and a real where a whole number belongs.
  EXPECT_EQ(cformatList(QStringLiteral("%d手 %d"), {FormatArg("x"), FormatArg(1.5)}, &ok),
            QStringLiteral("%d手 %d"));
  EXPECT_FALSE(ok);
  // A number where text belongs.
  EXPECT_EQ(cformatList(QStringLiteral("[%s]"), {FormatArg(7)}, &ok), QStringLiteral("[%s]"));
  EXPECT_FALSE(ok);
  // Values left over.
  EXPECT_EQ(cformatList(QStringLiteral("%d"), {FormatArg(1), FormatArg(2)}, &ok), QStringLiteral("1"));
  EXPECT_FALSE(ok);
  // Hostile texts: %n and huge widths never reach a C formatter.
  EXPECT_EQ(cformatList(QStringLiteral("%n%p%999999999d"), {FormatArg(1)}, &ok).size(),
            QStringLiteral("%n%p").size() + 256);
  EXPECT_EQ(cformatList(QStringLiteral("ok %s"), {FormatArg("x")}, &ok), QStringLiteral("ok x"));
  EXPECT_TRUE(ok);
}

TEST(L10nFormat, ListsConversions) {
  EXPECT_EQ(formatConversions(QStringLiteral("看多%d%%,看空%d%%")), QStringList({"%d", "%d"}));
  EXPECT_EQ(formatConversions(QStringLiteral("%s %.2f 100%")), QStringList({"%s", "%.2f"}));
  EXPECT_TRUE(formatConversions(QStringLiteral("150%")).isEmpty());
}

}  // namespace
