// The lookup chain from a locale name to a catalog, as S::load and the accessors walk it.
// Each case runs in its own process, so the process-wide facility starts uninitialised.
#include "app/l10n/app_localization_delegate.h"
#include "app/l10n/locale_id.h"
#include "app/l10n/message_facility.h"
#include "app/l10n/message_lookup.h"
#include "app/l10n/s.h"

#include "l10n/qstring_print.h"

#include <gtest/gtest.h>

namespace {

// A freshly constructed facility has no catalog. lookupText hands back the fallback the caller
// gives, whether the key is an accessor key (cancel) or a run-time key (graphical1).
TEST(L10nLookup, BeforeAnyLoadAccessorsGiveEnglishAndKeysGiveNull) {
  MessageFacility fresh;
  EXPECT_EQ(fresh.lookupText(QStringLiteral("cancel"), QStringLiteral("Cancel")), QStringLiteral("Cancel"));
  EXPECT_EQ(fresh.lookupText(QStringLiteral("graphical1"), QStringLiteral("null")), QStringLiteral("null"));
  EXPECT_EQ(fresh.currentCatalog(), nullptr);
  // The process-wide facility: ctest runs each case in a process of its own.
  if (MessageFacility::instance().isInitialised()) GTEST_SKIP() << "run alone to check the start state";
  // With nothing loaded, S accessors answer in English and messageByKey answers "null". A build
  // count of 0 shows that no lookup table has been built yet.
  EXPECT_EQ(S::of().cancel(), QStringLiteral("Cancel"));
  EXPECT_EQ(S::of().Language(), QStringLiteral("Language"));
  EXPECT_EQ(messageByKey(QStringLiteral("graphical1")), QStringLiteral("null"));
  EXPECT_EQ(MessageLookup::buildCount(), 0);
}

// canonicalize turns "C" into "en_ISO", replaces a hyphen with an underscore and upper-cases a
// two-letter region ("zh-tw" becomes "zh_TW"). It leaves other shapes unchanged, such as a script
// part, a numeric region, a four-letter word or a name without a separator.
TEST(L10nLookup, CanonicalForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"C", "en_ISO"},       {"en", "en"},         {"zh_CN", "zh_CN"},
      {"zh-tw", "zh_TW"},    {"en-gb", "en_GB"},   {"zh_Hant_TW", "zh_Hant_TW"},
      {"de", "de"},          {"abcd", "abcd"},     {"zhxCN", "zhxCN"},
      {"es_419", "es_419"},
  };
  // Each failing expectation is tagged with its input, so the output names the bad case.
  for (const auto& [in, out] : cases)
    EXPECT_EQ(MessageFacility::canonicalize(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Which locale name becomes current for a locale, and which catalog then answers.
struct LoadCase {
  // The name handed to S::load.
  const char* locale;
  // The name currentLocale must report afterwards, which is the canonical form of locale.
  const char* current;
  const char* okText;  // the text of `ok`, telling the catalog apart
};

// Lets gtest name each parameter by its input locale in test names and failure output, instead of
// dumping the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.locale; }

class L10nLoad : public ::testing::TestWithParam<LoadCase> {};

// The current name and the catalog that answers are separate results. The current name follows the
// input, while the catalog is found by falling back through related names.
TEST_P(L10nLoad, MakesNameCurrentAndFindsCatalog) {
  const LoadCase& c = GetParam();
  S::load(QString::fromUtf8(c.locale));
  EXPECT_EQ(MessageFacility::instance().currentLocale(), QString::fromUtf8(c.current));
  EXPECT_EQ(S::of().ok(), QString::fromUtf8(c.okText));
}

// The cases trace the fallback. zh, zh_SG and zh_Hans_CN reach the simplified catalog (确定). zh_HK,
// zh_MO and every Hant name reach the traditional one (確定). fr and ja_JP get English. iw_IL
// becomes current as he_IL.
INSTANTIATE_TEST_SUITE_P(
    Names, L10nLoad,
    ::testing::Values(LoadCase{"en", "en", "OK"}, LoadCase{"zh_CN", "zh_CN", "确定"},
                      LoadCase{"zh_TW", "zh_TW", "確定"}, LoadCase{"en_GB", "en_GB", "OK"},
                      LoadCase{"en-US", "en_US", "OK"}, LoadCase{"zh", "zh", "确定"},
                      LoadCase{"zh_SG", "zh_SG", "确定"}, LoadCase{"zh_Hans_CN", "zh_Hans_CN", "确定"},
                      LoadCase{"zh_HK", "zh_HK", "確定"}, LoadCase{"zh_MO", "zh_MO", "確定"},
                      LoadCase{"zh_Hant", "zh_Hant", "確定"}, LoadCase{"zh-Hant-HK", "zh_Hant_HK", "確定"},
                      LoadCase{"fr", "fr", "OK"}, LoadCase{"ja_JP", "ja_JP", "OK"},
                      LoadCase{"iw_IL", "he_IL", "OK"}));

// name joins language, script and country with underscores and skips empty parts. fromName drops
// the ".UTF-8" suffix and maps the region BU to MM.
TEST(L10nLookup, LocaleRecordsFormNames) {
  EXPECT_EQ(LocaleId({"en", {}, {}}).name(), QStringLiteral("en"));
  EXPECT_EQ(LocaleId({"zh", {}, "CN"}).name(), QStringLiteral("zh_CN"));
  EXPECT_EQ(LocaleId({"zh", "Hant", "TW"}).name(), QStringLiteral("zh_Hant_TW"));
  EXPECT_EQ(LocaleId::fromName(QStringLiteral("en_US.UTF-8")).name(), QStringLiteral("en_US"));
  EXPECT_EQ(LocaleId::fromName(QStringLiteral("pt-BU")).name(), QStringLiteral("pt_MM"));
}

// Initializing en_GB succeeds, yet the catalog that becomes current reports the two-letter name
// "en". A country variant of English therefore answers from the English catalog.
TEST(L10nLookup, EnglishWithCountryIsAddedUnderTwoLetters) {
  MessageFacility f;
  EXPECT_TRUE(f.initializeMessages(QStringLiteral("en_GB")));
  f.setCurrentLocale(QStringLiteral("en_GB"));
  ASSERT_NE(f.currentCatalog(), nullptr);
  EXPECT_EQ(f.currentCatalog()->localeName(), QStringLiteral("en"));
}

// fr has no catalog, so initializing with it returns false and leaves the facility uninitialised.
// After zh_CN is loaded, making fr current yields no catalog at all, not a Chinese one.
TEST(L10nLookup, UnknownLanguageAddsNothingAndFallsBackToEnglish) {
  MessageFacility f;
  EXPECT_FALSE(f.initializeMessages(QStringLiteral("fr")));
  EXPECT_FALSE(f.isInitialised());
  EXPECT_TRUE(f.initializeMessages(QStringLiteral("zh_CN")));
  f.setCurrentLocale(QStringLiteral("fr"));
  EXPECT_EQ(f.currentCatalog(), nullptr);
  EXPECT_EQ(f.lookupText(QStringLiteral("ok"), QStringLiteral("OK")), QStringLiteral("OK"));
  // A key that exists shows its English text rather than the placeholder.
  EXPECT_EQ(f.lookupText(QStringLiteral("graphical3"), QStringLiteral("null")), QStringLiteral("Ray"));
}

// A catalog is loaded but setCurrentLocale is never called. Lookups then answer in English, and
// currentLocale reports en_US, not an empty name.
TEST(L10nLookup, UnsetCurrentNameReadsAsEnUs) {
  MessageFacility f;
  f.initializeMessages(QStringLiteral("zh_CN"));
  EXPECT_EQ(f.lookupText(QStringLiteral("ok"), QStringLiteral("OK")), QStringLiteral("OK"));
  EXPECT_EQ(f.currentLocale(), QStringLiteral("en_US"));
}

// Run-time keys resolve only when the loaded catalog has a row for them. An unknown suffix
// (futures_optiontype_--) or a key without a row gives "null", never the key itself.
TEST(L10nLookup, RunTimeKeysWithoutRowGiveNull) {
  S::load(QStringLiteral("zh_CN"));
  EXPECT_EQ(messageByKey(QStringLiteral("futures_optiontype_1")), QStringLiteral("看涨"));
  EXPECT_EQ(messageByKey(QStringLiteral("futures_optiontype_--")), QStringLiteral("null"));
  EXPECT_EQ(messageByKey(QStringLiteral("TThostFtdcOrderStatusType_A")), QStringLiteral("null"));
  EXPECT_EQ(messageByKey(QStringLiteral("futures_tips_6")), QStringLiteral("null"));
  EXPECT_EQ(messageByKey(QStringLiteral("TThostFtdcContingentConditionType_H")),
            QStringLiteral("买一价小于等于条件价"));
}

// Once zh_CN and en have been built, loading them again or loading en_GB builds no further table.
// findExact returns the same pointer for the same name, and the last load still sets the current
// name.
TEST(L10nLookup, LoadingAgainBuildsNothing) {
  S::load(QStringLiteral("zh_CN"));
  S::load(QStringLiteral("en"));
  const int built = MessageLookup::buildCount();
  S::load(QStringLiteral("zh_CN"));
  S::load(QStringLiteral("en_GB"));
  EXPECT_EQ(MessageLookup::buildCount(), built);
  EXPECT_EQ(MessageLookup::findExact(u"zh_CN"), MessageLookup::findExact(u"zh_CN"));
  EXPECT_EQ(MessageFacility::instance().currentLocale(), QStringLiteral("en_GB"));
}

// English and Chinese variants with a region are accepted and ja is refused. Comparing with a
// fresh delegate never asks for a reload.
TEST(L10nLookup, DelegateSupportsEnglishAndChineseOnly) {
  AppLocalizationDelegate d;
  EXPECT_TRUE(d.isSupported(LocaleId::fromName(QStringLiteral("en_GB"))));
  EXPECT_TRUE(d.isSupported(LocaleId::fromName(QStringLiteral("zh_HK"))));
  EXPECT_FALSE(d.isSupported(LocaleId::fromName(QStringLiteral("ja"))));
  EXPECT_FALSE(d.shouldReload(AppLocalizationDelegate()));
}

// In these cases resolve takes the first supported language in the list. Hant or HK maps to zh_TW,
// SG and bare zh map to zh_CN, and English variants map to en. A list with nothing supported,
// including an empty one, gives en.
TEST(L10nLookup, DelegateResolvesPreferredLanguages) {
  const std::pair<QStringList, const char*> cases[] = {
      {{"de-DE", "zh-Hant-HK"}, "zh_TW"}, {{"zh-HK"}, "zh_TW"}, {{"zh-SG"}, "zh_CN"},
      {{"zh"}, "zh_CN"},  {{"ja", "en-AU"}, "en"}, {{"fr"}, "en"}, {{}, "en"},
  };
  // The preferred list, joined with commas, labels a failing case.
  for (const auto& [preferred, expected] : cases)
    EXPECT_EQ(AppLocalizationDelegate::resolve(preferred).name(), QString::fromUtf8(expected))
        << preferred.join(u',').toStdString();
}

}  // namespace
