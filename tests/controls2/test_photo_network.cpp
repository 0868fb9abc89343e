// Pictures over loopback HTTP: a picture with a length shows, a missing one and an undecodable
// one show the broken-picture mark; the thumbnail records a news view once per click.

#include "controls/controls_fixture.h"

#include "app/controls/photo_view.h"

#include <QtCore/QBuffer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

using namespace controls_test;

namespace {

// Answers GET /ok.png with a PNG and its length, /garbage.png with bytes that are no picture,
// and anything else with 404.
class PictureServer : public QTcpServer
{
public:
    // Encodes a solid 64×32 image as PNG into m_png once, then serves every connection from it.
    // Listening on port 0 lets the system pick a free port, which url() reads back through
    // serverPort().
    PictureServer()
    {
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QBuffer buf(&m_png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray req = s->readAll();
                    // Takes the second space-separated token of the received bytes, so "GET
                    // /ok.png HTTP/1.1" gives "/ok.png". value(1) returns an empty array when
                    // there is no second token, which falls through to the 404.
                    const QByteArray path = req.split(' ').value(1);
                    QByteArray body, status = "200 OK";
                    if (path == "/ok.png")
                        body = m_png;
                    else if (path == "/garbage.png")
                        body = "not a picture at all";
                    else
                        status = "404 Not Found";
                    // Content-Length marks where the body ends, and a 404 sends a length of 0. The
                    // reply asks for the connection to close, and the server then disconnects.
                    s->write("HTTP/1.1 " + status + "\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                // Each socket deletes itself once the connection has ended.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }

private:
    QByteArray m_png;
};

class PhotoNetworkTest : public ControlsTest
{
};

} // namespace

TEST_F(PhotoNetworkTest, NetworkPicturesShowOrFailCleanly)
{
    PictureServer server;
    ASSERT_TRUE(server.isListening());
    struct Case { const char *path; PhotoView::Status want; };
    const Case cases[] = {{"/ok.png", PhotoView::Status::Shown},
                          {"/missing.png", PhotoView::Status::Failed},
                          {"/garbage.png", PhotoView::Status::Failed}};
    for (const Case &c : cases) {
        PhotoView view;
        view.resize(300, 200);
        view.show();
        view.load(server.url(c.path));
        // Loading from a URL is asynchronous: the status is Loading right after the call and must
        // settle within 10 s.
        EXPECT_EQ(view.status(), PhotoView::Status::Loading);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.status() != PhotoView::Status::Loading; }, 10000))
            << c.path;
        EXPECT_EQ(view.status(), c.want) << c.path;
        // Only a shown picture is checked for a finished progress of 1.0.
        if (c.want == PhotoView::Status::Shown) {
            EXPECT_DOUBLE_EQ(view.progress(), 1.0);
        }
    }
}

TEST_F(PhotoNetworkTest, ThumbnailRecordsAViewPerClickOnlyWithANewsId)
{
    PictureServer server;
    QWidget *win = window(700, 500);
    QList<QPair<QString, QString>> reads;
    // The size hint checked below is 120×82, so in this constructor 82 is the height and 120 the
    // width; "n42" is the news id.
    auto *withId = new MyNinePicture({server.url("/ok.png")}, 82, 120, QStringLiteral("n42"), win);
    withId->onReadNewsImg = [&](const QString &id, const QString &pic) { reads << qMakePair(id, pic); };
    withId->setGeometry(10, 10, 120, 82);
    withId->show();
    auto *noId = new MyNinePicture({QStringLiteral("img/logo.png")}, 82, 120, QString(), win);
    noId->onReadNewsImg = [&](const QString &id, const QString &pic) { reads << qMakePair(id, pic); };
    noId->setGeometry(200, 10, 120, 82);
    noId->show();
    EXPECT_EQ(withId->sizeHint(), QSize(120, 82));

    // Without an id the click records nothing, but it still opens a browser.
    QTest::mouseClick(noId, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(reads.isEmpty());
    ASSERT_NE(noId->browser(), nullptr);
    QPointer<MyPhotoBrowser> opened = noId->browser();
    QTest::keyClick(opened.data(), Qt::Key_Escape);
    // deleteLater takes effect only when DeferredDelete events are processed. Sending them here
    // lets the QPointer see that closing the browser with Escape deleted it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull());

    // With an id, one click records exactly one entry: the id and the picture's URL.
    QTest::mouseClick(withId, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].first, QStringLiteral("n42"));
    EXPECT_EQ(reads[0].second, server.url("/ok.png"));
    // An empty list shows nothing.
    MyNinePicture none({});
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
}
