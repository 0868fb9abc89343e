// Chooses the interface locale at start from the system's preferred languages and loads S
// for it. The three supported locales are "en", "zh_CN" and "zh_TW", in that order.
#pragma once

#include "app/l10n/locale_id.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class S;

class AppLocalizationDelegate {
 public:
  static const QList<LocaleId>& supportedLocales();
  // True for every English and every Chinese locale, whatever its country.
  bool isSupported(const LocaleId& locale) const;
  S load(const LocaleId& locale) const;
  bool shouldReload(const AppLocalizationDelegate&) const { return false; }

  // The supported locale for the first preferred language that has one (traditional Chinese
  // for Hant, TW, HK and MO, simplified for other Chinese); English when none has.
  static LocaleId resolve(const QStringList& preferredLanguages);
};
