// Start-up cost of the catalogs: every window process builds the catalog of its locale (and
// English, the fallback) once, so building them is on the path to the first frame.
#include "app/l10n/catalog_data.h"
#include "app/l10n/message_facility.h"
#include "app/l10n/message_lookup.h"
#include "app/l10n/s.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// The same work as a catalog's first build, repeatable: one hash of all rows of a locale,
// with the texts copied as MessageLookup does.
QHash<QString, QString> buildCatalog(const char16_t* locale) {
  const l10n_data::CatalogTable table = l10n_data::catalogTable(QStringView(locale));
  QHash<QString, QString> map;
  map.reserve(qsizetype(table.count));
  for (std::size_t i = 0; i < table.count; ++i) {
    const auto& e = table.entries[i];
    map.insert(QString(reinterpret_cast<const QChar*>(e.key), e.keyLength),
               QString(reinterpret_cast<const QChar*>(e.text), e.textLength));
  }
  return map;
}

// The alternative: strings that point at the static tables instead of owning a copy.
QHash<QString, QString> buildCatalogOverStaticData(const char16_t* locale) {
  const l10n_data::CatalogTable table = l10n_data::catalogTable(QStringView(locale));
  QHash<QString, QString> map;
  map.reserve(qsizetype(table.count));
  for (std::size_t i = 0; i < table.count; ++i) {
    const auto& e = table.entries[i];
    map.insert(QString::fromRawData(reinterpret_cast<const QChar*>(e.key), e.keyLength),
               QString::fromRawData(reinterpret_cast<const QChar*>(e.text), e.textLength));
  }
  return map;
}

void BM_BuildOneCatalog(benchmark::State& state) {
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto map = buildCatalog(u"zh_CN");
    heap = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(map);
  }
  state.counters["heap_KiB"] = double(heap) / 1024.0;
}
BENCHMARK(BM_BuildOneCatalog)->Unit(benchmark::kMicrosecond);

void BM_BuildThreeCatalogs(benchmark::State& state) {
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto a = buildCatalog(u"zh_CN");
    auto b = buildCatalog(u"en");
    auto c = buildCatalog(u"zh_TW");
    heap = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(c);
  }
  state.counters["heap_KiB"] = double(heap) / 1024.0;
}
BENCHMARK(BM_BuildThreeCatalogs)->Unit(benchmark::kMicrosecond);

void BM_BuildOneCatalogOverStaticData(benchmark::State& state) {
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto map = buildCatalogOverStaticData(u"zh_CN");
    heap = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(map);
  }
  state.counters["heap_KiB"] = double(heap) / 1024.0;
}
BENCHMARK(BM_BuildOneCatalogOverStaticData)->Unit(benchmark::kMicrosecond);

void BM_AccessorLookup(benchmark::State& state) {
  S::load(QStringLiteral("zh_CN"));
  for (auto _ : state) {
    QString t = S::of().cancel();
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_AccessorLookup);

void BM_MessageByKey(benchmark::State& state) {
  S::load(QStringLiteral("zh_TW"));
  const QString key = QStringLiteral("TThostFtdcOrderStatusType_a");
  for (auto _ : state) {
    QString t = messageByKey(key);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_MessageByKey);

}  // namespace

BENCHMARK_MAIN();
