// The disk cache of downloaded pictures and its views over a loopback HTTP responder: a picture
// fetched once comes from the disk after the server is gone, a damaged cached file is fetched
// again, addresses that are not web addresses are refused, the size limit evicts the least
// recently used, and two views of one address share one download.

#include "controls_fixture.h"

#include "app/controls/base/scaled.h"
#include "app/controls/network_image/cache_manager.h"
#include "app/controls/network_image/cached_network_image.h"
#include "app/controls/network_image/image_widget.h"
#include "app/controls/photo_view.h"
#include "tests/net/http_peer.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtWidgets/QLabel>

using namespace controls_test;

namespace {

QByteArray png(QColor c, int w = 40, int h = 20)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

class NetworkImageTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        Global::resetForTest();
        ASSERT_TRUE(Global::Init(QStringLiteral("main")));
        peer = std::make_unique<net_test::HttpPeer>();
        peer->answer = png(Qt::darkCyan);
    }
    void TearDown() override
    {
        peer.reset();
        Global::resetForTest();
        ControlsTest::TearDown();
    }
    QString url(const QString &path = QStringLiteral("/pic.png")) const { return peer->base() + path; }
    static CacheConfig config()
    {
        CacheConfig c;
        c.name = QStringLiteral("testCache");
        return c;
    }
    // Waits for the manager's answer for one address.
    static CacheManager::Result fetch(CacheManager &m, const QString &address)
    {
        std::optional<CacheManager::Result> got;
        QObject context;
        m.getImage(address, &context, [&](const CacheManager::Result &r) { got = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 15000)) << address.toStdString();
        return got.value_or(CacheManager::Result{});
    }

    std::unique_ptr<net_test::HttpPeer> peer;
};

} // namespace

TEST_F(NetworkImageTest, FetchedOnceThenServedFromDiskWithTheServerStopped)
{
    setScale(1.5);
    const QString address = url();
    {
        CacheManager m(config());
        MyCachedNetworkImage::Args a;
        a.cacheManager = &m;
        a.width = 100;
        a.placeholder = [] { return new QLabel(QStringLiteral("…")); };
        MyCachedNetworkImage view(address, a);
        EXPECT_EQ(view.status(), MyCachedNetworkImage::Status::Loading);
        EXPECT_NE(view.shownChild(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.status() != MyCachedNetworkImage::Status::Loading; }, 15000));
        EXPECT_EQ(view.status(), MyCachedNetworkImage::Status::Shown);
        EXPECT_FALSE(view.fromCache());
        EXPECT_EQ(view.shownChild(), nullptr);
        // 100 design units at 1.5; the height follows the picture's 2:1 aspect.
        EXPECT_EQ(view.sizeHint(), QSize(150, 75));
        EXPECT_EQ(peer->requests.size(), 1);
        EXPECT_TRUE(m.isCached(address));
        // The file is named by the hash of the address, inside the cache folder.
        EXPECT_TRUE(m.filePathOf(address).endsWith(QStringLiteral("/cache/testCache/")
                                                   + CacheManager::fileNameOf(address)));
        EXPECT_TRUE(QFile::exists(m.filePathOf(address)));
    }
    peer.reset();
    // A new manager (a later start or another window) finds it in the index on the disk, and
    // answers before getImage returns: no placeholder is ever shown.
    CacheManager again(config());
    MyCachedNetworkImage::Args a;
    a.cacheManager = &again;
    a.placeholder = [] { return new QLabel(QStringLiteral("…")); };
    MyCachedNetworkImage view(address, a);
    EXPECT_EQ(view.status(), MyCachedNetworkImage::Status::Shown);
    EXPECT_TRUE(view.fromCache());
    EXPECT_EQ(view.shownChild(), nullptr);
    EXPECT_EQ(view.image().pixelColor(1, 1), QColor(Qt::darkCyan));
}

