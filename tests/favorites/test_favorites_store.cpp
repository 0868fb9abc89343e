// The favourites store on a real catalogue in a temporary home: defaults, sort values, the
// group limits and moves, the local stores and the windows' copy, and the window messages.

#include "favorites_fixture.h"

#include "app/core/user_default.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// The twelve defaults, top first; clear() gives them sort values 12 down to 1.
const QStringList kDefaults{
    "DXY.NYF",    "XAGUSD.GOODS", "XAUUSD.GOODS", "Au(T+D).ICBCM", "Ag(T+D).ICBCM", "EURUSD.NY$",
    "GBPUSD.NY$", "USDJPY.NY$",   "AUDUSD.NY$",   "USDCHF.NY$",    "USDCAD.NY$",    "NZDUSD.NY$",
};

// Creates or truncates the file. The ASSERT returns from this void helper on failure, so the test
// goes on without the write.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST_F(FavoritesTest, DefaultsReadTopDownWithDescendingSortValuesAndReachTheWindowsCopy)
{
    Watch changed("favoriteChange");
    // Restoring the defaults posts one change notification.
    store().clear();
    EXPECT_EQ(favorites(), kDefaults);
    for (int i = 0; i < kDefaults.size(); ++i)
        EXPECT_EQ(store().vtFavorite[i]->iFavoritesSort, 12 - i) << i;
    EXPECT_EQ(changed.count, 1);
    // The windows' copy is a JSON array of the keys in list order.
    EXPECT_EQ(Global::GetFileString(QStringLiteral("favoriteUser")),
              QStringLiteral("[\"") + kDefaults.join(QStringLiteral("\",\"")) + QStringLiteral("\"]"));
    // The system groups are computed from the favourites, in their order.
    EXPECT_EQ(group(QStringLiteral("外汇")).size(), 8); // seven dollar pairs and the dollar index
    EXPECT_EQ(group(QStringLiteral("黄金")), (QStringList{"Au(T+D).ICBCM", "Ag(T+D).ICBCM"}));
    // System groups keep the order of the favourites, so XAGUSD comes before XAUUSD.
    EXPECT_EQ(group(QStringLiteral("商品")), (QStringList{"XAGUSD.GOODS", "XAUUSD.GOODS"}));
    // None of the defaults belong to this group, so it is empty.
    EXPECT_TRUE(group(QStringLiteral("股市")).isEmpty());
}

