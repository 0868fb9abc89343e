#pragma once
// The documents the HTTP service hands out, built from the market: the symbol list, the
// main-contract list, K-line history files and their names, and the two trading-time files.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

class Market;
struct Instrument;
struct Bar;

QByteArray gzipBytes(const QByteArray &plain);

// UTF-8 JSON of the symbol list (to be gzipped by the caller).
QByteArray symbolListJson(const Market &market);
QByteArray mainContractJson(const Market &market);

// History files: fixed chunks of kBarsPerHistoryFile bars of one period, counted from 1970;
// only chunks that lie wholly in the past are offered. Names are
// "name.version.start.end.sort" with the name "k<chunk>" and the chunk as the sort key, so a
// newer file sorts higher.
constexpr int kBarsPerHistoryFile = 300;
constexpr int kFirstBars = 200;

struct HistoryFileName
{
    std::string name;
    int version = 1;
    int64_t start = 0; // first and last bar times
    int64_t end = 0;
    int sort = 0;
    std::string full() const;
};

// Files whose bars reach past (direction 1) or before (-1) the time, newest first.
std::vector<HistoryFileName> historyFiles(int period, int64_t time, int direction, int limit,
                                          int64_t nowMs);
// The gzipped 48-byte records of the file named `name`, or nothing for an unknown name.
std::optional<QByteArray> historyFileBytes(const Market &market, const Instrument &inst,
                                           int period, const std::string &name, int64_t nowMs);
// The bars of 10007: the current chunk's bars up to now, and at least kFirstBars.
std::vector<Bar> firstBars(const Market &market, const Instrument &inst, int period, int64_t nowMs);

QByteArray tradeTimeCsv(const Market &market);
QByteArray holidayConf();

} // namespace devserver
