// Live news flashes pushed by the gateway: insert, replace and delete by action in the loaded
// channels that accept them, the channel filter, and texts that are not flashes.
#include "quote_fixture.h"

#include "app/info/news_data_manager.h"

#include <nlohmann/json.hpp>

using namespace quote_test;

namespace {

// The first channel's filter -1 takes every flash, and it holds a, b and c. The second takes 2 and
// 20 and holds b. The third takes 2 but holds no flashes, so it counts as not loaded.
class NewsFlash : public QuoteTest
{
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        NewsDataManager &news = NewsDataManager::GetInstance();
        news.channels.clear();
        auto flash = [](const char *id) {
            NewsModel m;
            m.id = QString::fromLatin1(id);
            return std::make_shared<const NewsModel>(m);
        };
        news.channels.push_back({1, QStringLiteral("全部"), {flash("a"), flash("b"), flash("c")},
                                 std::nullopt, {-1}});
        news.channels.push_back({2, QStringLiteral("外汇"), {flash("b")}, std::nullopt, {2, 20}});
        news.channels.push_back({3, QStringLiteral("未载入"), {}, std::nullopt, {2}});
    }
    void TearDown() override
    {
        NewsDataManager::GetInstance().channels.clear();
        QuoteTest::TearDown();
    }
    // Indexes the channels vector by position, not by channel id, so ids(0) is channel 1.
    static QStringList ids(int channel)
    {
        QStringList out;
        for (const auto &f : NewsDataManager::GetInstance().channels[channel].flashes)
            out << f->id;
        return out;
    }
    // The gateway's string field: the UTF-8 bytes, one per code unit.
    void push(const std::string &json) { feed(Packet().op(1000).str(QByteArray::fromStdString(json))); }
};

// Each watcher's name ends in a channel id, so it hears that channel alone. Action 1 inserts at
// the front of each loaded channel whose filter matches. Action 2 replaces the content in place.
// Action 3 removes the flash and reports the index it held, here 3 in n, a, b, c.
TEST_F(NewsFlash, ActionsMergeIntoTheChannelsThatTakeTheFlash)
{
    Watch all("addNewsNotifi1");
    Watch fx("addNewsNotifi2");
    Watch unloaded("addNewsNotifi3");
    push(R"({"id":"n","action":1,"channel":[20],"data":{"content":"美元走强"}})");
    EXPECT_EQ(ids(0), (QStringList{"n", "a", "b", "c"}));
    EXPECT_EQ(ids(1), (QStringList{"n", "b"}));
    EXPECT_EQ(unloaded.count, 0);
    ASSERT_EQ(fx.count, 1);
    const auto payload = fx.last.value<NewsTypeModel>();
    EXPECT_EQ(payload.name, QStringLiteral("外汇"));
    EXPECT_EQ(payload.flash->content, QStringLiteral("美元走强"));
    // One record shared by every channel that took it.
    EXPECT_EQ(NewsDataManager::GetInstance().channels[0].flashes[0],
              NewsDataManager::GetInstance().channels[1].flashes[0]);

    push(R"({"id":"b","action":2,"channel":[2],"data":{"content":"更新"}})");
    EXPECT_EQ(NewsDataManager::GetInstance().channels[0].flashes[2]->content, QStringLiteral("更新"));
    EXPECT_EQ(NewsDataManager::GetInstance().channels[1].flashes[1]->content, QStringLiteral("更新"));

    // Delete of the third flash reports its position; a channel without the id hears nothing.
    const int fxBefore = fx.count;
    push(R"({"id":"c","action":3,"channel":[2]})");
    EXPECT_EQ(ids(0), (QStringList{"n", "a", "b"}));
    EXPECT_EQ(all.last.value<NewsTypeModel>().index, 3);
    EXPECT_EQ(fx.count, fxBefore);
}

// A flash with a vip_level, or with no channel list at all, reaches only the channel whose filter
// is -1, even when its list names 2.
TEST_F(NewsFlash, VipFlashesOnlyReachTheChannelThatTakesEverything)
{
    Watch all("addNewsNotifi1");
    Watch fx("addNewsNotifi2");
    push(R"({"id":"v","action":1,"channel":[2],"data":{"content":"x","vip_level":1}})");
    EXPECT_EQ(all.count, 1);
    EXPECT_EQ(fx.count, 0);
    push(R"({"id":"w","action":1,"data":{"content":"no channel"}})");
    EXPECT_EQ(all.count, 2);
    EXPECT_EQ(fx.count, 0);
}

// Each text is refused: one is not JSON, one is an array, one has a numeric id, one has data that
// is a string, and one has a stray high byte in the id. None of them posts or disturbs a, b, c.
TEST_F(NewsFlash, TextsThatAreNoFlashChangeNoChannel)
{
    Watch all("addNewsNotifi1");
    for (const char *text : {"not json", "[1,2]", R"({"id":5,"action":1})",
                             R"({"id":"x","action":1,"data":"text"})", "{\"id\":\"\xff\",\"action\":1}"}) {
        EXPECT_FALSE(NewsDataManager::GetInstance().receiveMsg(QString::fromLatin1(text))) << text;
    }
    EXPECT_EQ(all.count, 0);
    EXPECT_EQ(ids(0), (QStringList{"a", "b", "c"}));
}

// The recorder must be called once for each loaded channel, in order, with a cursor and the top
// flag, so the empty third channel is skipped. Waiting allows the calls to come after onReconnect
// returns.
TEST_F(NewsFlash, ReconnectAsksForTheNewestPageOfEveryLoadedChannel)
{
    std::vector<int> asked;
    NewsDataManager::GetInstance().setPageLoader(
        [&](const std::optional<QDateTime> &cursor, NewsNavBarModel &channel, bool top) {
            EXPECT_TRUE(cursor.has_value() && top);
            asked.push_back(channel.id);
        });
    NewsDataManager::GetInstance().onReconnect();
    ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    // Cleared because the recorder captures this frame's vector by reference.
    NewsDataManager::GetInstance().setPageLoader({});
}

} // namespace
