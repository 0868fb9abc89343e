/*
 * Starts a main-window process against a test server for end-to-end quote cases. start points
 * TESSALY_HOME at a temporary directory and resets the shared singletons. It then initialises user
 * defaults with an unavailable secret store, starts the server and merges its config, fetched over
 * HTTP. Only then does it create the receive loop and the subscribe timer. The destructor drops
 * the timer, stops the server and resets the same state. PostCount counts NotifyCenter posts of
 * one name for as long as it lives.
 */
#include "terminal_session.h"

#include "app/core/config_base.h"
#include "app/core/global.h"
#include "app/core/notify_center.h"
#include "app/core/secure_store.h"
#include "app/core/user_default.h"
#include "app/data/stock_data.h"
#include "app/net/handle_msg.h"
#include "app/net/login_requests.h"
#include "app/net/socket_helper.h"
#include "app/shell/home_page_subscribe.h"
#include "app/shell/multi_window.h"
#include "native/net/net_testing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace quote_e2e {

PostCount::PostCount(const QString &name, std::function<void(const QVariant &)> also)
{
    // The observer captures this, and the destructor removes it.
    m_id = NotifyCenter::GetInstance().addObserver(name, [this, also](const QVariant &v) {
        ++count;
        if (also)
            also(v);
    });
}

PostCount::~PostCount() { NotifyCenter::GetInstance().removeCallback(m_id); }

namespace {

QByteArray httpGet(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // finished may already have been emitted, so the loop runs only for an unfinished reply. The
    // 30 s single shot caps the wait.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

void resetWindow()
{
    tessaly::native::resetNetLibraryForTesting();
    SocketHelper::resetStatesForTest();
    HomePageSubscribe::resetForTest();
    StockData::resetForTest();
}

} // namespace

TerminalSession::TerminalSession() = default;

TerminalSession::~TerminalSession()
{
    // The subscribe timer is dropped before the server stops and state is reset.
    m_pass.reset();
    server.stop();
    resetWindow();
    UserDefault::resetForTest();
    Global::resetForTest();
    qunsetenv("TESSALY_HOME");
}

bool TerminalSession::start(const QStringList &serverArguments)
{
    if (!m_home.isValid()) {
        error = QStringLiteral("no temporary directory");
        return false;
    }
    qputenv("TESSALY_HOME", m_home.path().toUtf8());
    MultiWindow::init({QStringLiteral("{\"key\":\"main\",\"index\":0}")});
    resetWindow();
    Global::resetForTest();
    UserDefault::resetForTest();
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    if (!UserDefault::Init(&error) || !Global::Init(QStringLiteral("main"), &error))
        return false;
    if (!server.start(serverArguments)) {
        error = server.error();
        return false;
    }
    // A merge failure leaves its message in error and ends start with false.
    if (!Config().mergeDocument(httpGet(server.configUrl()), &error))
        return false;
    HandleMsg::GetInstance(); // the main window's receive loop and gateway session
    m_pass = std::make_unique<HomePageSubscribeTimer>();
    return true;
}

void TerminalSession::login()
{
    LoginRequests::requestLogin(QStringLiteral("demo"), QStringLiteral("demo123"), QStringLiteral("CN"), false);
}

} // namespace quote_e2e
