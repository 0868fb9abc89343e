#pragma once
// Shared by the data tests: gzip of fixture bytes, a temporary writable directory with a fresh
// catalogue per case, a recorder of notifications, and waiting on the event loop.

#include "app/core/global.h"
#include "app/core/notify_center.h"
#include "app/data/stock_data.h"
#include "app/data/stock_info.h"
#include "support/gzip.h"
#include "support/wait_for.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace data_test {

using support::gzip;

inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TESSALY_DATA_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

using support::waitFor;

inline void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Records the records posted under some names, in posting order, until destroyed.
class PostRecorder
{
public:
    explicit PostRecorder(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            const QString n = QString::fromLatin1(name);
            m_ids.push_back(NotifyCenter::GetInstance().addObserver(n, [this, n](const QVariant &v) {
                posts.emplace_back(n, v.value<StockInfoPtr>());
            }));
        }
    }
    ~PostRecorder()
    {
        for (auto id : m_ids)
            NotifyCenter::GetInstance().removeCallback(id);
    }
    int count(const char *name) const
    {
        int n = 0;
        for (const auto &p : posts)
            n += p.first == QLatin1String(name);
        return n;
    }
    std::vector<std::pair<QString, StockInfoPtr>> posts;

private:
    std::vector<std::int64_t> m_ids;
};

// A temporary writable directory and a fresh catalogue per case.
class DataHomeTest : public ::testing::Test
{
protected:
    QTemporaryDir home;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("TESSALY_HOME", home.path().toUtf8());
        Global::resetForTest();
        QString error;
        ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
        StockData::resetForTest();
    }
    void TearDown() override
    {
        StockData::resetForTest();
        Global::resetForTest();
        qunsetenv("TESSALY_HOME");
    }
    static QByteArray symbolList() { return gzip(fixture("symbol_list.json")); }
    static StockData &data() { return StockData::GetInstance(); }
    QString pathOf(const QString &name) const { return home.path() + QLatin1Char('/') + name; }
};

} // namespace data_test
