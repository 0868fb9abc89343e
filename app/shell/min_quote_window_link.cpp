/*
 * Connects the mini-quote window to one short-quote server and keeps its subscription current.
 * start runs once: it registers the window's queue, creates the receive loop and asks for the
 * server list. onServerList parses the answer with pickServer and connects to the chosen entry,
 * while a failed request goes through retryLater, which asks again after a doubling delay. A
 * one-second timer then resends the rows' union through setShortSubscribe whenever it has changed.
 */
#include "app/shell/min_quote_window_link.h"

#include "app/core/config_base.h"
#include "app/core/log_utils.h"
#include "app/net/handle_min_quote_msg.h"
#include "app/net/net_client.h"
#include "app/net/socket_helper.h"
#include "app/shell/multi_window.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

OrderedTextSet MinQuoteWindowLink::vtLastShortQuote;

namespace {

std::optional<MinQuoteWindowLink::ServerAddress> parseEntry(const QString &entry)
{
    // The last colon splits host from port, so "[::1]:8080" gives "[::1]" and "8080", and the
    // brackets are stripped below to leave "::1". An entry with no colon, or with a colon at 0 and
    // so an empty host, is rejected.
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = entry.left(colon).trimmed();
    const QString portText = entry.mid(colon + 1).trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = portText.toInt(&ok, 10);
    // The native socket takes numeric addresses only; anything else would never connect.
    QHostAddress address;
    // toInt accepts a leading plus sign, so "+80" is refused here explicitly; a port of 0 or above
    // 65535 fails the range check.
    if (!ok || port < 1 || port > 0xFFFF || portText.startsWith(QLatin1Char('+'))
        || !address.setAddress(host))
        return std::nullopt;
    return MinQuoteWindowLink::ServerAddress{host, port};
}

} // namespace

MinQuoteWindowLink &MinQuoteWindowLink::GetInstance()
{
    // The instance is created on first use and never deleted, so it lives until the process ends.
    static MinQuoteWindowLink *instance = new MinQuoteWindowLink();
    return *instance;
}

void MinQuoteWindowLink::start()
{
    if (m_started)
        return;
    m_started = true;
    // Without a current window the queue is registered under index 0.
    const int index = MultiWindow::_currentWindow ? MultiWindow::_currentWindow->index : 0;
    SocketHelper::registMsgPacket(index);
    HandleMinQuoteMsg::GetInstance();
    requestQuoteAddress();
    m_subscribeTimer = new QTimer(this);
    m_subscribeTimer->setInterval(kSubscribeTickMs);
    connect(m_subscribeTimer, &QTimer::timeout, this, [] { setShortSubscribe(true); });
    m_subscribeTimer->start();
}

void MinQuoteWindowLink::setShortSubscribe(bool bFilter)
{
    OrderedTextSet codes = collectShortQuote();
    if (bFilter && vtLastShortQuote.sameElements(codes))
        return;
    // The union is sent first and then moved into vtLastShortQuote, so no copy is made.
    HandleMinQuoteMsg::reqestShortQuote(codes.toList());
    vtLastShortQuote = std::move(codes);
}

OrderedTextSet MinQuoteWindowLink::collectShortQuote()
{
    OrderedTextSet codes;
    // A copy: a member may register or leave while it is asked.
    const std::vector<BaseShortSubscribe *> members = BaseShortSubscribe::GetAllShortPanel();
    for (BaseShortSubscribe *member : members)
        member->getShortQuote(codes);
    return codes;
}

std::optional<MinQuoteWindowLink::ServerAddress>
MinQuoteWindowLink::pickServer(const QByteArray &body, const std::function<int(int)> &random,
                               QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto doc = nlohmann::json::parse(body.constData(), body.constData() + body.size(),
                                           nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail(QStringLiteral("the server list is not a JSON object"));
    const auto list = doc.find("server");
    if (list == doc.end() || !list->is_array())
        return fail(QStringLiteral("the server list has no \"server\" array"));
    std::vector<ServerAddress> usable;
    for (const auto &entry : *list) {
        // Non-string entries and unusable strings are skipped rather than treated as fatal; only a
        // list with no usable entry fails.
        if (!entry.is_string())
            continue;
        if (auto address = parseEntry(QString::fromStdString(entry.get<std::string>())))
            usable.push_back(*address);
    }
    if (usable.empty())
        return fail(QStringLiteral("the server list has no entry of a numeric host and a port"));
    int pick = random ? random(static_cast<int>(usable.size())) : 0;
    // A missing or out-of-range draw falls back to the first usable entry: with three usable
    // entries, a draw of 5 picks index 0.
    if (pick < 0 || pick >= static_cast<int>(usable.size()))
        pick = 0;
    return usable[static_cast<std::size_t>(pick)];
}

void MinQuoteWindowLink::requestQuoteAddress()
{
    const QUrl url(Config().getString("shortQuote"));
    NetClient::Get(
        url, 0,
        [this](int, const NetReply &reply) { onServerList(reply.statusCode, reply.body); },
        [this] { retryLater(); }, false);
}

void MinQuoteWindowLink::retryLater()
{
    // The window is useless without a server: keep asking, ever more slowly.
    const int delay = m_retryDelayMs;
    // The delays run 5 s, 10 s, 20 s and 40 s, then stay at 60 s.
    m_retryDelayMs = std::min(m_retryDelayMs * 2, kMaxRetryMs);
    QTimer::singleShot(delay, this, [this] { requestQuoteAddress(); });
}

void MinQuoteWindowLink::onServerList(int status, const QByteArray &body)
{
    // Any answer that reaches here resets the delay; a non-200 status or an unusable list is
    // logged and not asked for again.
    m_retryDelayMs = kFirstRetryMs;
    if (status != 200) {
        LogUtils::e(QStringLiteral("short-quote server list answered ") + QString::number(status));
        return;
    }
    QString error;
    const auto server = pickServer(body, [](int count) {
        return static_cast<int>(QRandomGenerator::global()->bounded(count));
    }, &error);
    if (!server) {
        LogUtils::e(QStringLiteral("no short-quote server to connect to: ") + error);
        return;
    }
    HandleMinQuoteMsg::connectGateway(server->host, server->port);
}

void MinQuoteWindowLink::resetForTest()
{
    vtLastShortQuote.clear();
}
