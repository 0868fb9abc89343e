#pragma once
// The disk cache of downloaded pictures. Files live in the writable directory under
// cache/<name>/, each named by the SHA-1 of its URL (a URL never chooses a path), written
// atomically through Global's file functions, and indexed in a SQLite table beside them (URL,
// file, size, last use, freshness, validators). Entries past the size limit go least recently
// used first, entries unused for longer than the age limit go on the next store. Requests for
// one URL while its download runs share that download. Only http and https URLs with a host are
// fetched. A cached file that is missing, cut short or no longer decodes is a miss.
// The cache belongs to the window's UI thread; every window process opens the same folder.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <functional>
#include <optional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class SqliteDb;

// Limits and location of one cache.
struct CacheConfig {
    QString name = QStringLiteral("imageCache"); // folder under cache/
    qint64 maxBytes = 200LL * 1024 * 1024;       // all files together
    qint64 maxAgeMs = 30LL * 24 * 3600 * 1000;   // since last use
    qint64 maxFileBytes = 32LL * 1024 * 1024;    // a bigger download is refused
    qint64 defaultFreshMs = 7LL * 24 * 3600 * 1000; // without a max-age from the server
    qint64 timeoutMs = 30000;
    std::function<qint64()> clock;                // ms since 1970; the system clock when empty
};

class CacheManager : public QObject
{
    Q_OBJECT
public:
    using Config = CacheConfig;
    struct Result {
        QImage image;       // null on failure
        bool fromCache = false;
        QString error;      // set on failure
    };
    using Callback = std::function<void(const Result &)>;

    explicit CacheManager(Config config = Config(), QObject *parent = nullptr);
    ~CacheManager() override;

    // The shared cache of the window (the one the callers that name a manager pass).
    static CacheManager *defaultManager();

    // The picture of `url`: from the disk when cached and fresh (then the callback runs before
    // this returns), else downloaded (a stale entry is revalidated and shown when the server
    // cannot be reached). The callback is dropped when `context` is destroyed first.
    void getImage(const QString &url, QObject *context, Callback callback);

    bool isCached(const QString &url);
    qint64 totalBytes();
    int entryCount();
    // The full path of the file that holds (or would hold) the URL's picture.
    QString filePathOf(const QString &url) const;
    void removeFile(const QString &url);
    // The index and the files go; downloads that run keep running.
    void emptyCache();
    // Downloads running now (for coalescing checks).
    int runningDownloads() const { return int(m_pending.size()); }
    QString lastError() const { return m_lastError; }

    // The cache file name of a URL: 40 lower-case hexadecimal digits of its SHA-1.
    static QString fileNameOf(const QString &url);
    // The index key of a URL (its fully encoded form); empty when it is not a web address.
    static QString keyOf(const QString &url);

private:
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        Callback callback;
    };
    struct Pending {
        QNetworkReply *reply = nullptr;
        QList<Waiter> waiters;
        QImage fallback; // a stale cached picture, shown if revalidation fails
    };
    struct Entry {
        QString file;
        qint64 size = 0;
        qint64 validTill = 0;
        QString etag;
        QString lastModified;
    };

    bool ensureOpen();
    std::optional<Entry> lookup(const QString &url);
    QImage readCached(const QString &url, const Entry &entry);
    void store(const QString &url, const QByteArray &bytes, QNetworkReply *reply);
    void touch(const QString &url, std::optional<qint64> validTill = std::nullopt);
    void dropEntry(const QString &url, const QString &file);
    void evict(const QString &keep);
    void finished(const QString &url);
    void deliver(QList<Waiter> waiters, const Result &result);
    qint64 now() const;
    qint64 freshUntil(QNetworkReply *reply) const;
    QString relativePath(const QString &file) const;
    void fail(const QString &message);

    Config m_config;
    std::unique_ptr<SqliteDb> m_db;
    bool m_openTried = false;
    QNetworkAccessManager *m_network;
    QHash<QString, Pending> m_pending;
    QString m_lastError;
};
