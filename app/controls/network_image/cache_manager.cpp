/*
 * Serves pictures by URL from a disk cache indexed in SQLite, and downloads them when they are
 * missing or stale. getImage turns the URL into a key and joins requests for that key in
 * m_pending. It checks the index through lookup and readCached, then either answers at once or
 * starts a download, made conditional when a stale copy exists. finished chooses between the stale
 * copy, an error and store, and deliver runs each callback whose context is still alive. The index
 * opens lazily in ensureOpen, and the opening, and each store, evicts by age and then by total
 * size.
 */
#include "app/controls/network_image/cache_manager.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/network_image/sqlite_db.h"
#include "app/controls/notices/url_guard.h"
#include "app/core/global.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace {

// This runs on every open, and IF NOT EXISTS makes it create a new index while leaving an existing
// one as it is. The touched index serves the age and least-recently-used scans in evict.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS images ("
    " url TEXT PRIMARY KEY NOT NULL,"
    " file TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " touched INTEGER NOT NULL,"
    " valid_till INTEGER NOT NULL,"
    " etag TEXT,"
    " last_modified TEXT);"
    "CREATE INDEX IF NOT EXISTS images_touched ON images(touched);";

bool isOurFileName(const QString &file)
{
    // Only the exact 40-hex-digit form that fileNameOf produces passes, so an edited file column
    // cannot lead readCached or dropEntry to any other path.
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{40}$"));
    return re.match(file).hasMatch();
}

} // namespace

