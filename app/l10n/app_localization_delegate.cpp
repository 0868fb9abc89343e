/*
 * Maps the system's preferred languages onto one of three fixed locales and loads S for a locale.
 * resolve picks entries of supportedLocales by position (0 English, 1 simplified, 2 traditional),
 * so reordering that list changes what it returns.
 */
#include "app/l10n/app_localization_delegate.h"

#include "app/l10n/message_facility.h"
#include "app/l10n/s.h"

const QList<LocaleId>& AppLocalizationDelegate::supportedLocales() {
  static const QList<LocaleId> locales = {
      {QStringLiteral("en"), {}, {}},
      {QStringLiteral("zh"), {}, QStringLiteral("CN")},
      {QStringLiteral("zh"), {}, QStringLiteral("TW")}};
  return locales;
}

bool AppLocalizationDelegate::isSupported(const LocaleId& locale) const {
  // Only the language is compared; script and country are ignored, so "en_GB" counts as supported.
  for (const LocaleId& supported : supportedLocales())
    if (supported.language == locale.language) return true;
  return false;
}

S AppLocalizationDelegate::load(const LocaleId& locale) const { return S::load(locale); }

LocaleId AppLocalizationDelegate::resolve(const QStringList& preferredLanguages) {
  for (const QString& preferred : preferredLanguages) {
    const LocaleId id = LocaleId::fromName(preferred);
    // The first English or Chinese entry decides, and other languages are skipped: ["de", "en_US"]
    // gives "en".
    if (id.language == u"en") return supportedLocales().at(0);
    if (id.language == u"zh") {
      // Traditional is chosen when MessageFacility's candidate chain for the name contains
      // "zh_TW".
      const QStringList chain = MessageFacility::candidates(id.name());
      return chain.contains(QStringLiteral("zh_TW")) ? supportedLocales().at(2) : supportedLocales().at(1);
    }
  }
  return supportedLocales().at(0);
}