TEST_F(NetworkImageTest, DamagedCachedFileIsAMissAndIsFetchedAgain)
{
    CacheManager m(config());
    const QString address = url();
    ASSERT_FALSE(fetch(m, address).image.isNull());
    const QString path = m.filePathOf(address);
    const QByteArray good = png(Qt::darkCyan);
    struct Case { const char *what; std::function<void()> damage; };
    const Case cases[] = {
        {"cut short", [&] { QFile f(path); f.open(QIODevice::WriteOnly); f.write(good.left(good.size() / 2)); }},
        {"same size, not a picture", [&] { QFile f(path); f.open(QIODevice::WriteOnly); f.write(QByteArray(good.size(), 'x')); }},
        {"removed", [&] { QFile::remove(path); }},
    };
    int requests = int(peer->requests.size());
    for (const Case &c : cases) {
        c.damage();
        const auto r = fetch(m, address);
        EXPECT_FALSE(r.image.isNull()) << c.what;
        EXPECT_FALSE(r.fromCache) << c.what;
        EXPECT_EQ(peer->requests.size(), ++requests) << c.what;
        // Stored afresh and whole.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(f.readAll(), good) << c.what;
    }
}

TEST_F(NetworkImageTest, OnlyWebAddressesAreFetched)
{
    CacheManager m(config());
    const QString refused[] = {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/a.png"),
                               QStringLiteral("javascript:alert(1)"), QStringLiteral("http:///nohost.png"),
                               QStringLiteral("img/logo.png"), QStringLiteral("../../etc/passwd"), QString()};
    for (const QString &address : refused) {
        std::optional<CacheManager::Result> got;
        m.getImage(address, nullptr, [&](const CacheManager::Result &r) { got = r; });
        ASSERT_TRUE(got.has_value()) << address.toStdString();
        EXPECT_TRUE(got->image.isNull());
        EXPECT_FALSE(got->error.isEmpty());
        EXPECT_TRUE(m.filePathOf(address).isEmpty());
        // The thumbnail's picture view puts the packed logo in its place.
        ImageWidget w(address, 120, 82);
        EXPECT_TRUE(w.showsLogo()) << address.toStdString();
    }
    EXPECT_EQ(m.entryCount(), 0);
    EXPECT_TRUE(peer->requests.isEmpty());
}

TEST_F(NetworkImageTest, FailedDownloadsShowTheErrorViewAndKeepNothing)
{
    CacheManager m(config());
    struct Case { int status; QByteArray body; };
    const Case cases[] = {{200, "no picture here"}, {404, "missing"}, {500, ""}};
    for (const Case &c : cases) {
        peer->status = c.status;
        peer->answer = c.body;
        MyCachedNetworkImage::Args a;
        a.cacheManager = &m;
        a.errorWidget = [](const QString &) { return new QLabel(QStringLiteral("!")); };
        MyCachedNetworkImage view(url(QStringLiteral("/bad%1.png").arg(c.status)), a);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.status() != MyCachedNetworkImage::Status::Loading; }, 15000));
        EXPECT_EQ(view.status(), MyCachedNetworkImage::Status::Failed) << c.status;
        EXPECT_NE(qobject_cast<QLabel *>(view.shownChild()), nullptr);
        EXPECT_FALSE(view.error().isEmpty());
    }
    EXPECT_EQ(m.entryCount(), 0);
    // A server that cannot be reached fails the same way.
    const auto r = fetch(m, QStringLiteral("http://127.0.0.1:%1/x.png").arg(net_test::closedPort()));
    EXPECT_TRUE(r.image.isNull());
    EXPECT_FALSE(r.error.isEmpty());
}