TEST_F(FavoritesTest, AddingBroadcastsOnlyWhatIsOnTheDiskAndAPresentOneWithATipIsRefused)
{
    const StockInfoPtr gold = stock("au2412.SHF");
    const StockInfoPtr maotai = stock("600519.SH");
    Watch changed("favoriteChange");
    Watch addRemove("onFavAddRemove");
    Reminders shown;

    // For a visitor, a new favourite takes one above the highest sort value (1, then 2) and goes
    // to the top.
    ASSERT_TRUE(store().addFavorites(gold, false));
    EXPECT_EQ(gold->iFavoritesSort, 1);
    // Only the call asking for a tip shows one, so a single reminder text is expected.
    ASSERT_TRUE(store().addFavorites(maotai, true));
    EXPECT_EQ(maotai->iFavoritesSort, 2);
    EXPECT_EQ(favorites(), (QStringList{"600519.SH", "au2412.SHF"}));
    ASSERT_EQ(broadcasts.size(), 2u);
    EXPECT_EQ(broadcasts[1].op, QStringLiteral("FavoritesChange"));
    EXPECT_EQ(broadcasts[1].data.value(QStringLiteral("data")).toString(), QStringLiteral("600519.SH"));
    // A chart window told of the change finds it in the file already.
    EXPECT_EQ(broadcasts[0].fileAtSend, QStringLiteral("[\"au2412.SHF\"]"));
    // fileAtSend is read inside the broadcast callback, which shows that the file was already
    // written when each broadcast went out.
    EXPECT_EQ(broadcasts[1].fileAtSend, QStringLiteral("[\"600519.SH\",\"au2412.SHF\"]"));
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(addRemove.count, 2);
    EXPECT_EQ(shown.texts, QStringList{QStringLiteral("已添加到自选")});

    // Present: with a tip refused and silent; without one a repeated broadcast.
    EXPECT_FALSE(store().addFavorites(gold, true));
    // The refusal tip names the instrument by its display name from the catalogue, not by its key.
    EXPECT_EQ(shown.texts.last(), QStringLiteral("沪金2412已在自选中"));
    EXPECT_EQ(broadcasts.size(), 2u);
    // Without a tip, an add of an instrument already present returns true and broadcasts again,
    // but changes neither the list nor the onFavAddRemove count.
    EXPECT_TRUE(store().addFavorites(gold, false));
    EXPECT_EQ(broadcasts.size(), 3u);
    EXPECT_EQ(favorites().size(), 2);
    EXPECT_EQ(addRemove.count, 2);

    // The visitor's state went to the preference.
    EXPECT_TRUE(UserDefault::GetStringForKey(QStringLiteral("favorite")).contains(QStringLiteral("600519.SH")));

    ASSERT_TRUE(store().removeFavorites(gold));
    EXPECT_EQ(favorites(), QStringList{"600519.SH"});
    // A removal also rewrites the copy before it broadcasts.
    EXPECT_EQ(broadcasts.back().fileAtSend, QStringLiteral("[\"600519.SH\"]"));
    EXPECT_EQ(shown.texts.last(), QStringLiteral("已从自选移除"));
}

TEST_F(FavoritesTest, AFailedWriteOfTheWindowsCopyIsNotBroadcast)
{
    // A folder where the file belongs makes the atomic write fail.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("favoriteUser/x")));
    // The add succeeds in memory even though the write failed; only the broadcast is held back.
    EXPECT_TRUE(store().addFavorites(stock("au2412.SHF"), false));
    EXPECT_TRUE(store().isAtFavorites(stock("au2412.SHF")));
    EXPECT_TRUE(broadcasts.empty());
}

TEST_F(FavoritesTest, AFavouriteAddedAfterAFullUploadComesFirst)
{
    logIn();
    // setFavorites keeps the first copy of a duplicate, drops null entries and numbers the list
    // downward from 65000.
    store().setFavorites({stock("au2412.SHF"), stock("600519.SH"), stock("au2412.SHF"), nullptr});
    EXPECT_EQ(favorites(), (QStringList{"au2412.SHF", "600519.SH"}));
    EXPECT_EQ(stock("au2412.SHF")->iFavoritesSort, 65000);
    EXPECT_EQ(stock("600519.SH")->iFavoritesSort, 64999);
    store().addFavorites(stock("000001.SZ"), false);
    // A later add takes 65001, one above the top value, so it comes first.
    EXPECT_EQ(stock("000001.SZ")->iFavoritesSort, 65001);
    // A logged-in user's favourites never go to the visitor's preference.
    EXPECT_TRUE(UserDefault::GetStringForKey(QStringLiteral("favorite")).isEmpty());
}

