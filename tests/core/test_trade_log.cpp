/*
 * Tests the trade log: lines written before and after the log file opens, the text of an order
 * line, and the upload of the previous run's log. The config's upload address points at a local
 * RecordingServer, which records each request so the test can read the path query and unzip the
 * body. Each test resets TradeLog and starts the main window, and nextRun resets TradeLog again to
 * mark a new run of the program. A log file stays in the pending files until the server answers
 * 200.
 */
#include "core_home.h"

#include "app/core/config_base.h"
#include "app/core/log_utils.h"
#include "app/core/trade_log.h"
#include "app/data/user_data.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <nlohmann/json.hpp>

namespace {

// A loopback HTTP responder that keeps every request it receives and answers each with the
// status that the test sets.
class RecordingServer : public QObject
{
public:
    struct Request
    {
        QByteArray target;
        QByteArray body;
    };
    std::vector<Request> requests;
    // The status sent back to every request; tests change it between runs.
    int status = 200;

    RecordingServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                // Each socket is deleted once the peer disconnects, and its bytes are buffered per
                // socket until a request is whole.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/tradelog").arg(server.serverPort());
    }

private:
    // Buffers a socket's bytes until the head has ended with a blank line and Content-Length body
    // bytes have followed. For example, a head ending at 120 with a length of 300 waits for 424
    // bytes. Then it records the request, answers with the current status and closes.
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = pending[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        Request request;
        // The second space-separated word of the request line is the target, a path with its
        // query.
        request.target = head.split(' ').value(1);
        request.body = buffer.mid(end + 4, length);
        requests.push_back(request);
        pending.remove(socket);
        socket->write("HTTP/1.1 " + QByteArray::number(status)
                      + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> pending;
};

// Reads a zip held in memory into a map from entry name to contents; an archive that cannot be
// opened, or any entry that cannot be read, gives an empty map.
QMap<QString, QByteArray> unzip(const QByteArray &archive)
{
    QMap<QString, QByteArray> entries;
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        entries.insert(zip.getCurrentFileName(), file.readAll());
    }
    return entries;
}

class TradeLogTest : public CoreHomeTest
{
protected:
    RecordingServer server;

    void SetUp() override
    {
        CoreHomeTest::SetUp();
        TradeLog::resetForTest();
        startMainWindow();
        // Points uploads at this test's server once the main window has started.
        Config().set("TradeLogUrl", server.url().toStdString());
    }
    void TearDown() override
    {
        TradeLog::resetForTest();
        UserData::GetInstance().clear();
        CoreHomeTest::TearDown();
    }
    QString logText() const
    {
        // The log lives under trade/ in the test home, and a missing file reads as empty text.
        QFile file(pathOf("trade/" + TradeLog::path()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The start of the next run of the program, a second later so that its file is new.
    void nextRun()
    {
        TradeLog::resetForTest();
        QThread::msleep(1100);
    }
};

TEST_F(TradeLogTest, LinesBeforeTheFileIsOpenAreKeptInOrder)
{
    // Written before Init, so it is held until the file opens.
    TradeLog::write(QStringLiteral("sendTradeMsgPacket 3001"));
    UserData::GetInstance().iUserID = 77;
    TradeLog::Init();
    TradeLog::showErr(QStringLiteral("拒绝"));
    // A second Init keeps the same file, so all three lines land together.
    TradeLog::Init(); // a second login: same file
    TradeLog::showMsg(QStringLiteral("done"));
    EXPECT_TRUE(TradeLog::path().startsWith(QStringLiteral("other_tradeLog_")));
    const QStringList lines = logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("sendTradeMsgPacket 3001")));
    // 19 characters of time, then the 23 of "sendTradeMsgPacket 3001" with no separator.
    EXPECT_EQ(lines[0].size(), 19 + 23); // "yyyy-MM-dd HH:mm:ss" then the text directly
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Error: 拒绝")));
    // The current log's path is kept as lastLog for the next run.
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("lastLog")), TradeLog::path());
    EXPECT_TRUE(server.requests.empty()); // a first run has nothing to upload
}

