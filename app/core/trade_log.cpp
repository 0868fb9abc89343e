/*
 * Writes a per-run trade log and uploads the logs of earlier runs. Init names this run's file from
 * the platform and the start time and records it, with the current user ID, in a pending list kept
 * as JSON in preferences. It then opens the file under the writable trade folder and starts
 * uploads of the earlier pending files. write timestamps a line and appends it to the open file;
 * before the file is open, the line goes to a bounded buffer that Init flushes. A pending entry
 * leaves the list once the server answers 200, or when its file turns out missing or empty.
 */
#include "app/core/trade_log.h"

#include "app/core/config_base.h"
#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/platform_data.h"
#include "app/core/user_default.h"
#include "app/data/user_data.h"
#include "app/net/net_client.h"
#include "app/shell/multi_window.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <deque>

using json = nlohmann::ordered_json;

namespace {

// Holds the earlier runs' logs with their owners until a server acknowledged them.
const QString kPendingKey = QStringLiteral("tradeLogPending");
// Name of the latest log; Init stores it and reads it back at the next start to print it.
const QString kLastLogKey = QStringLiteral("lastLog");
// Cap on lines kept while no file is open; beyond it the oldest lines are dropped.
constexpr std::size_t kMaxBufferedLines = 10000;

// Process-wide log state: path stays empty until Init sets it, which is what makes Init run once;
// buffered holds lines written before the file opened.
struct State
{
    QString path;
    QFile file;
    std::deque<QByteArray> buffered;
};

State &state()
{
    static State s;
    return s;
}

// Only the main window logs; before any current window exists, lines are accepted.
bool isMainWindow()
{
    return !MultiWindow::_currentWindow || MultiWindow::IsMainWindow();
}

QString platformWord()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#else
    return QStringLiteral("other");
#endif
}

struct PendingLog
{
    QString file;
    QString user;
};

// A missing or malformed preference gives an empty list. Entries without a string file are
// skipped, and a missing user becomes empty.
std::vector<PendingLog> readPending()
{
    std::vector<PendingLog> list;
    const std::string text = UserDefault::GetStringForKey(kPendingKey).toStdString();
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_array())
        return list;
    for (const auto &entry : doc) {
        if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string())
            continue;
        PendingLog log;
        log.file = QString::fromStdString(entry["file"].get<std::string>());
        if (entry.contains("user") && entry["user"].is_string())
            log.user = QString::fromStdString(entry["user"].get<std::string>());
        list.push_back(log);
    }
    return list;
}

void writePending(const std::vector<PendingLog> &list)
{
    json doc = json::array();
    for (const auto &log : list)
        doc.push_back({{"file", log.file.toStdString()}, {"user", log.user.toStdString()}});
    UserDefault::SetStringForKey(kPendingKey, QString::fromStdString(doc.dump()));
}

// Read-modify-write of the whole list that removes every entry with this file name.
void dropPending(const QString &file)
{
    auto list = readPending();
    std::erase_if(list, [&](const PendingLog &log) { return log.file == file; });
    writePending(list);
}

// Zips the content as one deflated entry, entirely in memory; any failed step returns nullopt
// instead of a partial archive.
std::optional<QByteArray> zipOne(const QString &entryName, const QByteArray &content)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return std::nullopt;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName), nullptr, 0, Z_DEFLATED,
                    Z_DEFAULT_COMPRESSION)) {
        return std::nullopt;
    }
    if (entry.write(content) != content.size())
        return std::nullopt;
    entry.close();
    zip.close();
    // Errors from closing the archive only show up here, so the check comes after close.
    if (zip.getZipError() != 0)
        return std::nullopt;
    return buffer.data();
}

