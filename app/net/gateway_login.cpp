/*
 * Handles the gateway side of the link: quote-socket state changes, the gateway login answer, and
 * small server messages about forced logouts, news, live events, user info and coins. Once the
 * socket reports connected it asks for a key. When the key arrives the owner sends the gateway
 * packet, and a successful login answer starts loading the symbol list. That list comes from the
 * cache or a download. A failed download retries on a single-shot timer whose delay doubles up to
 * a cap and resets after each successful login. Results reach the rest of the program as
 * NotifyCenter notifications.
 */
#include "app/net/gateway_login.h"

#include "app/controls/notices.h"
#include "app/core/config_base.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/platform_data.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"
#include "app/info/news_data_manager.h"
#include "app/net/handle_msg.h"
#include "app/net/login_requests.h"
#include "app/net/msg_handler_table.h"
#include "app/net/msg_packet.h"
#include "app/net/net_client.h"
#include "app/net/socket_helper.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <algorithm>

namespace {

// Written unchanged into every login record.
constexpr std::int64_t kLoginConstant = 122;
constexpr std::uint8_t kLoginTail = 2;
constexpr int kSymbolListTag = 0;

void post(const QString &name, const QVariant &data = QVariant())
{
    NotifyCenter::GetInstance().postNotification(name, data);
}

// Texts the gateway sends as UTF-8 bytes arrive one character per byte.
QString utf8Text(const QString &latin1) { return QString::fromUtf8(latin1.toLatin1()); }

// An ID that is absent, zero, negative or above the u32 range is sent as 0; for example,
// 5000000000 gives 0.
std::uint32_t idOrZero(const std::optional<std::int64_t> &id)
{
    return id && *id > 0 && *id <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(*id) : 0;
}

} // namespace

// The owner is the QObject parent, so this object and its retry timer go away with it.
GatewayLogin::GatewayLogin(HandleMsg &owner) : QObject(&owner), m_owner(owner)
{
    m_symbolRetry = new QTimer(this);
    m_symbolRetry->setSingleShot(true);
    connect(m_symbolRetry, &QTimer::timeout, this, [this] { loadSymbolList(); });
}

GatewayLogin::~GatewayLogin() = default;

// Only the first two handlers capture this. The others are static functions and need no instance.
void GatewayLogin::registerHandlers(MsgHandlerTable &table)
{
    table.registerHandler(SocketHelper::kQuoteSocketId,
                          [this](MsgPacket &p) { handleQuoteSocketEvent(p); });
    table.registerHandler(kLoginGateway, [this](MsgPacket &p) { handleLoginGateway(p); });
    table.registerHandler(kLoginElseWhere, &handleLoginElseWhere);
    table.registerHandler(kDisconnect, &handleDisconnect);
    table.registerHandler(kNewsFlash, &handleNewsFlash);
    table.registerHandler(kLiveEvent, &handleLiveEvent);
    table.registerHandler(kUserInfo, &handleGetUserInfo);
    table.registerHandler(kUpdateUserInfo, &handleUpdateUserInfo);
    table.registerHandler(kGetCoin, &handleGetCoin);
    table.registerHandler(kCoinState, &handleGetCoinState);
}

// The order of these writes is the record's layout: token, platform type, an empty string, device
// id, update version, client sequence, the fixed constant, user id, guest id and the tail byte.
void GatewayLogin::writeLoginRecord(MsgPacket &packet, const HandleMsg &owner)
{
    const UserData &user = UserData::GetInstance();
    packet.writeString(owner.m_strGatewayToken);
    packet.writeInt8(static_cast<std::int8_t>(PlatformData::GetPlatformType()));
    packet.writeString(QString());
    packet.writeString(PlatformData::GetDiriveID());
    packet.writeUint32(static_cast<std::uint32_t>(Config().getInt("UpdateVersion")));
    packet.writeUint32(owner.m_iClientSeq);
    packet.writeInt64(kLoginConstant);
    packet.writeUint32(idOrZero(user.userID));
    packet.writeUint32(idOrZero(user.guestID));
    packet.writeUint8(kLoginTail);
}