TEST_F(TradeLogTest, OrderLineNamesEveryCode)
{
    TradeLogOrder order;
    order.InvestorID = QStringLiteral("8001");
    order.InstrumentID = QStringLiteral("rb2410");
    order.ExchangeID = QStringLiteral("SHFE");
    order.Direction = QStringLiteral("0");
    order.OffsetFlag = QStringLiteral("0");
    order.LimitPrice = 3650.0;
    order.Volume = 2;
    order.OrderPriceType = QStringLiteral("2");
    order.TimeCondition = QStringLiteral("3");
    order.VolumeCondition = QStringLiteral("1");
    order.ContingentCondition = QStringLiteral("1");
    order.StopPrice = 0.1;
    // Each code is written as its text, and the price keeps one decimal place.
    EXPECT_EQ(TradeLog::orderText(order, false),
              QStringLiteral("期货下单: 8001, 品种:rb2410, 交易所:SHFE, 买, 价格:3650.0, 数量:2, 2, "
                             "当日有效, 成交量类型:任何数量, 立即, 开仓, 条件价:0.1"));
    // With no limit price the line shows "null", an unknown contingent code is written raw after
    // "值:", and parked orders get a different prefix.
    order.LimitPrice.reset();
    order.ContingentCondition = QStringLiteral("G");
    order.Direction = QStringLiteral("1");
    const QString parked = TradeLog::orderText(order, true);
    EXPECT_TRUE(parked.startsWith(QStringLiteral("期货预埋下单: 8001")));
    EXPECT_TRUE(parked.contains(QStringLiteral(", 卖, 价格:null, ")));
    EXPECT_TRUE(parked.contains(QStringLiteral(", 值:G, ")));
}

// The previous run's log reaches the server as a zip of one entry, filed under the user who
// owned it, and stays pending until the server has answered 200.
TEST_F(TradeLogTest, PreviousLogIsUploadedUnderItsOwnerUntilAcknowledged)
{
    UserData::GetInstance().iUserID = 77;
    TradeLog::Init();
    const QString first = TradeLog::path();
    TradeLog::write(QStringLiteral("order & more"));

    nextRun();
    server.status = 500;
    UserData::GetInstance().iUserID = 88; // another user logs in on the next run
    TradeLog::Init();
    TradeLog::write(QStringLiteral("second run"));
    // The previous run's file is uploaded under 77, the user who wrote it, not 88; on timeout the
    // log utilities' pending text is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, 60000))
        << LogUtils::pendingText();
    // A short wait lets the 500 answer be handled before pending is checked.
    QTest::qWait(50);
    EXPECT_TRUE(TradeLog::pendingFiles().contains(first)); // not acknowledged: still pending

    nextRun();
    server.status = 200;
    TradeLog::Init();
    // This run retries the first file and also uploads the second run's file, so there are three
    // or more requests in all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() >= 3; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TradeLog::pendingFiles().contains(first); }, 60000));

    auto pathOf = [](const RecordingServer::Request &r) {
        return QUrlQuery(QUrl(QString::fromLatin1(r.target)))
            .queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    };
    EXPECT_EQ(pathOf(server.requests[0]), QStringLiteral("77_") + first);
    // The later requests are searched for the retry, since their order within this run is not
    // fixed.
    auto found = std::find_if(server.requests.begin() + 1, server.requests.end(),
                              [&](const auto &r) { return pathOf(r) == "77_" + first; });
    ASSERT_NE(found, server.requests.end());
    const auto &request = *found;
    const QUrl target(QString::fromLatin1(request.target));
    EXPECT_EQ(target.path(), QStringLiteral("/tradelog"));
    EXPECT_EQ(QUrlQuery(target).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded),
              QStringLiteral("77_") + first);
    // The body is a zip with one entry, named after the log file and holding its lines.
    const auto entries = unzip(request.body);
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries.contains(first));
    EXPECT_TRUE(entries.value(first).endsWith("order & more\n"));
}

TEST_F(TradeLogTest, MissingOrEmptyPreviousLogUploadsNothing)
{
    // Three pending entries: a file that does not exist, an empty file, and a path that leaves the
    // trade folder.
    UserDefault::SetStringForKey(
        QStringLiteral("tradeLogPending"),
        QStringLiteral(R"([{"file":"other_tradeLog_gone.txt","user":"5"},)"
                       R"({"file":"other_tradeLog_empty.txt","user":"5"},)"
                       R"({"file":"../escape.txt","user":"5"}])"));
    // Creates the empty file under trade/.
    ASSERT_TRUE(Global::SaveToString(QString(), QStringLiteral("trade/other_tradeLog_empty.txt")));
    TradeLog::Init();
    // Gives any upload 200 ms to arrive before checking that none did.
    QTest::qWait(200);
    EXPECT_TRUE(server.requests.empty());
    // None of the three stays pending, and only the current run's file is listed.
    EXPECT_EQ(TradeLog::pendingFiles(), QStringList{TradeLog::path()});
}

} // namespace
