// A locale as the interface sees it: language, optional script and optional country, with
// retired codes replaced by their current ones. Turns system locale names into the names
// that the catalog loader knows.
#pragma once

#include <QtCore/QString>

class QLocale;

struct LocaleId {
  QString language;
  QString script;
  QString country;

  // Parses "zh_Hant_HK", "en-GB", "zh" or "C"; parts are told apart by their length.
  static LocaleId fromName(const QString& name);
  static LocaleId fromQLocale(const QLocale& locale);

  // The language alone without a country; else language, script and country where present,
  // joined by "_".
  QString name() const;
  bool operator==(const LocaleId&) const = default;
};