TEST_F(FavoritesTest, GroupLimitsAndNames)
{
    Reminders shown;
    struct Case { QString name; bool ok; const char *text; };
    // 全部 and 黄金 are refused as already existing; 我的 succeeds once and then is refused as a
    // duplicate.
    const std::vector<Case> names{
        {QStringLiteral("全部"), false, "分组已存在"},
        {QStringLiteral("黄金"), false, "分组已存在"},
        {QStringLiteral("我的"), true, "成功新建分组"},
        {QStringLiteral("我的"), false, "分组已存在"},
    };
    for (const Case &c : names) {
        EXPECT_EQ(store().addGroup(c.name), c.ok) << c.name.toStdString();
        EXPECT_EQ(shown.texts.last(), QString::fromUtf8(c.text));
    }
    // Nine more groups bring the user groups to ten, the limit.
    for (int i = 2; i <= 10; ++i)
        ASSERT_TRUE(store().addGroup(QStringLiteral("g%1").arg(i)));
    // At the limit, the check and addGroup each show their own reminder text.
    EXPECT_FALSE(store().checkCanCreateGroup());
    EXPECT_EQ(shown.texts.last(), QStringLiteral("最多创建10个分组"));
    EXPECT_FALSE(store().addGroup(QStringLiteral("g11")));
    EXPECT_EQ(shown.texts.last(), QStringLiteral("最多创建10个自选分组"));
    EXPECT_EQ(store().vtGroupName.size(), 10);
    // A new group has no content entry until an instrument goes in.
    EXPECT_TRUE(store().mapGroupStock.empty());

    // A group that does not exist is refused with a tip.
    EXPECT_FALSE(store().addFavoritesToGroup(QStringLiteral("无此组"), stock("au2412.SHF"), true));
    EXPECT_EQ(shown.texts.last(), QStringLiteral("分组不存在"));
    // Silent adds fill the group to 50, its limit.
    for (int n = 1; n <= 50; ++n)
        ASSERT_TRUE(store().addFavoritesToGroup(QStringLiteral("我的"), numbered(n), false)) << n;
    EXPECT_FALSE(store().addFavoritesToGroup(QStringLiteral("我的"), numbered(51), true));
    EXPECT_EQ(shown.texts.last(), QStringLiteral("最多添加50个品种到自选分组"));
    // Re-adding one already in the full group moves it to the top.
    EXPECT_TRUE(store().addFavoritesToGroup(QStringLiteral("我的"), numbered(1), true));
    // Each add goes to the top, so the group holds rb2450 down to rb2401. Moving rb2401 to the top
    // gives rb2401, rb2450, ..., rb2402.
    const QStringList mine = group(QStringLiteral("我的"));
    EXPECT_EQ(mine.size(), 50);
    EXPECT_EQ(mine.first(), QStringLiteral("rb2401.SHF"));
    EXPECT_EQ(mine.last(), QStringLiteral("rb2402.SHF"));
    // The tip puts the instrument's display name in brackets.
    EXPECT_EQ(shown.texts.last(), QStringLiteral("[螺纹1]成功添加自选分组"));
}

TEST_F(FavoritesTest, RenamingKeepsPlaceAndContentsAndNeverMakesTwoGroupsOfOneName)
{
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(store().addGroup(QString::fromLatin1(name)));
    store().addFavoritesToGroup(QStringLiteral("b"), stock("au2412.SHF"), false);
    // The renamed group keeps its index 1 and carries its contents along.
    EXPECT_TRUE(store().renameGroup(QStringLiteral("b"), QStringLiteral("贵金属")));
    EXPECT_EQ(store().vtGroupName, (QStringList{"a", "贵金属", "c"}));
    EXPECT_EQ(group(QStringLiteral("贵金属")), QStringList{"au2412.SHF"});
    // Nothing remains under the old name.
    EXPECT_EQ(store().getStockCountByGroup(QStringLiteral("b")), 0);

    // Renaming to an existing user name, to a system name, or from an unknown group is refused,
    // and the names stay as they were.
    EXPECT_FALSE(store().renameGroup(QStringLiteral("a"), QStringLiteral("c")));
    EXPECT_FALSE(store().renameGroup(QStringLiteral("a"), QStringLiteral("外汇")));
    EXPECT_FALSE(store().renameGroup(QStringLiteral("none"), QStringLiteral("d")));
    EXPECT_EQ(store().vtGroupName, (QStringList{"a", "贵金属", "c"}));

    Watch sorted("sortStock");
    // Moving a group to the front shifts the others down by one and posts one sortStock
    // notification.
    store().placeTopGroup(QStringLiteral("c"));
    EXPECT_EQ(store().vtGroupName, (QStringList{"c", "a", "贵金属"}));
    EXPECT_EQ(sorted.count, 1);
    // Removing the only group with contents leaves the content map empty, since a and c never had
    // entries.
    EXPECT_TRUE(store().removeGroup(QStringLiteral("贵金属")));
    EXPECT_TRUE(store().mapGroupStock.empty());
    // A system group cannot be removed.
    EXPECT_FALSE(store().removeGroup(QStringLiteral("全部")));
}

