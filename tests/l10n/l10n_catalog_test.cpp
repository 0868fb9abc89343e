// The three catalogs as data: the same keys everywhere, the same conversions in every
// format text, the texts that the product documents fix, and the accessors' defaults.
#include "app/l10n/c_format.h"
#include "app/l10n/message_facility.h"
#include "app/l10n/message_lookup.h"
#include "app/l10n/s.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include "l10n/qstring_print.h"

#include <gtest/gtest.h>

namespace {

// Each of these must have an exact catalog, otherwise catalog() throws and the test fails.
const char* const kLocales[] = {"zh_CN", "en", "zh_TW"};
// The catalogued keys, plus the five login refusal texts (loginMsg6, 402, 403, 405, 409) that
// the refusal table shows but the catalogues lacked: without them an unknown refusal code, which
// shows loginMsg402, would show nothing useful.
constexpr int kKeyCount = 2545 + 5;

// It throws instead of returning null, so a missing locale fails the test rather than
// dereferencing null.
const MessageLookup& catalog(const char* locale) {
  const MessageLookup* c = MessageLookup::findExact(QString::fromUtf8(locale));
  if (!c) throw std::runtime_error("no catalog");
  return *c;
}

// A file that cannot be opened gives no rows, which the callers' size checks catch. Blank lines
// and lines starting with '#' are skipped, the first remaining line is a header, and cells are
// split on tabs without trimming.
QList<QStringList> readTsv(const QString& name) {
  QFile f(QStringLiteral(L10N_TEST_DATA_DIR "/") + name);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QStringList> rows;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  bool header = true;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (header) { header = false; continue; }
    rows << line.split(u'\t');
  }
  return rows;
}

// A literal backslash followed by n becomes a line break, so one TSV cell can hold a text of
// several lines.
QString unescapeDocText(QString t) { return t.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

// The union of keys over all locales must have kKeyCount entries, and each locale must hold all of
// them. A key found in only one catalog therefore shows as missing from the others, with the first
// 20 names printed.
TEST(L10nCatalog, EveryCatalogHasTheSameKeys) {
  QSet<QString> all;
  for (const char* locale : kLocales)
    for (const QString& k : catalog(locale).keys()) all.insert(k);
  QStringList keys = all.values();
  keys.sort();
  EXPECT_EQ(keys.size(), kKeyCount);
  for (const char* locale : kLocales) {
    const QStringList other = catalog(locale).keys();
    QStringList missing;
    for (const QString& k : keys)
      if (!catalog(locale).find(k)) missing << k;
    EXPECT_EQ(other.size(), keys.size()) << locale;
    EXPECT_TRUE(missing.isEmpty()) << locale << " lacks " << missing.size() << ": "
                                   << missing.mid(0, 20).join(u' ').toStdString();
  }
}

TEST(L10nCatalog, KeysAreWellFormedAndTextsNotEmpty) {
  static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9_]{2,37}$"));
  for (const char* locale : kLocales) {
    for (auto it = catalog(locale).messages().cbegin(); it != catalog(locale).messages().cend(); ++it) {
      EXPECT_TRUE(key.match(it.key()).hasMatch()) << it.key().toStdString();
      EXPECT_FALSE(it.value().isEmpty()) << locale << " " << it.key().toStdString();
    }
  }
  // Keys that differ in case only are distinct rows.
  EXPECT_EQ(*catalog("zh_CN").find(QStringLiteral("Language")), QStringLiteral("语言"));
  EXPECT_EQ(*catalog("zh_CN").find(QStringLiteral("language")), QStringLiteral("简体中文"));
  // An absent key gives nullptr, not an empty text.
  EXPECT_EQ(catalog("en").find(QStringLiteral("TThostFtdcContingentConditionType_G")), nullptr);
  // A text that is a single space, or that ends in a space or a no-break space (0xA0), must
  // survive loading untrimmed.
  EXPECT_EQ(*catalog("zh_CN").find(QStringLiteral("electronicFundsTitle_6_1")), QStringLiteral(" "));
  EXPECT_TRUE(catalog("zh_CN").find(QStringLiteral("levelRisk"))->endsWith(u' '));
  EXPECT_TRUE(catalog("zh_CN").find(QStringLiteral("futures_tips_36"))->endsWith(QChar(0xA0)));
}