void GatewayLogin::handleQuoteSocketEvent(MsgPacket &packet)
{
    const std::uint16_t status = packet.readUint16();
    LogUtils::i(QStringLiteral("quote socket state:") + QString::number(status));
    switch (static_cast<LinkStatus>(status)) {
    case LinkStatus::connected: {
        // The state first: the send below is refused while the socket counts as down.
        SocketHelper::m_eQuoteSocketState = eSocketState_connected;
        MsgPacket key;
        key.writeBytes(QByteArrayLiteral("KEY"));
        if (!SocketHelper::sendMsgPacket(key))
            LogUtils::e(QStringLiteral("key request not sent"));
        break;
    }
    case LinkStatus::keyReceived:
        LogUtils::i(QStringLiteral("sendGatewayPacket"));
        m_owner.sendGatewayPacket();
        break;
    case LinkStatus::closed:
        // The disconnect is announced before the state is set to closed.
        post(QStringLiteral("netDisconnect"), false);
        SocketHelper::m_eQuoteSocketState = eSocketState_close;
        break;
    default:
        break;
    }
}

void GatewayLogin::handleLoginGateway(MsgPacket &packet)
{
    // Requires one 2-byte result to follow before it is read.
    packet.requireCount(1, 2);
    const int result = packet.readInt16();
    LogUtils::i(QStringLiteral("handleLoginGateway ") + QString::number(result));
    if (result != 1) {
        LoginRequests::showLoginErrTip(result);
        post(QStringLiteral("onLoginGatewayFail"), result);
        return;
    }
    LogUtils::i(QStringLiteral("login gateway success"));
    // A successful login resets the retry delay and lets a new download failure show its notice
    // once more.
    m_nextRetryMs = m_retryFirstMs;
    m_failureShown = false;
    loadSymbolList();
    post(QStringLiteral("netConnectSuccess"));
}

void GatewayLogin::loadSymbolList()
{
    // Downloads when needed. A cache hit stops retries and refreshes the cache in the background,
    // an earlier load stops retries, and Pending leaves the timer as it is.
    switch (StockData::GetInstance().downloadFile()) {
    case StockData::LoadState::NeedDownload:
        downloadSymbolList();
        break;
    case StockData::LoadState::LoadedFromCache:
        m_symbolRetry->stop();
        refreshSymbolListCache();
        break;
    case StockData::LoadState::AlreadyLoaded:
        m_symbolRetry->stop();
        break;
    case StockData::LoadState::Pending:
        break;
    }
}

void GatewayLogin::downloadSymbolList()
{
    const QUrl url(Config().getString("StockList"));
    NetClient::Get(
        url, kSymbolListTag,
        [this](int, const NetReply &reply) {
            // On success, retries stop. Otherwise the first failure since the last login shows one
            // error notice, and another try is scheduled.
            if (StockData::GetInstance().onSymbolListDownloaded(reply.statusCode, reply.body)) {
                m_symbolRetry->stop();
                return;
            }
            if (!m_failureShown) {
                m_failureShown = true;
                Notices::ShowError(QStringLiteral("下载品种文件失败，请检查网络设置"));
            }
            symbolListFailed();
        },
        [this] {
            // No answer at all: the client has reported it; the catalogue still has to come.
            StockData::GetInstance().onSymbolListDownloaded(0, QByteArray());
            symbolListFailed();
        });
}

void GatewayLogin::symbolListFailed()
{
    LogUtils::e(QStringLiteral("symbol list not loaded, next try in ")
                + QString::number(m_nextRetryMs) + QStringLiteral(" ms"));
    // Example after setSymbolRetryDelays(1000, 8000): the tries wait 1000, 2000, 4000, 8000 and
    // then 8000 ms.
    m_symbolRetry->start(m_nextRetryMs);
    m_nextRetryMs = std::min(m_nextRetryMs * 2, m_retryMaxMs);
}

