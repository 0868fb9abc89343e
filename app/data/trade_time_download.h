#pragma once
// The trading-time files of the native calendar. The main window downloads "tradetime.csv" and
// "holiday.conf" from the configured addresses, checks that each arrived whole, writes it
// atomically into the writable directory and, once both have been saved, has the native calendar
// load them; after a load it tells the start-up, which lets the other windows know with the
// window message "tradeTimeLoaded". Every other window process loads the saved files at its start
// and again on that message. One per process (GetInstance), UI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QByteArray;
struct DataEvent;

class TradeTime : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kTradeTimeFile = "tradetime.csv";
    static constexpr const char *kHolidayFile = "holiday.conf";
    static constexpr const char *kLoadedOp = "tradeTimeLoaded";

    static TradeTime &GetInstance();
    // A fresh downloader with both flags false (GetInstance keeps one for the process).
    TradeTime();

    // Main window: starts both downloads and returns at once.
    void download();
    // Loads both files into the native calendar once both have been saved.
    void checkDownloadFinish();
    // Runs after every load of downloaded files that the calendar accepted.
    void setLoadedCallback(std::function<void()> callback) { m_loaded = std::move(callback); }

    // Answers of either download handled so far (whatever their outcome).
    int answerCount() const { return m_answers; }

    // Set when the file has been saved at least once in this run; never reset.
    bool bTradeTimeSaved = false;
    bool bHolidaySaved = false;

    // Other windows: loads the saved files when both exist; false when they do not or the
    // calendar could not read them.
    static bool loadSavedFiles();
    // Other windows: loads the saved files now and again whenever the main window says it
    // loaded new ones. Listening ends with context.
    static void followMainWindow(QObject *context);
    // Whether the event is the main window's "tradeTimeLoaded".
    static bool isLoadedMessage(const DataEvent &event);

    // Why a downloaded body must not replace the saved file (nothing when it may): an empty
    // body, a last line cut short, a holiday group announced but missing.
    static std::optional<QString> checkTradeTimeFile(const QByteArray &body);
    static std::optional<QString> checkHolidayFile(const QByteArray &body);

private:
    void fetch(const char *configKey, const char *fileName, bool TradeTime::*flag);

    std::function<void()> m_loaded;
    int m_answers = 0;
};
