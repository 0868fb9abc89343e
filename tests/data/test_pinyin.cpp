// The pinyin worker: readings of known characters, passing other characters through, and the
// worker's reply on the starter's thread.
#include "data_helpers.h"

#include "app/data/pinyin_worker.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

// Tests the pinyin conversion helpers of IsolateThread and its asynchronous connect call. The
// static ToPinYin and ToJianPin turn each Chinese character into its full reading or its initial,
// and leave digits, Latin letters and punctuation as they are. convert gives both readings,
// upper-cased, for each input name. connect delivers a list in the same layout to a callback,
// which the tests expect on the thread that called connect. A callback tied to a context object is
// not called once that context is destroyed.
TEST(DataPinyinTest, KnownCharacters)
{
    // Both sides are lowercased before comparing, so these cases fix only the letters and not
    // their case; the upper-case form is checked through convert below.
    struct Case { const char *text; const char *full; const char *initials; };
    const Case cases[] = {
        {"黄金", "huangjin", "hj"},
        {"沪深300", "hushen300", "hs300"},
        {"绿", "lv", "l"},           // ü as v
        {"螺纹钢", "luowengang", "lwg"},
        {"二〇二四", "erlingersi", "eles"},
        {"AU2412", "AU2412", "AU2412"},
        {"美元/日元", "meiyuan/riyuan", "my/ry"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsolateThread::ToPinYin(text).toLower(), QString::fromUtf8(c.full).toLower()) << c.text;
        EXPECT_EQ(IsolateThread::ToJianPin(text).toLower(), QString::fromUtf8(c.initials).toLower()) << c.text;
    }
    // Traditional forms read as their simplified ones.
    EXPECT_EQ(IsolateThread::ToPinYin(QStringLiteral("黃金")), QStringLiteral("huangjin"));
    EXPECT_EQ(IsolateThread::ToPinYin(QStringLiteral("銀")), QStringLiteral("yin"));
}

TEST(DataPinyinTest, ConvertGivesTwoUpperCaseTextsPerName)
{
    // Three names give six entries, the full reading then the initials for each name in input
    // order; a name without Chinese characters is only upper-cased, and an empty name gives two
    // empty texts.
    const QStringList reply = IsolateThread::convert(
        {QStringLiteral("沪金2412"), QStringLiteral("gold"), QString()});
    EXPECT_EQ(reply, (QStringList{QStringLiteral("HUJIN2412"), QStringLiteral("HJ2412"),
                                  QStringLiteral("GOLD"), QStringLiteral("GOLD"), QString(),
                                  QString()}));
}

TEST(DataPinyinTest, WorkerAnswersOnTheStarterThread)
{
    QObject context;
    std::optional<QStringList> reply;
    QThread *answeredOn = nullptr;
    IsolateThread::connect({QStringLiteral("白银"), QStringLiteral("原油")}, &context,
                           [&](const QStringList &r) {
                               reply = r;
                               answeredOn = QThread::currentThread();
                           });
    // The callback runs on this thread, so the test must keep waiting here rather than read reply
    // straight after connect.
    ASSERT_TRUE(data_test::waitFor([&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, (QStringList{QStringLiteral("BAIYIN"), QStringLiteral("BY"),
                                   QStringLiteral("YUANYOU"), QStringLiteral("YY")}));
    EXPECT_EQ(answeredOn, QThread::currentThread());

    std::optional<QStringList> empty;
    // An empty request still gets a reply, an empty list, so a caller waiting on it is not left
    // hanging.
    IsolateThread::connect({}, &context, [&](const QStringList &r) { empty = r; });
    ASSERT_TRUE(data_test::waitFor([&] { return empty.has_value(); }));
    EXPECT_TRUE(empty->isEmpty());
}

TEST(DataPinyinTest, ReplyIsDroppedWithItsContext)
{
    bool called = false;
    auto context = std::make_unique<QObject>();
    // Destroying the context right after connect leaves the first reply, whenever it is ready,
    // with no receiver.
    IsolateThread::connect({QStringLiteral("铜")}, context.get(), [&](const QStringList &) { called = true; });
    context.reset();
    // Whenever the first worker ends, before or after this, its reply has nowhere to go.
    QObject probe;
    bool probed = false;
    // A second request on a live context works as a probe: once its reply has arrived and the
    // remaining events are drained, any delivery to the first callback would already have
    // happened.
    IsolateThread::connect({QStringLiteral("铝")}, &probe, [&](const QStringList &) { probed = true; });
    ASSERT_TRUE(data_test::waitFor([&] { return probed; }));
    data_test::drainEvents();
    EXPECT_FALSE(called);
}

} // namespace