TEST_F(FavoritesTest, MovesWithinSystemAndUserGroups)
{
    // Resets to the defaults, so au2412.SHF is not a favourite here.
    store().clear();
    ASSERT_TRUE(store().addGroup(QStringLiteral("mine")));
    for (const char *key : {"au2412.SHF", "600519.SH", "000001.SZ"})
        store().addFavoritesToGroup(QStringLiteral("mine"), stock(key), false);
    // Group adds go to the top, so the list reads in reverse order of adding.
    EXPECT_EQ(group(QStringLiteral("mine")), (QStringList{"000001.SZ", "600519.SH", "au2412.SHF"}));

    EXPECT_TRUE(store().placeBottomByGroup(QStringLiteral("mine"), stock("000001.SZ")));
    // Moving one to the bottom and another to the top fully reverses the list.
    EXPECT_TRUE(store().placeTopByGroup(QStringLiteral("mine"), stock("au2412.SHF")));
    EXPECT_EQ(group(QStringLiteral("mine")), (QStringList{"au2412.SHF", "600519.SH", "000001.SZ"}));

    // A move inside a system group reorders the favourites themselves.
    EXPECT_TRUE(store().placeTopByGroup(QStringLiteral("外汇"), stock("NZDUSD.NY$")));
    EXPECT_EQ(favorites().first(), QStringLiteral("NZDUSD.NY$"));
    EXPECT_TRUE(store().placeBottomByGroup(QStringLiteral("全部"), stock("DXY.NYF")));
    EXPECT_EQ(favorites().last(), QStringLiteral("DXY.NYF"));
    // An instrument that is not in the list is not slipped into it by a move.
    EXPECT_FALSE(store().placeTopByGroup(QStringLiteral("全部"), stock("au2412.SHF")));
    // The refused move left the list unchanged.
    EXPECT_FALSE(store().isAtFavorites(stock("au2412.SHF")));

    // Removing through a system group removes the favourite.
    EXPECT_TRUE(store().removeFavoriteByGroup(QStringLiteral("黄金"), stock("Au(T+D).ICBCM")));
    EXPECT_FALSE(store().isAtFavorites(stock("Au(T+D).ICBCM")));
    // Removing through a user group takes the instrument out of that group's list.
    EXPECT_TRUE(store().removeFavoriteByGroup(QStringLiteral("mine"), stock("600519.SH")));
    EXPECT_EQ(group(QStringLiteral("mine")), (QStringList{"au2412.SHF", "000001.SZ"}));

    // Hidden system groups leave the group list, not their contents.
    store().setShowDefaultGroup(QStringLiteral("外汇"), false);
    // The list shows 全部 first, then the visible system groups, then the user groups.
    EXPECT_EQ(store().getAllGroup(), (QStringList{"全部", "商品", "股市", "黄金", "mine"}));
    EXPECT_EQ(store().getStockCountByGroup(QStringLiteral("外汇")), 8);
    store().mapShowDefaultGroup.clear();
    // Clearing the in-memory map and reloading shows that the hidden flag was stored. A group
    // never set defaults to shown.
    store().loadShowDefaultGroup();
    EXPECT_FALSE(store().isShowDefaultGroup(QStringLiteral("外汇")));
    EXPECT_TRUE(store().isShowDefaultGroup(QStringLiteral("股市")));
}