// zh_CN is the reference. Each of its keys must have the same conversion list in every locale, and
// at least 52 keys must have conversions, so finding none cannot pass.
TEST(L10nCatalog, FormatTextsHaveTheSameConversionsEverywhere) {
  int formats = 0;
  const MessageLookup& zh = catalog("zh_CN");
  for (const QString& key : zh.keys()) {
    const QStringList expected = formatConversions(*zh.find(key));
    if (!expected.isEmpty()) ++formats;
    for (const char* locale : kLocales) {
      const QString* text = catalog(locale).find(key);
      if (text) {
        EXPECT_EQ(formatConversions(*text), expected) << locale << " " << key.toStdString();
      }
    }
  }
  EXPECT_GE(formats, 52);
}

TEST(L10nCatalog, QuotedTextsAreUsedExactly) {
  const QList<QStringList> quoted = readTsv(QStringLiteral("quoted_texts.tsv"));
  ASSERT_GT(quoted.size(), 1000);
  QHash<QString, QString> corrected;
  // Each correction has four cells, keyed by key and locale. Its fourth cell replaces the quoted
  // text of that pair.
  for (const QStringList& c : readTsv(QStringLiteral("corrections.tsv"))) {
    ASSERT_EQ(c.size(), 4);
    corrected.insert(c[0] + u'\t' + c[1], c[3]);
  }
  int checked = 0;
  for (const QStringList& row : quoted) {
    ASSERT_EQ(row.size(), 3);
    const QString expected = unescapeDocText(corrected.value(row[0] + u'\t' + row[1], row[2]));
    // The locale comes from the row's second cell, so an unknown locale throws.
    const QString* text = catalog(row[1].toUtf8().constData()).find(row[0]);
    ASSERT_NE(text, nullptr) << row[1].toStdString() << " " << row[0].toStdString();
    EXPECT_EQ(*text, expected) << row[1].toStdString() << " " << row[0].toStdString();
    ++checked;
  }
  EXPECT_EQ(checked, quoted.size());
}

TEST(L10nCatalog, AccessorsGiveTheirLocaleText) {
  // There must be exactly 460 accessors. After S::load of each locale, every accessor's getter,
  // called through its member pointer, must return that locale's catalog text for its UTF-16 key.
  ASSERT_EQ(S::accessors().size(), 460u);
  for (const char* locale : kLocales) {
    S::load(QString::fromUtf8(locale));
    for (const S::Accessor& a : S::accessors()) {
      const QString key = QString::fromUtf16(a.key);
      const QString* text = catalog(locale).find(key);
      ASSERT_NE(text, nullptr) << locale << " " << key.toStdString();
      EXPECT_EQ((S::of().*a.get)(), *text) << locale << " " << key.toStdString();
    }
  }
}

TEST(L10nCatalog, FilledChartTexts) {
  S::load(QStringLiteral("en"));
  // The four values fill the text's conversions in order, giving four lines.
  const QString holc = cformat(S::of().holc(), "1.5", "1.1", "1.2", "1.4");
  EXPECT_EQ(holc, QStringLiteral("High 1.5\nLow  1.1\nOpen 1.2\nClose 1.4"));
  const QString withPercent = holc + cformat(S::of().klinePercent(), "0.2", "16.67");
  // Five lines in total mean the percent text adds exactly one more line break.
  EXPECT_EQ(withPercent.split(u'\n').size(), 5);
  EXPECT_TRUE(withPercent.endsWith(QStringLiteral("RiseFall 0.2(16.67%)")));

  S::load(QStringLiteral("zh_CN"));
  const QStringList lines = cformat(S::of().emptyPercentage(), 60, 40).split(u'\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("看多60%,看空40%"));
  // The catalog text of country6 fills the first conversion, and the time fills the second.
  EXPECT_EQ(cformat(S::of().bottomTime(), messageByKey(QStringLiteral("country6")),
                    "2024-03-01 09:30"),
            QStringLiteral("香港时间 2024-03-01 09:30"));
}

}  // namespace
