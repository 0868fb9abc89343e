/*
 * A thin wrapper over SQLite: SqliteDb owns one connection and the last error text, and prepare
 * returns move-only Statement objects that finalize themselves. A Statement is bound, then stepped
 * with next until that returns false, or run through with exec. A bind or step error marks it
 * failed, so later steps return false, and the message is stored in the owning SqliteDb. Each
 * Statement keeps a pointer to that SqliteDb, so it must not outlive it.
 */
#include "app/controls/network_image/sqlite_db.h"

#include <sqlite3.h>

SqliteDb::~SqliteDb()
{
    close();
}

bool SqliteDb::open(const QString &path)
{
    // Any earlier connection is closed first, so calling open again reopens.
    close();
    m_error.clear();
    const QByteArray name = path.toUtf8();
    // NOMUTEX turns off SQLite's own locking, so the connection must stay on one thread.
    const int rc = sqlite3_open_v2(name.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even when it fails, so its message is read before
        // close frees it.
        noteError(rc);
        close();
        return false;
    }
    // Window processes share the file; a writer in another one makes us wait, not fail.
    sqlite3_busy_timeout(m_db, 3000);
    // A file that is not a database shows only when it is first read.
    if (!exec("SELECT count(*) FROM sqlite_master")) {
        // Closing on failure keeps isOpen false.
        close();
        return false;
    }
    return true;
}

void SqliteDb::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool SqliteDb::exec(const char *sql)
{
    if (!m_db)
        return false;
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message from sqlite3_exec is used when there is one, otherwise the generic text for
        // the code.
        m_error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    return true;
}

SqliteDb::Statement SqliteDb::prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (m_db) {
        const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            noteError(rc);
            stmt = nullptr;
        }
    }
    // A failed prepare gives a Statement with no handle. Its bind does nothing, next and exec
    // return false, and reads return empty values.
    return Statement(this, stmt);
}

qint64 SqliteDb::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

void SqliteDb::noteError(int rc)
{
    m_error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
}

SqliteDb::Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_failed(other.m_failed)
{
    // Only the handle is cleared in the source, so only the new object finalizes it.
    other.m_stmt = nullptr;
}

SqliteDb::Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

SqliteDb::Statement &SqliteDb::Statement::bind(std::initializer_list<QVariant> values)
{
    if (!m_stmt)
        return *this;
    // Resetting and clearing let a statement that has already run be bound again, and the failure
    // flag starts afresh.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_failed = false;
    int i = 1;
    for (const QVariant &v : values) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i);
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 goes out of scope at the
            // end of this branch.
            rc = sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            // Any other type, bool included, is bound through toLongLong.
            rc = sqlite3_bind_int64(m_stmt, i, v.toLongLong());
        }
        if (rc != SQLITE_OK) {
            m_failed = true;
            m_db->noteError(rc);
        }
        ++i;
    }
    return *this;
}

bool SqliteDb::Statement::next()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is a normal end. Any other code marks the statement failed.
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db->noteError(rc);
    }
    return false;
}

bool SqliteDb::Statement::exec()
{
    // Every row is stepped past and thrown away.
    while (next()) {
    }
    return m_stmt && !m_failed;
}

qint64 SqliteDb::Statement::int64(int column) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

QString SqliteDb::Statement::text(int column) const
{
    if (!m_stmt)
        return {};
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives an empty QString, and the length comes from sqlite3_column_bytes.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}