TEST_F(FavoritesTest, VisitorStoreRoundTripsThroughThePreference)
{
    UserDefault::SetStringForKey(QStringLiteral("favorite"),
                                 QStringLiteral(R"({"fav":["au2412.SHF","GONE.XX","600519.SH","000001.SZ"],)"
                                                R"("group":["g1","全部","g1","g2"],)"
                                                R"("groupStock":{"g1":["000001.SZ","GONE.XX","000001.SZ"],"g2":[],"orphan":["au2412.SHF"]}})"));
    Watch changed("favoriteChange");
    // Loading drops the unknown key, duplicate keys, the system name 全部 and the repeated g1 in the
    // group list, unknown or repeated codes inside a group, and groups that are not listed, such
    // as orphan.
    ASSERT_TRUE(store().loadFromLocal());
    EXPECT_EQ(favorites(), (QStringList{"au2412.SHF", "600519.SH", "000001.SZ"}));
    // Sort values count down from the list length: 3, 2, 1.
    EXPECT_EQ(stock("au2412.SHF")->iFavoritesSort, 3);
    EXPECT_EQ(stock("000001.SZ")->iFavoritesSort, 1);
    EXPECT_EQ(store().vtGroupName, (QStringList{"g1", "g2"}));
    EXPECT_EQ(group(QStringLiteral("g1")), QStringList{"000001.SZ"});
    EXPECT_EQ(store().mapGroupStock.size(), 2u); // the empty g2 keeps its entry
    // One change notification, and the windows' copy is rewritten.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(Global::GetFileString(QStringLiteral("favoriteUser")),
              QStringLiteral(R"(["au2412.SHF","600519.SH","000001.SZ"])"));

    // The store writes back what it read.
    store().saveToLocal();
    // The reset clears the in-memory state, so the reload proves the data came from the saved
    // preference.
    FavoritesData::resetForTest();
    ASSERT_TRUE(store().loadFromLocal());
    EXPECT_EQ(favorites(), (QStringList{"au2412.SHF", "600519.SH", "000001.SZ"}));
    EXPECT_EQ(store().vtGroupName, (QStringList{"g1", "g2"}));

    // A damaged preference changes nothing.
    UserDefault::SetStringForKey(QStringLiteral("favorite"), QStringLiteral("{\"fav\":[\"au24"));
    // Damaged JSON returns false and keeps the current state.
    EXPECT_FALSE(store().loadFromLocal());
    EXPECT_EQ(favorites().size(), 3);
    EXPECT_EQ(store().vtGroupName.size(), 2);
}

TEST_F(FavoritesTest, TheWindowsCopyIsReadBackAndADamagedOneIsRefused)
{
    // A window other than the main one reads the windows' copy.
    mainWindow = false;
    const QString path = home.path() + QStringLiteral("/favoriteUser");
    struct Case { const char *what; QByteArray bytes; bool remove; QStringList expected; };
    const QStringList kept{"600519.SH"};
    // The cases run in order on a shared store. Damaged text, an object and non-UTF-8 bytes keep
    // the previous list. An empty file and a missing file empty it.
    const std::vector<Case> cases{
        {"a list", R"(["au2412.SHF","GONE.XX",7,"600519.SH","au2412.SHF"])", false, {"au2412.SHF", "600519.SH"}},
        {"then damaged text", R"(["600519.SH)", false, {"au2412.SHF", "600519.SH"}},
        {"then an object", R"({"fav":[]})", false, {"au2412.SHF", "600519.SH"}},
        {"then bytes that are not UTF-8", "[\"\xff\xfe\"]", false, {"au2412.SHF", "600519.SH"}},
        {"then one entry", R"(["600519.SH"])", false, kept},
        {"then an empty file", "", false, {}},
        {"then one entry again", R"(["600519.SH"])", false, kept},
        {"then no file", "", true, {}},
    };
    for (const Case &c : cases) {
        if (c.remove)
            QFile::remove(path);
        else
            writeFile(path, c.bytes);
        bool done = false;
        // The callback runs synchronously, even when the file is refused.
        store().loadFloatFromLocal([&] { done = true; });
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(favorites(), c.expected) << c.what;
    }
}

