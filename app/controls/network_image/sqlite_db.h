#pragma once
// The one small wrapper over SQLite's C API: a connection that owns its handle, and prepared
// statements that bind by position and step through rows. Values are bound, never spliced into
// the SQL text. Not thread-safe: one connection per owner and thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <initializer_list>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb
{
public:
    class Statement
    {
    public:
        Statement(Statement &&other) noexcept;
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

        bool isValid() const { return m_stmt != nullptr; }
        // Binds values by position (QString as text, integers as 64-bit, QByteArray as blob,
        // a null QVariant as NULL).
        Statement &bind(std::initializer_list<QVariant> values);
        // Steps once: true while a row is ready; false at the end or on an error (see db).
        bool next();
        // Runs to the end; false on an error.
        bool exec();
        qint64 int64(int column) const;
        QString text(int column) const;

    private:
        friend class SqliteDb;
        Statement(SqliteDb *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}
        SqliteDb *m_db;
        sqlite3_stmt *m_stmt;
        bool m_failed = false;
    };

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    // Opens (creating) the database file; false with lastError() when it cannot be opened or
    // is not a database.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs SQL text of our own (no outside values) that returns no rows.
    bool exec(const char *sql);
    Statement prepare(const char *sql);
    qint64 changes() const;
    QString lastError() const { return m_error; }

private:
    void noteError(int rc);
    sqlite3 *m_db = nullptr;
    QString m_error;
};
