/*
 * Implements S's stateless factories and the locale switch. load canonicalizes the name, adds its
 * catalog, makes it current, and only then emits localeChanged, so listeners see the new catalog.
 */
#include "app/l10n/s.h"

#include "app/l10n/locale_id.h"
#include "app/l10n/locale_notifier.h"
#include "app/l10n/message_facility.h"

S S::of(const QObject*) { return S(); }

std::optional<S> S::maybeOf(const QObject*) { return S(); }

S S::load(const LocaleId& locale) {
  const QString name = MessageFacility::canonicalize(locale.name());
  MessageFacility& facility = MessageFacility::instance();
  // The result is ignored: a locale without a catalog still becomes current and reads English
  // fallbacks.
  facility.initializeMessages(name);
  facility.setCurrentLocale(name);
  emit notifier()->localeChanged(name);
  return S();
}

S S::load(const QString& localeName) { return load(LocaleId::fromName(localeName)); }

LocaleNotifier* S::notifier() {
  // Deliberately leaked: widgets may still disconnect from it while statics are destroyed.
  static LocaleNotifier* notifier = new LocaleNotifier;
  return notifier;
}

QString messageByKey(const QString& key) {
  return MessageFacility::instance().lookupText(key, QStringLiteral("null"));
}
