/*
 * Downloads the two trading-calendar files, refuses any body that looks cut short, saves the
 * accepted ones and loads them into the native calendar. download starts two fetches that may
 * answer in either order. Each accepted save sets its own flag and calls checkDownloadFinish,
 * which loads the calendar and runs the loaded callback only once both flags are set. The static
 * members serve the other windows: they load the saved files at start and again on the main
 * window's "tradeTimeLoaded" event. The two checkers run without any network access.
 */
#include "app/data/trade_time_download.h"

#include "app/core/config_base.h"
#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/net/net_client.h"
#include "app/net/socket_helper.h"
#include "app/shell/data_event.h"
#include "app/shell/multi_window.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>

namespace {

// Splits on '\n' and drops one trailing '\r' per line, so CRLF and LF bodies give the same lines.
// A body ending in a newline yields a final empty line, which lastLine skips.
QList<QByteArray> linesOf(const QByteArray &body)
{
    QList<QByteArray> lines = body.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// True only for a non-empty run of ASCII digits: no sign, no spaces.
bool isDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Removes only spaces, not tabs, so " 9:30 " becomes "9:30".
QByteArray withoutSpaces(QByteArray text)
{
    text.replace(' ', QByteArray());
    return text;
}

// One end of a window: hours:minutes, or tag:hours:minutes.
bool isWindowEnd(const QByteArray &end)
{
    // Only the last two parts must be digits, so a tag can hold anything. For example, "9:30" and
    // "A:9:30" pass, while "9:" fails because its empty minutes part is not digits.
    const QList<QByteArray> parts = end.split(':');
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    return isDigits(parts[parts.size() - 2]) && isDigits(parts.back());
}

bool isWindowsField(const QByteArray &field)
{
    // Every '|'-separated window needs two valid ends; any end after the second is not checked.
    // "9:30-11:30|13:00-15:00" passes and "9:30-11:" fails. An empty field fails too, since it
    // gives one window with a single empty end.
    for (const QByteArray &window : field.split('|')) {
        const QList<QByteArray> ends = window.split('-');
        if (ends.size() < 2 || !isWindowEnd(ends[0]) || !isWindowEnd(ends[1]))
            return false;
    }
    return true;
}

// Walks back from the end down to index `from` and returns the first line with non-whitespace,
// untrimmed. It returns empty when there is none, as in a header-only file.
QByteArray lastLine(const QList<QByteArray> &lines, qsizetype from)
{
    for (qsizetype i = lines.size() - 1; i >= from; --i)
        if (!lines[i].trimmed().isEmpty())
            return lines[i];
    return {};
}

} // namespace

TradeTime &TradeTime::GetInstance()
{
    // Created on first use and never destroyed.
    static TradeTime *instance = new TradeTime();
    return *instance;
}

TradeTime::TradeTime() = default;

void TradeTime::download()
{
    // Both requests run at once. This is why each reply sets only its own flag and
    // checkDownloadFinish waits for both.
    fetch("TradeTimeConfig", kTradeTimeFile, &TradeTime::bTradeTimeSaved);
    fetch("HolidayConfig", kHolidayFile, &TradeTime::bHolidaySaved);
}

void TradeTime::fetch(const char *configKey, const char *fileName, bool TradeTime::*flag)
{
    const QUrl url(Config().getString(configKey));
    const QString name = QString::fromLatin1(fileName);
    NetClient::Get(url, 1, [this, name, flag](int, const NetReply &reply) {
        // The guard increments m_answers on every exit, so non-200 replies, refused bodies and
        // failed saves all count.
        const auto counted = qScopeGuard([this] { ++m_answers; });
        if (reply.statusCode != 200)
            return;
        const auto refused = name == QLatin1String(kTradeTimeFile) ? checkTradeTimeFile(reply.body)
                                                                 : checkHolidayFile(reply.body);
        if (refused) {
            // The saved file, and the calendar loaded from it, stay as they were.
            LogUtils::e(QStringLiteral("downloaded ") + name + QStringLiteral(" refused: ") + *refused);
            return;
        }
        QString error;
        // The flag and the finish check are left to the callback given to SaveToFile; a failed
        // save only logs the error.
        const bool saved = Global::SaveToFile(reply.body, name, [this, flag] {
            this->*flag = true;
            checkDownloadFinish();
        }, &error);
        if (!saved)
            LogUtils::e(QStringLiteral("downloaded ") + name + QStringLiteral(" not saved: ") + error);
    });
}

void TradeTime::checkDownloadFinish()
{
    // The flags are never reset, so after the first complete download every later accepted save
    // reloads the calendar.
    if (!bTradeTimeSaved || !bHolidaySaved)
        return;
    // On a failed load m_loaded is not run, so the other windows are not told.
    if (!SocketHelper::initTradeTimeConfig(Global::getWritablePath())) {
        LogUtils::e(QStringLiteral("the trading calendar could not read the saved ")
                    + QLatin1String(kTradeTimeFile));
        return;
    }
    if (m_loaded)
        m_loaded();
}

bool TradeTime::loadSavedFiles()
{
    // Both files must exist before the calendar is asked to read them.
    if (!Global::IsFileExist(QLatin1String(kTradeTimeFile)) || !Global::IsFileExist(QLatin1String(kHolidayFile)))
        return false;
    if (SocketHelper::initTradeTimeConfig(Global::getWritablePath()))
        return true;
    LogUtils::e(QStringLiteral("the trading calendar could not read the saved ") + QLatin1String(kTradeTimeFile));
    return false;
}

bool TradeTime::isLoadedMessage(const DataEvent &event)
{
    // Accepts only user events from "main". The data is JSON text whose "op" must match; text that
    // is not a JSON object gives an empty object and false.
    if (event.type != DataEventType::user || event.from != QStringLiteral("main"))
        return false;
    const QJsonObject message = QJsonDocument::fromJson(event.data.toString().toUtf8()).object();
    return message.value(QStringLiteral("op")).toString() == QLatin1String(kLoadedOp);
}

void TradeTime::followMainWindow(QObject *context)
{
    // Load failures are logged inside loadSavedFiles; the result is ignored here.
    loadSavedFiles();
    if (!MultiWindow::_currentWindow)
        return;
    // With `context` as receiver, Qt drops the connection when context is destroyed.
    if (DataEventStream *stream = MultiWindow::_currentWindow->events())
        QObject::connect(stream, &DataEventStream::event, context, [](const DataEvent &e) {
            if (isLoadedMessage(e))
                loadSavedFiles();
        });
}

std::optional<QString> TradeTime::checkTradeTimeFile(const QByteArray &body)
{
    if (body.isEmpty())
        return QStringLiteral("the file is empty");
    const QList<QByteArray> lines = linesOf(body);
    // The search stops at index 1, so the header is skipped. A file with only a header or blank
    // lines is accepted.
    const QByteArray last = lastLine(lines, 1); // line 1 is the header, never read
    if (last.isEmpty())
        return std::nullopt;
    // A cut can only shorten the last line; every whole line has its windows and a kind.
    const QList<QByteArray> fields = last.split(',');
    if (fields.size() < 4)
        return QStringLiteral("its last line has fewer than four fields");
    if (!isWindowsField(withoutSpaces(fields[2])))
        return QStringLiteral("its last line has an incomplete trading window");
    // The kind may carry one sign: "-1" passes, while an empty kind or "+" fails.
    QByteArray kind = withoutSpaces(fields[3]);
    if (kind.startsWith('+') || kind.startsWith('-'))
        kind.remove(0, 1);
    if (!isDigits(kind))
        return QStringLiteral("its last line has no kind");
    return std::nullopt;
}

std::optional<QString> TradeTime::checkHolidayFile(const QByteArray &body)
{
    if (body.isEmpty())
        return QStringLiteral("the file is empty");
    QHash<QByteArray, QByteArray> holiday; // keys of the section Holiday, first value counts
    QByteArray section;
    QByteArray lastKey;
    for (QByteArray line : linesOf(body)) {
        // Everything from '#' on is dropped, even inside a value.
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line.truncate(hash);
        const qsizetype open = line.indexOf('[');
        const qsizetype equals = line.indexOf('=');
        // A line with '[' and no '=' is a section header. The name needs at least one character
        // between the brackets, so "[]" keeps the previous section. Any header ends a
        // continuation.
        if (open >= 0 && equals < 0) {
            const qsizetype close = line.lastIndexOf(']');
            if (close >= open + 2)
                section = line.mid(open + 1, close - open - 1).trimmed();
            lastKey.clear();
        } else if (equals >= 0) {
            // Only the first occurrence of a key in Holiday is kept. Any other key clears lastKey,
            // so the lines continuing it are dropped.
            lastKey = line.left(equals).trimmed();
            if (section == "Holiday" && !holiday.contains(lastKey))
                holiday.insert(lastKey, line.mid(equals + 1).trimmed());
            else
                lastKey.clear();
        } else if (!line.trimmed().isEmpty() && !lastKey.isEmpty()) {
            // A non-blank line with no '=' or '[' continues the last kept value, joined with '\n'.
            holiday[lastKey] += '\n' + line.trimmed();
        } else {
            lastKey.clear();
        }
    }
    if (!holiday.contains("count"))
        return QStringLiteral("it has no holiday count");
    // Read as the calendar reads it: an optional sign, then the digits up to the first other
    // character.
    const QByteArray countText = holiday.value("count");
    // For "+12x", signLength is 1 and the scan stops at index 3, reading "12". At most the first
    // ten characters, sign included, are scanned. A negative or empty count gives 0.
    qsizetype digits = countText.startsWith('+') || countText.startsWith('-') ? 1 : 0;
    const qsizetype signLength = digits;
    while (digits < countText.size() && countText[digits] >= '0' && countText[digits] <= '9'
           && digits < 10)
        ++digits;
    const int count = countText.startsWith('-') ? 0 : countText.mid(signLength, digits - signLength).toInt();
    // Each group from 1 to count needs both "typsN" and "daysN".
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (!holiday.contains("typs" + n) || !holiday.contains("days" + n))
            return QStringLiteral("holiday group ") + QString::number(i) + QStringLiteral(" is missing");
    }
    if (count > 0) {
        // A cut inside the dates leaves a date of fewer than eight digits at the end.
        const QByteArray days = holiday.value("days" + QByteArray::number(count));
        const QByteArray lastDate = withoutSpaces(days.split(',').back().trimmed());
        if (!lastDate.isEmpty() && (lastDate.size() != 8 || !isDigits(lastDate)))
            return QStringLiteral("its last holiday date is incomplete");
    }
    return std::nullopt;
}
