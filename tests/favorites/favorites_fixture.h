#pragma once
// What the favourites tests share: a fresh home with preferences and an in-memory keyring
// (the user tests' fixture), a catalogue loaded from this folder's symbol list, a fresh store
// whose window link records each broadcast together with the "favoriteUser" text on the disk
// at that moment, and small helpers to name instruments and read packets.

#include "data/data_helpers.h"
#include "user_support.h"

#include "app/core/global.h"
#include "app/data/favorites_data.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"
#include "app/net/msg_packet.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <vector>

struct Broadcast
{
    QString op;
    QVariantMap data;
    QString fileAtSend; // "favoriteUser" as the chart windows would read it then
};

class FavoritesTest : public UserHomeTest
{
protected:
    std::vector<Broadcast> broadcasts;
    std::vector<std::pair<QString, QVariantMap>> toMain;
    bool mainWindow = true;

    void SetUp() override
    {
        UserHomeTest::SetUp();
        QString error;
        ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
        StockData::resetForTest();
        ASSERT_TRUE(StockData::GetInstance().parseSymbleList(data_test::gzip(data_test::fixture("symbol_list.json")),
                                                             false, &error))
            << error.toStdString();
        FavoritesData::resetForTest();
        FavoritesData::WindowLink link;
        link.isMainWindow = [this] { return mainWindow; };
        link.broadcast = [this](const QString &op, const QVariantMap &data) {
            broadcasts.push_back({op, data, Global::GetFileString(QStringLiteral("favoriteUser"))});
        };
        link.emitToMainWindow = [this](const QString &op, const QVariantMap &data) { toMain.emplace_back(op, data); };
        FavoritesData::setWindowLink(std::move(link));
    }
    void TearDown() override
    {
        FavoritesData::setWindowLink({});
        FavoritesData::resetForTest();
        StockData::resetForTest();
        UserHomeTest::TearDown();
    }

    static FavoritesData &store() { return FavoritesData::GetInstance(); }
    static StockInfoPtr stock(const char *key)
    {
        StockInfoPtr s = StockData::GetInstance().getStock(QString::fromLatin1(key));
        EXPECT_TRUE(s) << key;
        return s;
    }
    // The keys of a list, top first.
    static QStringList keys(const FavoritesData::StockList &list)
    {
        QStringList out;
        for (const auto &s : list)
            out << s->strCodeMarket;
        return out;
    }
    static QStringList favorites() { return keys(store().vtFavorite); }
    static QStringList group(const QString &name)
    {
        FavoritesData::StockList out;
        store().getStockByGroup(name, out);
        return keys(out);
    }
    // The n-th of the fixture's 55 numbered futures ("rb2401.SHF" ...).
    static StockInfoPtr numbered(int n)
    {
        return StockData::GetInstance().getStock(QStringLiteral("rb%1.SHF").arg(2400 + n));
    }
    static void logIn(std::int64_t id = 100001)
    {
        UserData::GetInstance().setIsVisitor(false);
        UserData::GetInstance().setUserID(id);
    }
};

// Little-endian builders for expected bytes, independent of the code under test.
inline QByteArray le32(std::uint32_t v) { return Bytes().u32(v).b; }
inline QByteArray le64(std::uint64_t v) { return Bytes().u32(std::uint32_t(v)).u32(std::uint32_t(v >> 32)).b; }
inline QByteArray text(const QByteArray &utf8) { return Bytes().str(utf8).b; }
