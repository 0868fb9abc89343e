// The message lookup of a window's process: which catalogs have been added, under which
// locale names, and which locale name is current. S and messageByKey read their texts
// through it. Catalogs are owned by MessageLookup; this registry only points at them.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class MessageLookup;

class MessageFacility {
 public:
  // The facility of this process (one window per process). Tests may make their own.
  static MessageFacility& instance();

  // Locale names that have a catalog loader, in their fixed order.
  static const QStringList& loaderNames();
  // "C" -> "en_ISO"; "zh-tw" -> "zh_TW"; names shorter than five characters or without a
  // separator in third place stay as they are.
  static QString canonicalize(const QString& name);
  // The names tried for a locale, in order: itself, its canonical form, the catalog of its
  // Chinese variant (Hant, TW, HK and MO read traditional, every other zh simplified), its
  // first two letters in lower case, and "fallback".
  static QStringList candidates(const QString& name);
  // The first candidate that passes the test, or an empty text.
  static QString verify(const QString& name, const std::function<bool(const QString&)>& exists);

  // Adds the catalog of a locale name (or of its nearest supported form); false when none
  // has a loader, in which case nothing changes.
  bool initializeMessages(const QString& localeName);
  bool isInitialised() const { return initialised_; }

  // Unset until a load; a lookup that finds it unset takes "en_US" from then on.
  QString currentLocale() const { return current_; }
  void setCurrentLocale(const QString& name);

  // The catalog that answers for the current locale, or nullptr.
  const MessageLookup* currentCatalog() const;
  // The text of a key in the current catalog. A key that catalog lacks falls back to the
  // English catalog, so a screen never shows a placeholder for a text that exists; a key
  // that no catalog has, and every key before the first catalog is added, gives the default.
  QString lookupText(const QString& key, const QString& defaultText) const;

 private:
  bool initialised_ = false;
  QHash<QString, const MessageLookup*> catalogs_;
  mutable QString current_;
  // The catalog that the chain gave for current_; a lookup is one hash read, not a walk.
  mutable const MessageLookup* resolved_ = nullptr;
  mutable bool resolvedValid_ = false;
};
