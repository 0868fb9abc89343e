/*
 * Parses system locale names into LocaleId and writes them back as names. fromName cuts off any
 * encoding or variant suffix and splits on '-' or '_'. It then takes the first part as the
 * language and sorts the later parts by length, replacing retired language and country codes
 * through two fixed tables. fromQLocale sends a QLocale's BCP 47 name through the same parser, and
 * name() joins the fields that are present with '_'.
 */
#include "app/l10n/locale_id.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {
// A code missing from the table comes back unchanged, so the table holds only retired codes.
// fromName lower-cases the code first because the keys are lower case.
QString currentLanguage(const QString& code) {
  static const QHash<QString, QString> retired = {
      {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
      {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
      {QStringLiteral("mo"), QStringLiteral("ro")}};
  return retired.value(code, code);
}

QString currentCountry(const QString& code) {
  static const QHash<QString, QString> retired = {
      {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
      {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
      {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")}};
  return retired.value(code, code);
}
}  // namespace

LocaleId LocaleId::fromName(const QString& name) {
  LocaleId id;
  // "en_US.UTF-8" and "de_DE@euro" carry an encoding or a variant that is not part of the locale.
  QString base = name.section(u'.', 0, 0).section(u'@', 0, 0);
  const QStringList parts = base.split(QRegularExpression(QStringLiteral("[-_]")));
  if (parts.isEmpty()) return id;
  // "C" is kept with its upper-case name; MessageFacility::canonicalize later maps it to "en_ISO".
  id.language = parts.first() == u"C" ? parts.first() : currentLanguage(parts.first().toLower());
  for (int i = 1; i < parts.size(); ++i) {
    const QString& p = parts.at(i);
    // A four-letter part counts as a script only before any country. The first 2- or 3-letter part
    // becomes the country and later ones are ignored. So "zh_Hant_HK" gives script Hant and
    // country HK, and "de-de" gives country DE.
    if (p.size() == 4 && id.script.isEmpty() && id.country.isEmpty())
      id.script = p.left(1).toUpper() + p.mid(1).toLower();
    else if ((p.size() == 2 || p.size() == 3) && id.country.isEmpty())
      id.country = currentCountry(p.toUpper());
  }
  return id;
}

LocaleId LocaleId::fromQLocale(const QLocale& locale) { return fromName(locale.bcp47Name()); }

QString LocaleId::name() const {
  QStringList parts{language};
  if (!script.isEmpty()) parts << script;
  if (!country.isEmpty()) parts << country;
  return parts.join(u'_');
}