TEST_F(NetworkImageTest, SizeLimitEvictsTheLeastRecentlyUsed)
{
    qint64 clock = 1'700'000'000'000;
    CacheConfig c = config();
    const qint64 one = png(Qt::darkCyan).size();
    c.maxBytes = one * 2 + one / 2;
    c.clock = [&] { return clock; };
    CacheManager m(c);
    const QString a = url(QStringLiteral("/a.png")), b = url(QStringLiteral("/b.png")),
                  d = url(QStringLiteral("/d.png"));
    ASSERT_FALSE(fetch(m, a).image.isNull());
    clock += 1000;
    ASSERT_FALSE(fetch(m, b).image.isNull());
    clock += 1000;
    // Using a again makes b the oldest.
    EXPECT_TRUE(fetch(m, a).fromCache);
    clock += 1000;
    ASSERT_FALSE(fetch(m, d).image.isNull());
    EXPECT_TRUE(m.isCached(a));
    EXPECT_FALSE(m.isCached(b));
    EXPECT_TRUE(m.isCached(d));
    EXPECT_FALSE(QFile::exists(m.filePathOf(b)));
    EXPECT_LE(m.totalBytes(), c.maxBytes);
    // Unused for longer than the age limit: gone on the next store.
    clock += c.maxAgeMs + 1;
    ASSERT_FALSE(fetch(m, b).image.isNull());
    EXPECT_EQ(m.entryCount(), 1);
    EXPECT_FALSE(QFile::exists(m.filePathOf(a)));
}

TEST_F(NetworkImageTest, StaleEntryIsRevalidatedAndShownWhenTheServerIsGone)
{
    qint64 clock = 1'700'000'000'000;
    CacheConfig c = config();
    c.clock = [&] { return clock; };
    CacheManager m(c);
    const QString address = url();
    ASSERT_FALSE(fetch(m, address).image.isNull());
    clock += c.defaultFreshMs + 1;
    peer->status = 304;
    peer->answer.clear();
    const auto revalidated = fetch(m, address);
    EXPECT_FALSE(revalidated.image.isNull());
    EXPECT_EQ(peer->requests.size(), 2);
    // Fresh again after the 304: no request.
    EXPECT_TRUE(fetch(m, address).fromCache);
    EXPECT_EQ(peer->requests.size(), 2);
    clock += c.defaultFreshMs + 1;
    peer.reset();
    const auto offline = fetch(m, address);
    EXPECT_FALSE(offline.image.isNull());
    EXPECT_TRUE(offline.fromCache);
}

TEST_F(NetworkImageTest, TwoViewsOfOneAddressShareOneDownload)
{
    CacheManager m(config());
    MyCachedNetworkImage::Args a;
    a.cacheManager = &m;
    MyCachedNetworkImage first(url(), a), second(url(), a);
    EXPECT_EQ(m.runningDownloads(), 1);
    auto gone = std::make_unique<MyCachedNetworkImage>(url(), a);
    gone.reset(); // a view that goes before the answer is simply not told
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return first.status() == MyCachedNetworkImage::Status::Shown
               && second.status() == MyCachedNetworkImage::Status::Shown;
    }, 15000));
    EXPECT_EQ(peer->requests.size(), 1);
}

TEST_F(NetworkImageTest, ThumbnailShowsAWebPictureThroughImageWidget)
{
    QWidget *win = window(700, 500);
    auto *thumb = new MyNinePicture({url(QStringLiteral("/thumb.png"))}, 82, 120, QString(), win);
    thumb->setGeometry(10, 10, 120, 82);
    thumb->show();
    auto *view = qobject_cast<ImageWidget *>(thumb->networkView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->showsLogo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasPicture(); }, 15000));
    EXPECT_EQ(view->geometry(), thumb->rect());
    // Fitted to the width at the top: the 2:1 picture fills the top 60 rows of the box.
    const QImage shot = thumb->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 30), QColor(Qt::darkCyan));
    // A packed name is no web picture.
    MyNinePicture packed({QStringLiteral("img/logo.png")}, 82, 120);
    EXPECT_EQ(packed.networkView(), nullptr);
    EXPECT_TRUE(packed.hasPicture());
}
