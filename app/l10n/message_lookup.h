// One catalog: the fixed texts of one locale by message key. The three catalogs are built on
// first request and live, unchanged, until the process ends; whoever holds a pointer to one
// never owns it.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

class MessageLookup {
 public:
  // The catalog of exactly "en", "zh_CN" or "zh_TW", built at the first call for that name;
  // nullptr for any other name.
  static const MessageLookup* findExact(QStringView localeName);
  // How many catalogs this process has built; a second load of a locale must not add one.
  static int buildCount();

  const QString& localeName() const { return localeName_; }
  // The text of a key, or nullptr when the catalog has none. Keys match exactly.
  const QString* find(const QString& key) const;
  const QHash<QString, QString>& messages() const { return messages_; }
  // Keys in catalog order (ascending UTF-16 code units).
  QStringList keys() const;

 private:
  explicit MessageLookup(const QString& localeName);

  QString localeName_;
  QHash<QString, QString> messages_;
};