void GatewayLogin::refreshSymbolListCache()
{
    // The cache served this start; a fresh copy is kept for the next one.
    const QUrl url(Config().getString("StockList"));
    // Only a 200 answer is saved as the new cache; any other answer leaves the cached copy alone.
    NetClient::Get(url, kSymbolListTag, [](int, const NetReply &reply) {
        if (reply.statusCode == 200)
            StockData::GetInstance().saveSymbolListCache(reply.body);
    });
}

void GatewayLogin::setSymbolRetryDelays(int firstMs, int maxMs)
{
    // Both delays are at least 1 ms and the cap is never below the first delay, so (0, 0) gives 1
    // and 1.
    m_retryFirstMs = std::max(1, firstMs);
    m_retryMaxMs = std::max(m_retryFirstMs, maxMs);
    m_nextRetryMs = m_retryFirstMs;
}

bool GatewayLogin::symbolRetryPending() const
{
    return m_symbolRetry->isActive();
}

void GatewayLogin::handleLoginElseWhere(MsgPacket &)
{
    post(QStringLiteral("loginElseWhere"));
}

void GatewayLogin::handleDisconnect(MsgPacket &packet)
{
    packet.requireCount(1, 2);
    post(QStringLiteral("disconnect"), int(packet.readUint16()));
}

void GatewayLogin::handleNewsFlash(MsgPacket &packet)
{
    NewsDataManager::GetInstance().receiveMsg(packet.readString());
}

void GatewayLogin::handleLiveEvent(MsgPacket &packet)
{
    Notices::ShowLive(utf8Text(packet.readString()));
}

QString GatewayLogin::maskedPhone(const QString &phone)
{
    // Only 11-character numbers are masked: "12345678901" becomes "1234****901".
    if (phone.size() != 11)
        return phone;
    return phone.left(4) + QStringLiteral("****") + phone.mid(8);
}

void GatewayLogin::handleGetUserInfo(MsgPacket &packet)
{
    packet.requireCount(1, 2);
    if (packet.readInt16() != 1)
        return;
    // Fields are read in their wire order. Only the second string, the phone, is kept; the others
    // are read to skip them.
    packet.readString();
    const QString phone = packet.readString();
    packet.readString();
    packet.readString();
    // Checks that there is room for the int8 and int32 that follow.
    packet.requireCount(1, 1 + 4);
    packet.readInt8();
    packet.readInt32();
    for (int i = 0; i < 3; ++i)
        packet.readString();

    UserInfo &info = UserInfo::GetInstance();
    // The full number is stored only when it has 11 characters. The masked form is always stored,
    // and it is the number unchanged when the length differs.
    if (phone.size() == 11)
        info.setAPhone(phone);
    info.setPhone(maskedPhone(phone));
}

void GatewayLogin::handleUpdateUserInfo(MsgPacket &packet)
{
    packet.requireCount(1, 2);
    if (packet.readInt16() == 1)
        post(QStringLiteral("updateUserInfo"));
}

void GatewayLogin::handleGetCoin(MsgPacket &packet)
{
    packet.requireCount(1, 1);
    if (packet.readUint8() != 1)
        return;
    packet.requireCount(1, 4);
    const std::uint32_t code = packet.readUint32();
    const QString text = utf8Text(packet.readString());
    // Code 200 posts the text and a coin-count refresh. Any other code shows a gateway error
    // notice instead.
    if (code == 200) {
        post(QStringLiteral("getCoin"), text);
        post(QStringLiteral("updateCoinNum"));
    } else {
        Notices::ShowError(QStringLiteral("网关网络异常"));
    }
}

void GatewayLogin::handleGetCoinState(MsgPacket &packet)
{
    packet.requireCount(1, 1 + 8);
    const std::uint8_t flag = packet.readUint8();
    const auto signIn = static_cast<std::int64_t>(packet.readUint64());
    UserData &user = UserData::GetInstance();
    // The stored sign-in time changes only with flag 1 and a new value, but getRewardState is
    // posted every time.
    if (flag == 1 && signIn != user.iSignInTime)
        user.setSignInTime(signIn);
    post(QStringLiteral("getRewardState"));
}
