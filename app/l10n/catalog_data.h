// The embedded catalog tables, generated from messages.tsv at build time: static UTF-16 data
// from which MessageLookup builds each catalog once.
#pragma once

#include <QtCore/QStringView>
#include <cstddef>

namespace l10n_data {

struct CatalogEntry {
  const char16_t* key;
  qsizetype keyLength;
  const char16_t* text;
  qsizetype textLength;
};

struct CatalogTable {
  const CatalogEntry* entries;
  std::size_t count;
};

// The rows of "zh_CN", "en" or "zh_TW" in key order; an empty table for any other name.
CatalogTable catalogTable(QStringView locale);

}  // namespace l10n_data