// An unreadable file stays pending for a later start, a missing or empty one is dropped, and an
// uploaded one is dropped only on status 200.
void upload(const PendingLog &log)
{
    QString error;
    const auto data = Global::GetFileData(QStringLiteral("trade/") + log.file, &error);
    if (!data || data->isEmpty()) {
        if (!error.isEmpty())
            LogUtils::e(QStringLiteral("trade log not readable: ") + error);
        else
            dropPending(log.file); // gone or empty: nothing to offer
        return;
    }
    const auto archive = zipOne(log.file, *data);
    if (!archive) {
        LogUtils::e(QStringLiteral("upload last log error: cannot zip ") + log.file);
        return;
    }
    QUrl url(Config().getString("TradeLogUrl"));
    QUrlQuery query(url);
    // The server path joins owner and file with an underscore: user 42 with file a.txt gives
    // 42_a.txt, before percent-encoding.
    const QString value = log.user + QLatin1Char('_') + log.file;
    query.addQueryItem(QStringLiteral("path"),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    // The callback captures a copy of the name, because log refers to Init's local list, which is
    // gone when the reply arrives.
    const QString file = log.file;
    NetClient::Post(url, *archive, [file](int, const NetReply &reply) {
        if (reply.statusCode != 200) {
            LogUtils::e(QStringLiteral("upload last log error"));
            return;
        }
        dropPending(file);
    });
}

void append(const QByteArray &line)
{
    State &s = state();
    // Once the file is open, each line is written and flushed at once; before that, lines go to
    // the capped buffer.
    if (s.file.isOpen()) {
        s.file.write(line);
        s.file.flush();
        return;
    }
    if (s.buffered.size() >= kMaxBufferedLines)
        s.buffered.pop_front();
    s.buffered.push_back(line);
}

// Looks a code up in a small table of code and name pairs; an unknown code shows as 值: followed by
// the raw code, so its value is still printed.
QString nameOf(const QString &code, std::initializer_list<std::pair<const char *, const char *>> table)
{
    for (const auto &row : table) {
        if (code == QLatin1String(row.first))
            return QString::fromUtf8(row.second);
    }
    return QStringLiteral("值:") + code;
}

} // namespace

void TradeLog::Init()
{
    State &s = state();
    // A second call does nothing once the path is set; resetForTest clears it.
    if (!s.path.isEmpty())
        return;
    // The name is the platform word, _tradeLog_, the start time to the second and .txt.
    s.path = platformWord() + QStringLiteral("_tradeLog_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".txt");
    const QString last = UserDefault::GetStringForKey(kLastLogKey);
    qInfo().noquote() << "last log: " + last;

    auto pending = readPending();
    std::vector<PendingLog> earlier;
    // Keeps only entries whose names pass IsSafeFileName and contain no slash, never this run's
    // own name; the others are dropped when the list is rewritten.
    for (const auto &log : pending) {
        // Two starts within one second name the same file: it is this run's, not an earlier.
        if (Global::IsSafeFileName(log.file) && !log.file.contains(QLatin1Char('/'))
            && log.file != s.path) {
            earlier.push_back(log);
        }
    }
    // This run's log is offered at a later start under the user who owned it at its opening.
    std::vector<PendingLog> next = earlier;
    next.push_back({s.path, UserData::GetInstance().getStrUserID()});
    // The list is saved before the file is opened, so a run whose file fails to open stays pending
    // too; upload later drops it as missing or keeps it as unreadable.
    writePending(next);
    UserDefault::SetStringForKey(kLastLogKey, s.path);

    QString error;
    const QString folder = Global::getWritablePath() + QStringLiteral("/trade/");
    // After a folder or open failure, lines keep going to the in-memory buffer, up to the cap.
    if (!Global::CreateDirectory(folder, &error)) {
        LogUtils::e(QStringLiteral("trade log folder not created: ") + error);
    } else {
        s.file.setFileName(folder + s.path);
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            LogUtils::e(QStringLiteral("trade log not opened: ") + s.file.errorString());
        } else {
            // Lines written before Init go first, in order, and then the buffer is emptied.
            for (const QByteArray &line : s.buffered)
                s.file.write(line);
            s.buffered.clear();
            s.file.flush();
        }
    }
    // Uploads start last, after the saved list already includes this run, so their dropPending
    // rewrites keep this run's entry.
    for (const auto &log : earlier)
        upload(log);
}