CacheManager::CacheManager(Config config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_network(new QNetworkAccessManager(this))
{
}

CacheManager::~CacheManager()
{
    // Waiters are not told: their views go with the window, as does the manager.
    const auto pending = m_pending;
    m_pending.clear();
    for (const Pending &p : pending)
        if (p.reply) {
            // Each reply is disconnected before abort, because abort finishes the reply and would
            // otherwise run finished on a manager that is being destroyed.
            p.reply->disconnect(this);
            p.reply->abort();
            p.reply->deleteLater();
        }
}

CacheManager *CacheManager::defaultManager()
{
    // The QPointer goes null if the manager is deleted, so the next call builds a new one owned by
    // the application.
    static QPointer<CacheManager> manager;
    if (!manager)
        manager = new CacheManager(Config(), qApp);
    return manager;
}

QString CacheManager::fileNameOf(const QString &url)
{
    // The same key always gives the same name, and no character of the URL ever reaches the file
    // path.
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString CacheManager::relativePath(const QString &file) const
{
    return QStringLiteral("cache/") + m_config.name + QLatin1Char('/') + file;
}

QString CacheManager::keyOf(const QString &url)
{
    const QUrl web = UrlGuard::webUrl(url);
    // An empty key means the address is not a web address, and callers treat it as not cacheable.
    return web.isValid() ? web.toString(QUrl::FullyEncoded) : QString();
}

QString CacheManager::filePathOf(const QString &url) const
{
    const QString key = keyOf(url);
    if (key.isEmpty())
        return {};
    // The result is empty when the URL is not a web address or the path cannot be resolved.
    // Whether the file exists is not checked.
    return Global::FullPathOf(relativePath(fileNameOf(key))).value_or(QString());
}

qint64 CacheManager::now() const
{
    // A clock set in the config replaces the system time for freshness, touch times and eviction
    // alike.
    return m_config.clock ? m_config.clock() : QDateTime::currentMSecsSinceEpoch();
}

void CacheManager::fail(const QString &message)
{
    // A message that repeats the previous one is not logged again, but m_lastError always holds
    // the latest.
    if (message != m_lastError)
        ControlsEnv::logE(QStringLiteral("image cache: ") + message);
    m_lastError = message;
}

bool CacheManager::ensureOpen()
{
    if (m_db)
        return true;
    // Once m_openTried is set, a failed open stays failed for this manager. Only the
    // missing-writable-path case returns before the flag is set, so that case is retried.
    if (m_openTried)
        return false;
    // Before the writable directory is known the pictures are fetched but not kept; the
    // next request tries again.
    if (Global::getWritablePath().isEmpty())
        return false;
    m_openTried = true;
    const auto folder = Global::FullPathOf(QStringLiteral("cache/") + m_config.name);
    QString error;
    if (!folder || !Global::CreateDirectory(*folder, &error)) {
        fail(QStringLiteral("no cache folder: ") + error);
        return false;
    }
    const QString path = *folder + QStringLiteral("/index.db");
    auto db = std::make_unique<SqliteDb>();
    // The schema runs after the journal mode is set. Any failure in the chain sends the code to
    // the rebuild below.
    bool ok = db->open(path) && db->exec("PRAGMA journal_mode=WAL") && db->exec(kSchema);
    if (!ok) {
        // A damaged index loses only what it pointed at: start a new one.
        fail(QStringLiteral("cache index unusable, starting afresh: ") + db->lastError());
        db->close();
        // The database is removed together with its WAL and shared-memory side files, so the new
        // file does not pick up a stale log.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        // This retry does not set WAL mode again.
        ok = db->open(path) && db->exec(kSchema);
    }
    if (!ok) {
        fail(QStringLiteral("cache index cannot be opened: ") + db->lastError());
        return false;
    }
    m_db = std::move(db);
    // Opening also sweeps aged entries and trims the cache to maxBytes. The empty keep string
    // matches no URL, so no entry is spared.
    evict(QString());
    return true;
}

std::optional<CacheManager::Entry> CacheManager::lookup(const QString &url)
{
    if (!ensureOpen())
        return std::nullopt;
    auto q = m_db->prepare(
        "SELECT file, size, valid_till, etag, last_modified FROM images WHERE url = ?");
    q.bind({url});
    if (!q.next())
        return std::nullopt;
    // The fields follow the SELECT column order. A NULL etag or last_modified reads back as an
    // empty string.
    Entry e{q.text(0), q.int64(1), q.int64(2), q.text(3), q.text(4)};
    return e;
}

QImage CacheManager::readCached(const QString &url, const Entry &entry)
{
    // The index is a file on the disk too: it names only files we made from this URL.
    if (!isOurFileName(entry.file) || entry.file != fileNameOf(url)) {
        // Because the file name is empty here, dropEntry removes only the row and touches no file.
        dropEntry(url, QString());
        return {};
    }
    const QString rel = relativePath(entry.file);
    const auto full = Global::FullPathOf(rel);
    QImage image;
    // The size is checked both on disk and after reading. Example: a row records 5000 bytes but
    // the file holds 4096, so the picture is null and both the row and the file go.
    if (full && QFileInfo(*full).size() == entry.size) {
        if (const auto bytes = Global::GetFileData(rel); bytes && bytes->size() == entry.size)
            image = QImage::fromData(*bytes);
    }
    // A file whose bytes no longer decode is dropped the same way.
    if (image.isNull())
        dropEntry(url, entry.file);
    return image;
}

void CacheManager::getImage(const QString &url, QObject *context, Callback callback)
{
    // hasContext tells a context that was never given apart from one that has been destroyed,
    // since both leave the QPointer null.
    Waiter waiter{context, context != nullptr, std::move(callback)};
    const QUrl web = UrlGuard::webUrl(url);
    if (!web.isValid()) {
        // A rejected address is answered before this returns, and no pending entry is made.
        deliver({waiter}, Result{QImage(), false,
                                 QStringLiteral("not an http or https address: ") + url});
        return;
    }
    const QString key = web.toString(QUrl::FullyEncoded);
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        // A request for a key whose download is still running only adds its waiter and starts
        // nothing new.
        it->waiters.append(waiter);
        return;
    }
    Pending pending;
    pending.waiters.append(waiter);
    QNetworkRequest request(web);
    request.setTransferTimeout(int(m_config.timeoutMs));
    if (const auto entry = lookup(key)) {
        QImage cached = readCached(key, *entry);
        if (!cached.isNull()) {
            // A fresh copy is answered before getImage returns, and its touched time is renewed
            // for the least-recently-used order.
            if (entry->validTill > now()) {
                touch(key);
                deliver(pending.waiters, Result{cached, true, QString()});
                return;
            }
            // A stale copy that still decodes is kept as the fallback, and the stored validators
            // make the request conditional.
            pending.fallback = cached;
            if (!entry->etag.isEmpty())
                request.setRawHeader("If-None-Match", entry->etag.toLatin1());
            if (!entry->lastModified.isEmpty())
                request.setRawHeader("If-Modified-Since", entry->lastModified.toLatin1());
        }
    }
    QNetworkReply *reply = m_network->get(request);
    pending.reply = reply;
    // The entry goes in under the key that finished later looks up.
    m_pending.insert(key, pending);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 got, qint64 total) {
        // The download is cut off as soon as either the received bytes or the announced total go
        // past maxFileBytes. The property lets finished tell this abort apart from other errors.
        if (got > m_config.maxFileBytes || total > m_config.maxFileBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, key] { finished(key); });
}

