/*
 * Shared set-up for the mini-quote tests. fetch makes one blocking GET through NetClient by
 * pumping the event loop until one of its two callbacks has run. WindowHomeTest points
 * TESSALY_HOME at a fresh temporary directory, resets the global, native network, socket, stock
 * and window-link state, and starts this process as the window named by a key and an index. SetUp
 * starts it as minQuote window 0. Subclasses may call startAs again to become another window, and
 * TearDown repeats the resets so the next test starts clean.
 */
#include "min_quote_support.h"

#include "app/core/global.h"
#include "app/data/stock_data.h"
#include "app/net/net_client.h"
#include "app/net/socket_helper.h"
#include "app/shell/min_quote_window_link.h"
#include "app/shell/multi_window.h"
#include "native/net/net_testing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

namespace min_quote_test {

int fetch(const QString &url, QByteArray *body)
{
    // -1 means no answer has come yet. The reply callback stores the HTTP status and the failure
    // callback stores 0, so if waitFor gives up the caller gets -1.
    int status = -1;
    NetClient::Get(QUrl(url), 0, [&](int, const NetReply &reply) {
        status = reply.statusCode;
        if (body)
            *body = reply.body;
    }, [&] { status = 0; });
    waitFor([&] { return status >= 0; });
    return status;
}

void WindowHomeTest::startAs(const QString &key, int index)
{
    ASSERT_TRUE(home.isValid());
    // Exported before Global::Init and the resets, so everything set up here runs with the
    // temporary directory as home.
    qputenv("TESSALY_HOME", home.path().toUtf8());
    Global::resetForTest();
    QString error;
    ASSERT_TRUE(Global::Init(key, &error)) << error.toStdString();
    tessaly::native::resetNetLibraryForTesting();
    SocketHelper::resetStatesForTest();
    StockData::resetForTest();
    MinQuoteWindowLink::resetForTest();
    // QJsonObject keeps its keys sorted, so key "minQuote" and index 0 are passed as
    // {"index":0,"key":"minQuote"}, the only argument to MultiWindow::init.
    const QJsonObject identity{{QStringLiteral("key"), key}, {QStringLiteral("index"), index}};
    MultiWindow::init({QString::fromUtf8(QJsonDocument(identity).toJson(QJsonDocument::Compact))});
}

// Resets the same state as startAs, with Global last, and removes the variable so no later test
// inherits this home.
void WindowHomeTest::TearDown()
{
    tessaly::native::resetNetLibraryForTesting();
    SocketHelper::resetStatesForTest();
    StockData::resetForTest();
    MinQuoteWindowLink::resetForTest();
    Global::resetForTest();
    qunsetenv("TESSALY_HOME");
}

} // namespace min_quote_test