TEST_F(FavoritesTest, ChartWindowForwardsAndTheMainWindowChangesAndBroadcasts)
{
    // The chart window's star sends the change to the main window and changes nothing itself.
    mainWindow = false;
    // Outside the main window the star forwards addFavorites with the key and changes nothing
    // locally, not even the file.
    store().switchFavorite(stock("au2412.SHF"));
    ASSERT_EQ(toMain.size(), 1u);
    EXPECT_EQ(toMain[0].first, QStringLiteral("addFavorites"));
    EXPECT_EQ(toMain[0].second.value(QStringLiteral("data")).toString(), QStringLiteral("au2412.SHF"));
    EXPECT_TRUE(store().vtFavorite.empty());
    EXPECT_FALSE(Global::IsFileExist(QStringLiteral("favoriteUser")));

    // The main window acts on it (an unknown key or op does nothing).
    mainWindow = true;
    // An unknown key returns false.
    EXPECT_FALSE(store().handleWindowMessage(QStringLiteral("addFavorites"), {{QStringLiteral("data"), QStringLiteral("GONE.XX")}}));
    EXPECT_FALSE(store().handleWindowMessage(QStringLiteral("other"), toMain[0].second));
    // Acting on the forwarded message adds the instrument and broadcasts once.
    EXPECT_TRUE(store().handleWindowMessage(toMain[0].first, toMain[0].second));
    ASSERT_EQ(broadcasts.size(), 1u);

    // Back in the chart window: the broadcast reloads the copy, then tells the screens.
    FavoritesData::resetForTest();
    mainWindow = false;
    Watch changed("favoriteChange");
    std::vector<QString> order;
    // Records each key with the change count at that moment; "au2412.SHF1" shows favoriteChange
    // was posted before onFavAddRemove.
    const auto id = NotifyCenter::GetInstance().addObserver(QStringLiteral("onFavAddRemove"), [&](const QVariant &v) {
        order.push_back(v.value<StockInfoPtr>()->strCodeMarket + QString::number(changed.count));
    });
    // The broadcast makes the store reload the copy that the main window wrote above.
    store().onFavoritesChange(broadcasts[0].data);
    NotifyCenter::GetInstance().removeCallback(id);
    EXPECT_EQ(favorites(), QStringList{"au2412.SHF"});
    EXPECT_EQ(order, std::vector<QString>{QStringLiteral("au2412.SHF1")});

    // Now the instrument is present, so the star forwards a removal.
    store().switchFavorite(stock("au2412.SHF"));
    EXPECT_EQ(toMain.back().first, QStringLiteral("removeFavorites"));
}

TEST_F(FavoritesTest, AVisitorsLoginStartsOverFromThePreferences)
{
    store().addGroup(QStringLiteral("stale"));
    UserDefault::SetStringForKey(QStringLiteral("favorite"), QStringLiteral(R"({"fav":["600519.SH"],"group":[]})"));
    UserDefault::SetStringForKey(QStringLiteral("showDefalutGroup"), QStringLiteral(R"({"股市":false})"));
    // The login reloads the visitor preference and the group visibility, which discards the stale
    // group.
    store().onLoginSuccess();
    EXPECT_EQ(favorites(), QStringList{"600519.SH"});
    EXPECT_TRUE(store().vtGroupName.isEmpty());
    EXPECT_FALSE(store().isShowDefaultGroup(QStringLiteral("股市")));

    // Without a stored visitor state the defaults stay.
    UserDefault::SetStringForKey(QStringLiteral("favorite"), QString());
    // With an empty preference, the login falls back to the defaults.
    store().onLoginSuccess();
    EXPECT_EQ(favorites(), kDefaults);
}