void CacheManager::finished(const QString &url)
{
    auto it = m_pending.find(url);
    if (it == m_pending.end())
        return;
    // The entry is copied and erased before delivery, so a callback that asks for the same URL
    // starts a new download instead of joining this finished one.
    Pending pending = *it;
    m_pending.erase(it);
    QNetworkReply *reply = pending.reply;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 304, or any network error including a timeout or an oversize abort, falls back to the
    // stale copy when there is one.
    if (!pending.fallback.isNull()
        && (status == 304 || reply->error() != QNetworkReply::NoError)) {
        // Not modified, or the server is out of reach: the stale copy is what we have.
        if (status == 304)
            touch(url, freshUntil(reply));
        else
            touch(url);
        deliver(pending.waiters, Result{pending.fallback, true, QString()});
        return;
    }
    Result result;
    if (reply->property("tooLarge").toBool()) {
        result.error = QStringLiteral("picture larger than %1 bytes: %2")
                           .arg(m_config.maxFileBytes)
                           .arg(url);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (status != 200) {
        result.error = QStringLiteral("HTTP status %1 for %2").arg(status).arg(url);
    } else {
        const QByteArray bytes = reply->readAll();
        result.image = QImage::fromData(bytes);
        // Only a body that decodes reaches the disk. The picture is still delivered if store
        // fails.
        if (result.image.isNull())
            result.error = QStringLiteral("not a picture: ") + url;
        else
            store(url, bytes, reply);
    }
    deliver(pending.waiters, result);
}

qint64 CacheManager::freshUntil(QNetworkReply *reply) const
{
    // The header is lowercased so the directive matching below ignores case.
    const QString control = QString::fromLatin1(reply->rawHeader("Cache-Control")).toLower();
    static const QRegularExpression maxAge(QStringLiteral("max-age\\s*=\\s*(\\d{1,10})"));
    // With no-cache the entry is stale at once, so every later request revalidates it.
    if (control.contains(QLatin1String("no-cache")))
        return now();
    if (const auto m = maxAge.match(control); m.hasMatch())
        return now() + m.captured(1).toLongLong() * 1000;
    return now() + m_config.defaultFreshMs;
}

void CacheManager::store(const QString &url, const QByteArray &bytes, QNetworkReply *reply)
{
    if (!ensureOpen())
        return;
    // A picture larger than the whole cache is delivered but never stored.
    if (bytes.size() > m_config.maxBytes)
        return;
    const QString file = fileNameOf(url);
    QString error;
    // The file is written before its row, so no row ever points at a file that was not written.
    if (!Global::SaveToFile(bytes, relativePath(file), {}, &error)) {
        fail(QStringLiteral("cannot write a cached picture: ") + error);
        return;
    }
    // url is the primary key, so a new download of the same URL replaces its row, and fileNameOf
    // gives the same file name.
    auto q = m_db->prepare("INSERT OR REPLACE INTO images"
                           " (url, file, size, touched, valid_till, etag, last_modified)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QString etag = QString::fromLatin1(reply->rawHeader("ETag"));
    const QString modified = QString::fromLatin1(reply->rawHeader("Last-Modified"));
    // Empty validators are stored as NULL. They read back as empty, so no conditional header is
    // sent for them.
    q.bind({url, file, qint64(bytes.size()), now(), freshUntil(reply),
            etag.isEmpty() ? QVariant() : QVariant(etag),
            modified.isEmpty() ? QVariant() : QVariant(modified)});
    if (!q.exec()) {
        // Without its row the file is unreachable: remove it rather than leave it behind.
        fail(QStringLiteral("cannot index a cached picture: ") + m_db->lastError());
        Global::DeleteDataFile(relativePath(file));
        return;
    }
    // The URL just stored is passed as keep, so the size pass never evicts it.
    evict(url);
}

void CacheManager::touch(const QString &url, std::optional<qint64> validTill)
{
    if (!ensureOpen())
        return;
    // A new valid_till comes only from a 304. A plain touch leaves freshness alone.
    if (validTill) {
        m_db->prepare("UPDATE images SET touched = ?, valid_till = ? WHERE url = ?")
            .bind({now(), *validTill, url})
            .exec();
    } else {
        m_db->prepare("UPDATE images SET touched = ? WHERE url = ?").bind({now(), url}).exec();
    }
}

void CacheManager::dropEntry(const QString &url, const QString &file)
{
    // Without an open index only the file is removed. A file name that is empty or not one of ours
    // removes no file.
    if (m_db)
        m_db->prepare("DELETE FROM images WHERE url = ?").bind({url}).exec();
    if (isOurFileName(file))
        Global::DeleteDataFile(relativePath(file));
}

void CacheManager::evict(const QString &keep)
{
    struct Victim {
        QString url, file;
    };
    QList<Victim> victims;
    {
        // The statement lives only inside this block, so it is finalized before the deletions run.
        auto old = m_db->prepare("SELECT url, file FROM images WHERE touched < ?");
        old.bind({now() - m_config.maxAgeMs});
        while (old.next())
            victims.append({old.text(0), old.text(1)});
    }
    for (const Victim &v : victims)
        dropEntry(v.url, v.file);
    // The size pass runs only if the cache is still over maxBytes after the age pass.
    qint64 total = totalBytes();
    if (total <= m_config.maxBytes)
        return;
    victims.clear();
    {
        // Entries are read oldest use first, and rowid breaks ties between equal touch times.
        auto lru = m_db->prepare("SELECT url, file, size FROM images ORDER BY touched ASC, rowid ASC");
        lru.bind({});
        // Example: maxBytes 100 with a total of 130, and the oldest rows hold 20 and 20 bytes; the
        // total drops to 110 and then 90, and the loop stops. The keep URL is skipped even when it
        // is the oldest.
        while (total > m_config.maxBytes && lru.next()) {
            if (lru.text(0) == keep)
                continue;
            victims.append({lru.text(0), lru.text(1)});
            total -= lru.int64(2);
        }
    }
    for (const Victim &v : victims)
        dropEntry(v.url, v.file);
}

bool CacheManager::isCached(const QString &url)
{
    const QString key = keyOf(url);
    // Only the index row is checked. The file itself is not read here.
    return !key.isEmpty() && lookup(key).has_value();
}

qint64 CacheManager::totalBytes()
{
    if (!ensureOpen())
        return 0;
    // The total adds up the sizes recorded in the index, not the sizes of the files on disk.
    auto q = m_db->prepare("SELECT COALESCE(SUM(size), 0) FROM images");
    return q.next() ? q.int64(0) : 0;
}

int CacheManager::entryCount()
{
    if (!ensureOpen())
        return 0;
    auto q = m_db->prepare("SELECT COUNT(*) FROM images");
    return q.next() ? int(q.int64(0)) : 0;
}

void CacheManager::removeFile(const QString &url)
{
    const QString key = keyOf(url);
    if (key.isEmpty() || !ensureOpen())
        return;
    if (const auto entry = lookup(key))
        dropEntry(key, entry->file);
}

void CacheManager::emptyCache()
{
    if (!ensureOpen())
        return;
    // Only indexed entries go. Running downloads stay in m_pending and store their pictures when
    // they finish.
    QList<QPair<QString, QString>> all;
    {
        auto q = m_db->prepare("SELECT url, file FROM images");
        while (q.next())
            all.append({q.text(0), q.text(1)});
    }
    for (const auto &[url, file] : all)
        dropEntry(url, file);
}

void CacheManager::deliver(QList<Waiter> waiters, const Result &result)
{
    for (const Waiter &w : waiters) {
        // A waiter that was given a context is skipped once that context is destroyed. A waiter
        // without a context always runs.
        if (w.hasContext && !w.context)
            continue;
        if (w.callback)
            w.callback(result);
    }
}
