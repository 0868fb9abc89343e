#pragma once
// Start-up state and the file functions of a window. Every file of the application lives under
// the writable directory and is named by a relative path with "/" as the separator; the
// functions refuse a name that could leave that directory, and every write is atomic
// (written beside the target, then renamed over it). Static members only.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class RouteHistory;

class Global
{
public:
    // Multiplies every font size and every size of the scaled controls.
    static double sGlobalScale;
    // The last client order number used; senders add one before each use.
    static std::int64_t clientOrderID;

    // The start of a window: writable path, application log, platform data and device id,
    // the time-zone table, the feature tours and the guide steps. Runs once; false (and bInit
    // still false) when the directory or the log cannot be made.
    static bool Init(const QString &windowKey = QStringLiteral("main"), QString *error = nullptr);
    static bool isInitialised() { return bInit; }

    // TESSALY_HOME when set, else the application-data directory; created when missing.
    // Works before Init.
    static QString GetAppSupportDirectory();
    // Set by Init; empty before.
    static QString getWritablePath() { return writablePath; }

    static RouteHistory *getRouteHistory() { return routeHistory; }
    static void setRouteHistory(RouteHistory *history) { routeHistory = history; }

    // "en", "zh_CN", "zh_TW": the index is the language setting.
    static const QList<QLocale> &localeList();

    // A relative name whose every segment is a plain file or folder name: no "..", no "." ,
    // no absolute path, no "\\", no NUL, no empty name.
    static bool IsSafeFileName(const QString &name);
    // The full path of a safe name under the directory, or nothing.
    static std::optional<QString> FullPathOf(const QString &name);

    // Creates every missing folder of a full path below the writable directory. A path outside
    // it is refused.
    static bool CreateDirectory(const QString &fullPath, QString *error = nullptr);

    static bool IsFileExist(const QString &name);
    // finishCallback runs after the bytes are on the disk, and only then.
    static bool SaveToFile(const QByteArray &data, const QString &name,
                           const std::function<void()> &finishCallback = {},
                           QString *error = nullptr);
    static bool SaveToString(const QString &text, const QString &name, QString *error = nullptr);
    // The file's text, or "" when it is missing, cannot be read or is not UTF-8 (error says).
    static QString GetFileString(const QString &name, QString *error = nullptr);
    // The file's bytes, or nothing when it is missing or cannot be read.
    static std::optional<QByteArray> GetFileData(const QString &name, QString *error = nullptr);
    // A missing file is no error.
    static bool DeleteDataFile(const QString &name, QString *error = nullptr);
    // The clear-cache action: every sub-folder of the writable directory goes, except the
    // logs ("log/") and trade logs ("trade/"); files directly in the directory stay.
    static bool delDir(QString *error = nullptr);

    // The atomic write under every writer, for a full path the caller has already checked.
    static bool SaveToPath(const QByteArray &data, const QString &fullPath,
                           QString *error = nullptr);

    // Test seam: called with the full path after the bytes of an atomic write are written and
    // before they replace the old file.
    static void setBeforeCommitHook(std::function<void(const QString &fullPath)> hook);

    // Forgets the start-up state so that a test can run Init again in a new directory.
    static void resetForTest();

private:
    static QString writablePath;
    static bool bInit;
    static RouteHistory *routeHistory;
};

// Two-digit numbers, time stamps and MD5 texts.
class Utils
{
public:
    static QString ToTwoDigits(int n);
    // Whole seconds since 1970 from the local clock.
    static std::int64_t GetTimeStamp();
    // 32 lower-case hexadecimal digits of the text's UTF-8 MD5 digest.
    static QString MD5(const QString &text);
};
