#include "app/data/pinyin_worker.h"

#include "app/core/log_utils.h"
#include "app/data/stock_data.h"
#include "app/data/stock_info.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <cstdint>

// The generated table (build tree): one syllable index per character of the table's range.
namespace pinyin_table {
extern const int kSyllableCount;
extern const char *const kSyllables[];
extern const std::uint16_t kFirst;
extern const std::uint16_t kLast;
extern const std::uint16_t kZeroIndex;
extern const std::uint16_t kIndex[];
} // namespace pinyin_table

namespace {

constexpr char16_t kLingZero = u'\u3007';

// The syllable of a character, or nullptr when it is no Chinese character of the table.
const char *syllableOf(char16_t ch)
{
    std::uint16_t index = 0;
    if (ch == kLingZero)
        index = pinyin_table::kZeroIndex;
    else if (ch >= pinyin_table::kFirst && ch <= pinyin_table::kLast)
        index = pinyin_table::kIndex[ch - pinyin_table::kFirst];
    if (index == 0 || index >= pinyin_table::kSyllableCount)
        return nullptr;
    return pinyin_table::kSyllables[index];
}

template <bool Initials> QString convertOne(const QString &text)
{
    QString out;
    out.reserve(text.size() * (Initials ? 1 : 4));
    for (const QChar ch : text) {
        // A character without a reading stays as it is, like every non-Chinese character.
        if (const char *syllable = syllableOf(ch.unicode())) {
            if constexpr (Initials)
                out.append(QLatin1Char(syllable[0]));
            else
                out.append(QLatin1String(syllable));
        } else {
            out.append(ch);
        }
    }
    return out;
}

} // namespace

QString IsolateThread::ToPinYin(const QString &text)
{
    return convertOne<false>(text);
}

QString IsolateThread::ToJianPin(const QString &text)
{
    return convertOne<true>(text);
}

QStringList IsolateThread::convert(const QStringList &names)
{
    QStringList reply;
    reply.reserve(names.size() * 2);
    for (const QString &name : names) {
        reply.append(ToPinYin(name).toUpper());
        reply.append(ToJianPin(name).toUpper());
    }
    return reply;
}

void IsolateThread::connect(const QStringList &names, QObject *context, Reply reply)
{
    if (!context || !reply)
        return;
    auto result = std::make_shared<QStringList>();
    // The worker owns only its copy of the names and the result it fills; the starter reads
    // the result after the thread has finished, on its own thread.
    QThread *worker = QThread::create([names, result]() { *result = convert(names); });
    QObject::connect(worker, &QThread::finished, context,
                     [result, reply = std::move(reply)]() { reply(*result); },
                     Qt::QueuedConnection);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void StockExtend::decodeStockPinYin(const std::vector<std::shared_ptr<StockInfo>> &list)
{
    QStringList names;
    names.reserve(qsizetype(list.size()));
    for (const auto &record : list)
        names.append(record->strCNName);
    StockData &data = StockData::GetInstance();
    IsolateThread::connect(names, data.pinyinContext(), [batch = list](const QStringList &reply) {
        StockData::GetInstance().onDecodePinYin(batch, reply);
    });
}