void TradeLog::write(const QString &text)
{
    // Lines from other windows are dropped; each kept line gets the local time to the second in
    // front and a newline at the end.
    if (!isMainWindow())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + text + QLatin1Char('\n');
    append(line.toUtf8());
}

// Shortest round-trip decimal of the value, with .0 added to whole numbers: 5 gives 5.0, 2.5 stays
// 2.5, and 1e+20 or inf keep their forms.
QString TradeLog::numberText(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan"))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// One comma-separated line per order; coded fields go through nameOf, and an absent limit price
// prints null.
QString TradeLog::orderText(const TradeLogOrder &order, bool parked)
{
    QString text = parked ? QStringLiteral("期货预埋下单: ") : QStringLiteral("期货下单: ");
    text += order.InvestorID;
    text += QStringLiteral(", 品种:") + order.InstrumentID;
    text += QStringLiteral(", 交易所:") + order.ExchangeID;
    text += QStringLiteral(", ") + nameOf(order.Direction, {{"0", "买"}, {"1", "卖"}});
    text += QStringLiteral(", 价格:")
        + (order.LimitPrice ? numberText(*order.LimitPrice) : QStringLiteral("null"));
    text += QStringLiteral(", 数量:") + QString::number(order.Volume);
    // OrderPriceType is printed raw, without a lookup table.
    text += QStringLiteral(", ") + order.OrderPriceType;
    text += QStringLiteral(", ")
        + nameOf(order.TimeCondition, {{"1", "立即完成，否则撤销"},
                                       {"2", "本节有效"},
                                       {"3", "当日有效"},
                                       {"4", "指定日期前有效"},
                                       {"5", "撤销前有效"},
                                       {"6", "集合竞价有效"}});
    text += QStringLiteral(", 成交量类型:")
        + nameOf(order.VolumeCondition, {{"1", "任何数量"}, {"2", "最小数量"}, {"3", "全部数量"}});
    text += QStringLiteral(", ")
        + nameOf(order.ContingentCondition, {{"1", "立即"},
                                             {"2", "止损"},
                                             {"3", "止盈"},
                                             {"4", "预埋单"},
                                             {"5", "最新价大于条件价"},
                                             {"6", "最新价大于等于条件价"},
                                             {"7", "最新价小于条件价"},
                                             {"8", "最新价小于等于条件价"},
                                             {"9", "卖一价大于条件价"},
                                             {"A", "卖一价大于等于条件价"},
                                             {"B", "卖一价小于条件价"},
                                             {"C", "卖一价小于等于条件价"},
                                             {"D", "买一价大于条件价"},
                                             {"E", "买一价大于等于条件价"},
                                             {"F", "买一价小于条件价"},
                                             {"H", "买一价小于等于条件价"}});
    text += QStringLiteral(", ")
        + nameOf(order.OffsetFlag, {{"0", "开仓"},
                                    {"1", "平仓"},
                                    {"2", "强平"},
                                    {"3", "平今"},
                                    {"4", "平昨"},
                                    {"5", "强减"},
                                    {"6", "本地强平"}});
    text += QStringLiteral(", 条件价:") + numberText(order.StopPrice);
    return text;
}

void TradeLog::futuOrder(const TradeLogOrder &order) { write(orderText(order, false)); }

void TradeLog::futuParkedOrder(const TradeLogOrder &order) { write(orderText(order, true)); }

QString TradeLog::path() { return state().path; }

// File names from the stored pending list, which include this run's once Init has run.
QStringList TradeLog::pendingFiles()
{
    QStringList files;
    for (const auto &log : readPending())
        files.append(log.file);
    return files;
}

// Closes the file and clears path and buffer so Init can run again; the pending preference is left
// as stored.
void TradeLog::resetForTest()
{
    State &s = state();
    s.file.close();
    s.path.clear();
    s.buffered.clear();
}
