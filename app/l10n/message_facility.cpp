/*
 * Keeps the process registry of catalogs and the current locale name, and resolves texts through a
 * fixed chain of candidate names. initializeMessages checks a name against the loader list, then
 * registers the matching MessageLookup under both its verified and canonical names.
 * setCurrentLocale only records the name and drops the cached resolution. currentCatalog walks the
 * candidate chain against the registered names once and caches the result until the next change.
 * lookupText falls back from the current catalog to the English one and then to the caller's
 * default.
 */
#include "app/l10n/message_facility.h"

#include "app/l10n/message_lookup.h"

#include <QtCore/QRegularExpression>

MessageFacility& MessageFacility::instance() {
  static MessageFacility facility;
  return facility;
}

const QStringList& MessageFacility::loaderNames() {
  static const QStringList names = {QStringLiteral("en"), QStringLiteral("zh_CN"),
                                    QStringLiteral("zh_TW")};
  return names;
}

// Example: "zh-tw" has length 5 and '-' at index 2, and its rest "tw" is three characters or
// fewer, so it becomes "zh_TW". "en_Latn_US" keeps its longer rest as it is, and "en" is too short
// to change.
QString MessageFacility::canonicalize(const QString& name) {
  if (name == u"C") return QStringLiteral("en_ISO");
  if (name.size() < 5) return name;
  const QChar sep = name.at(2);
  if (sep != u'-' && sep != u'_') return name;
  QString rest = name.mid(3);
  if (rest.size() <= 3) rest = rest.toUpper();
  return name.left(2) + u'_' + rest;
}

namespace {
// Which of the two Chinese catalogs a Chinese locale name reads; empty for other languages.
QString chineseVariant(const QString& name) {
  static const QRegularExpression separators(QStringLiteral("[-_]"));
  const QStringList parts = name.split(separators);
  if (parts.isEmpty() || parts.first().compare(u"zh", Qt::CaseInsensitive) != 0) return {};
  for (int i = 1; i < parts.size(); ++i) {
    const QString p = parts.at(i);
    if (p.compare(u"Hant", Qt::CaseInsensitive) == 0) return QStringLiteral("zh_TW");
    if (p.compare(u"Hans", Qt::CaseInsensitive) == 0) return QStringLiteral("zh_CN");
    // The first two-letter part decides, so "zh_SG" reads zh_CN. A plain "zh" with no script or
    // region also falls through to zh_CN.
    if (p.size() == 2) {
      const QString c = p.toUpper();
      if (c == u"TW" || c == u"HK" || c == u"MO") return QStringLiteral("zh_TW");
      return QStringLiteral("zh_CN");
    }
  }
  return QStringLiteral("zh_CN");
}
}  // namespace

QStringList MessageFacility::candidates(const QString& name) {
  QStringList out{name, canonicalize(name)};
  const QString chinese = chineseVariant(name);
  if (!chinese.isEmpty()) out << chinese;
  out << name.left(2).toLower() << QStringLiteral("fallback");
  return out;
}

QString MessageFacility::verify(const QString& name,
                                const std::function<bool(const QString&)>& exists) {
  for (const QString& candidate : candidates(name))
    if (exists(candidate)) return candidate;
  return {};
}

bool MessageFacility::initializeMessages(const QString& localeName) {
  const QString verified =
      verify(localeName, [](const QString& n) { return loaderNames().contains(n); });
  if (verified.isEmpty()) return false;
  // The loaders have nothing to wait for: every catalog is part of the program.
  initialised_ = true;
  // A name registered earlier returns at once without touching the cached resolution.
  if (catalogs_.contains(verified)) return true;
  // Cleared so that the next currentCatalog walks the chain again and can find the entry added
  // below.
  resolvedValid_ = false;
  const QString canonical = canonicalize(verified);
  const QString found = verify(canonical, [](const QString& n) {
    return MessageLookup::findExact(n) != nullptr;
  });
  if (!found.isEmpty()) {
    const MessageLookup* catalog = MessageLookup::findExact(found);
    // Registering under both names lets the first two candidates of a later walk hit directly.
    catalogs_.insert(verified, catalog);
    catalogs_.insert(canonical, catalog);
  }
  return true;
}

void MessageFacility::setCurrentLocale(const QString& name) {
  current_ = name;
  resolvedValid_ = false;
}

const MessageLookup* MessageFacility::currentCatalog() const {
  if (!initialised_) return nullptr;
  if (resolvedValid_) return resolved_;
  // With no locale ever set, "en_US" becomes current for good; it resolves through its "en"
  // candidate.
  if (current_.isEmpty()) current_ = QStringLiteral("en_US");
  const QString name = verify(current_, [this](const QString& n) { return catalogs_.contains(n); });
  resolved_ = name.isEmpty() ? nullptr : catalogs_.value(name);
  resolvedValid_ = true;
  return resolved_;
}

QString MessageFacility::lookupText(const QString& key, const QString& defaultText) const {
  if (!initialised_) return defaultText;
  if (const MessageLookup* catalog = currentCatalog()) {
    if (const QString* text = catalog->find(key)) return *text;
  }
  // findExact("en") always yields the built-in English catalog, so this is the second step of the
  // fallback.
  if (const QString* text = MessageLookup::findExact(u"en")->find(key)) return *text;
  return defaultText;
}
