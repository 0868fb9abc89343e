#pragma once
// The pinyin worker of instrument search: converts instrument names to full pinyin and initials
// on a thread of its own, fed by a copy of the names, and answers through a queued call on the
// starter's thread. A worker lives for one conversion. The table comes from Unihan's readings
// and is generated at build time. Static members only.

#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class StockInfo;

class IsolateThread
{
public:
    using Reply = std::function<void(const QStringList &)>;

    // Starts a worker with a copy of the names; when it is done, reply runs on the thread of
    // context with one flat list: for each name in order its full pinyin, then its initials,
    // both upper case. The reply is dropped when context is destroyed first.
    static void connect(const QStringList &names, QObject *context, Reply reply);

    // The work itself, callable on any thread.
    static QStringList convert(const QStringList &names);

    // Chinese characters (U+4E00 to U+9FA5 and "〇") become their first reading without tones
    // ("ü" as "v"); every other character stays in place. Lower case, no separators.
    static QString ToPinYin(const QString &text);
    // The same with the first letter of each syllable.
    static QString ToJianPin(const QString &text);
};

class StockExtend
{
public:
    // Hands the names of these records to a worker; its reply fills these same records (the
    // catalogue's reply path), whatever lists are handed over after them.
    static void decodeStockPinYin(const std::vector<std::shared_ptr<StockInfo>> &list);
};
