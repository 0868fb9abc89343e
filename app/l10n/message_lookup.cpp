#include "app/l10n/message_lookup.h"

#include "app/l10n/catalog_data.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> gBuildCount{0};

QString toString(const char16_t* data, qsizetype length) {
  // Owned copies: a catalog builds in about a third of a millisecond with them (bench/l10n)
  // and never depends on where the library's read-only data lives.
  return QString(reinterpret_cast<const QChar*>(data), length);
}
}  // namespace

MessageLookup::MessageLookup(const QString& localeName) : localeName_(localeName) {
  const l10n_data::CatalogTable table = l10n_data::catalogTable(localeName);
  messages_.reserve(qsizetype(table.count));
  for (std::size_t i = 0; i < table.count; ++i) {
    const auto& e = table.entries[i];
    messages_.insert(toString(e.key, e.keyLength), toString(e.text, e.textLength));
  }
  ++gBuildCount;
}

const MessageLookup* MessageLookup::findExact(QStringView localeName) {
  // Function-local statics: each catalog is built once, on the first request for it.
  if (localeName == u"en") {
    static const MessageLookup en(QStringLiteral("en"));
    return &en;
  }
  if (localeName == u"zh_CN") {
    static const MessageLookup zhCN(QStringLiteral("zh_CN"));
    return &zhCN;
  }
  if (localeName == u"zh_TW") {
    static const MessageLookup zhTW(QStringLiteral("zh_TW"));
    return &zhTW;
  }
  return nullptr;
}

int MessageLookup::buildCount() { return gBuildCount.load(); }

const QString* MessageLookup::find(const QString& key) const {
  auto it = messages_.constFind(key);
  return it == messages_.constEnd() ? nullptr : &it.value();
}

QStringList MessageLookup::keys() const {
  QStringList out = messages_.keys();
  std::sort(out.begin(), out.end(),
            [](const QString& a, const QString& b) { return QStringView(a).compare(b) < 0; });
  return out;
}
