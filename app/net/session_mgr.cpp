/*
 * Builds one small JSON text per recorded user action, stamps it with the current time and kind,
 * and caches it in the singleton. When the cache reaches m_iCacheSession records, they go out
 * together as one quote-socket message and the cache is emptied. Each recording method differs
 * only in its kind and JSON fields, and all pass through record, compact and addSession in that
 * order.
 */
#include "app/net/session_mgr.h"

#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDateTime>

namespace {

using Json = nlohmann::ordered_json;

// toStdString yields UTF-8, which nlohmann::json expects for its string values.
std::string utf8(const QString &text) { return text.toStdString(); }

// Every string of the message keeps only the low byte of each character, so the JSON is
// written with ASCII escapes: the gateway then reads the same text the user saw.
QString compact(const Json &object)
{
    // Indent -1 gives a single line with no spaces, ensure_ascii true escapes every non-ASCII
    // character, and the replace handler substitutes invalid UTF-8 instead of throwing.
    return QString::fromStdString(object.dump(-1, ' ', true, Json::error_handler_t::replace));
}

void record(SessionType type, const Json &object)
{
    SessionMgr::GetInstance().addSession(type, compact(object));
}

} // namespace

SessionMgr &SessionMgr::GetInstance()
{
    // Created on the first call and never deleted.
    static SessionMgr *instance = new SessionMgr;
    return *instance;
}

void SessionMgr::readNewsZhu(const QString &news, const QString &zhu)
{
    // ordered_json keeps the fields in the order written here, so the text reads news before zhu.
    record(eSessionType_readNewsZhu, Json{{"news", utf8(news)}, {"zhu", utf8(zhu)}});
}

void SessionMgr::readNewsImg(const QString &news, const QString &img)
{
    record(eSessionType_readImage, Json{{"news", utf8(news)}, {"img", utf8(img)}});
}

void SessionMgr::openMarket(const QString &code, int timeType)
{
    record(eSessionType_market, Json{{"code", utf8(code)}, {"timeType", timeType}});
}

void SessionMgr::addStockFav(const QString &code, bool add)
{
    record(eSessionType_addStockFav, Json{{"code", utf8(code)}, {"add", add}});
}

void SessionMgr::addWarn(const QString &code, double maxPrice, double minPrice)
{
    record(eSessionType_addWarn,
           Json{{"code", utf8(code)}, {"max_price", maxPrice}, {"min_price", minPrice}});
}

void SessionMgr::addIndicator(const QString &code, const QString &name)
{
    record(eSessionType_addIndicator, Json{{"code", utf8(code)}, {"name", utf8(name)}});
}

void SessionMgr::addDrawTools(const QString &code, int type)
{
    record(eSessionType_addDrawTool, Json{{"code", utf8(code)}, {"type", type}});
}

void SessionMgr::delDrawTools(const QString &code, int type)
{
    record(eSessionType_delDrawTool, Json{{"code", utf8(code)}, {"type", type}});
}

void SessionMgr::newOrder(const QString &code, const QString &order, int handNum,
                          const QString &typeTag)
{
    record(eSessionType_newOrder, Json{{"code", utf8(code)}, {"order", utf8(order)},
                                       {"hand_num", handNum}, {"type_tag", utf8(typeTag)}});
}

void SessionMgr::changeOrder(const QString &code, const QString &order, int tradeDirection,
                             const QString &typeTag)
{
    record(eSessionType_changeOrder, Json{{"code", utf8(code)}, {"order", utf8(order)},
                                          {"tradeDirection", tradeDirection},
                                          {"type_tag", utf8(typeTag)}});
}

void SessionMgr::closeOrder(const QString &code, const QString &order, const QString &typeTag)
{
    record(eSessionType_closeOrder,
           Json{{"code", utf8(code)}, {"order", utf8(order)}, {"type_tag", utf8(typeTag)}});
}

void SessionMgr::readCalendar(const QString &calendar)
{
    record(eSessionType_calendar, Json{{"calendar", utf8(calendar)}});
}

void SessionMgr::setCalendarFliter(int state, const QString &countryOrRegion)
{
    record(eSessionType_calendarFilter,
           Json{{"state", state}, {"countryOrRegion", utf8(countryOrRegion)}});
}

void SessionMgr::setCalendarEffType(int aType, int type1, int type2)
{
    record(eSessionType_calendarEffType, Json{{"A_type", aType}, {"type1", type1}, {"type2", type2}});
}

void SessionMgr::search(const QString &key)
{
    record(eSessionType_search, Json{{"key", utf8(key)}});
}

void SessionMgr::clickAD(const QString &adUrl)
{
    record(eSessionType_clickAD, Json{{"adUrl", utf8(adUrl)}});
}

void SessionMgr::addSession(SessionType type, const QString &text)
{
    // The time is taken when the record is cached, not when the group is sent.
    m_lSession.push_back(STSession{type, QDateTime::currentMSecsSinceEpoch(), text});
    // With the default 5, the fifth cached record triggers the send, and the cache is cleared even
    // when sendSession returns false, so refused records are lost.
    if (static_cast<int>(m_lSession.size()) >= m_iCacheSession) {
        sendSession();
        m_lSession.clear();
    }
}

bool SessionMgr::sendSession()
{
    // An empty cache sends nothing and reports false, the same result as a refused send.
    if (m_lSession.empty())
        return false;
    MsgPacket msg;
    msg.initSendMsg(kOpcode);
    // Layout: int16 record count, then per record the int32 wire time, the int8 kind and the JSON
    // string.
    msg.writeInt16(static_cast<std::int16_t>(m_lSession.size()));
    for (const STSession &s : m_lSession) {
        msg.writeInt32(wireTime(s.iTime));
        msg.writeInt8(static_cast<std::int8_t>(s.eType));
        msg.writeString(s.strText);
    }
    return SocketHelper::sendMsgPacket(msg);
}

std::int32_t SessionMgr::wireTime(std::int64_t ms)
{
    // Keeps the low 32 bits and reads them as signed: 4294967301 ms (2^32 + 5) becomes 5, and
    // 2147483648 ms becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}
