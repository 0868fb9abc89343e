#pragma once
// The application log: one text file per window start under "log/" of the writable directory.
// Logging only formats one line into a memory buffer; a 5 s timer, the exit path, the error
// dialog and the fatal-signal handlers write the buffer to the file. Static members only.

#include <QtCore/QString>

#include <string>
#include <type_traits>

class QVariant;

class LogUtils
{
public:
    // Opens this start's file, "log_" + start time + "_" + window key + "_" + process id +
    // ".txt", and starts the periodic flush. Needs the writable path (Global::Init runs it).
    // Returns false with the reason in error when the folder cannot be made.
    static bool Init(const QString &windowKey, QString *error = nullptr);

    static void i(const QString &text) { _collectLog('I', text); }
    static void e(const QString &text) { _collectLog('E', text); }
    template <typename T> static void i(const T &value) { _collectLog('I', toText(value)); }
    template <typename T> static void e(const T &value) { _collectLog('E', toText(value)); }

    // Writes the buffer now; the buffer is emptied only when the write succeeded.
    static bool flush();
    // Async-signal-safe: writes what the buffer held at the last complete append.
    static void flushFromSignalHandler();

    static QString logFilePath();
    static bool isInitialised();
    // Lines waiting for the next flush, as UTF-8.
    static std::string pendingText();

    // Forgets the file and the buffer so that a test can start again in a new directory.
    static void resetForTest();

private:
    static void _collectLog(char tag, const QString &text);

    static QString toText(const char *text) { return QString::fromUtf8(text); }
    static QString toText(const std::string &text) { return QString::fromStdString(text); }
    static QString toText(const QVariant &value);
    template <typename T> static QString toText(const T &value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_arithmetic_v<T>)
            return QString::number(value);
        else if constexpr (std::is_enum_v<T>)
            return QString::number(static_cast<long long>(value));
        else
            return QString(value);
    }
};
