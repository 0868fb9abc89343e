#pragma once
// Usage statistics of the window: one recording call per kind of user action, each a small
// JSON text stamped with the time and the kind. The records are cached and sent in groups of
// five as one message 12001 on the quote socket; nothing waits for an answer, and a group the
// socket refuses is dropped. A per-window singleton, UI thread only.
//
// The wire keeps each record's time as the low 32 bits of its milliseconds since 1970: that
// is the gateway's format, and it cannot be read back as a date by anyone.

#include <QtCore/QString>

#include <cstdint>
#include <vector>

enum SessionType : std::int8_t {
    eSessionType_null = 0,
    // 1, 2, 3, 19 and 21 are kinds this terminal never records; they stay reserved.
    eSessionType_readNewsZhu = 4,
    eSessionType_readImage = 5,
    eSessionType_market = 6,
    eSessionType_addStockFav = 7,
    eSessionType_addWarn = 8,
    eSessionType_addIndicator = 9,
    eSessionType_addDrawTool = 10,
    eSessionType_delDrawTool = 11,
    eSessionType_newOrder = 12,
    eSessionType_changeOrder = 13,
    eSessionType_closeOrder = 14,
    eSessionType_calendar = 15,
    eSessionType_calendarFilter = 16,
    eSessionType_calendarRemind = 17,
    eSessionType_calendarEffType = 18,
    eSessionType_search = 20,
    eSessionType_clickAD = 22,
};

struct STSession
{
    SessionType eType = eSessionType_null;
    std::int64_t iTime = 0; // milliseconds since 1970
    QString strText;        // compact JSON, characters beyond ASCII written as \uXXXX
};

class SessionMgr
{
public:
    static constexpr std::uint16_t kOpcode = 12001;

    static SessionMgr &GetInstance();

    void readNewsZhu(const QString &news, const QString &zhu);
    void readNewsImg(const QString &news, const QString &img);
    void openMarket(const QString &code, int timeType);
    void addStockFav(const QString &code, bool add);
    void addWarn(const QString &code, double maxPrice, double minPrice);
    void addIndicator(const QString &code, const QString &name);
    void addDrawTools(const QString &code, int type);
    void delDrawTools(const QString &code, int type);
    void newOrder(const QString &code, const QString &order, int handNum, const QString &typeTag);
    void changeOrder(const QString &code, const QString &order, int tradeDirection,
                     const QString &typeTag);
    void closeOrder(const QString &code, const QString &order, const QString &typeTag);
    void readCalendar(const QString &calendar);
    void setCalendarFliter(int state, const QString &countryOrRegion);
    // A missing type is -1.
    void setCalendarEffType(int aType, int type1, int type2);
    void search(const QString &key);
    void clickAD(const QString &adUrl);

    // Caches the record; the fifth sends the cache and empties it, sent or not.
    void addSession(SessionType type, const QString &text);
    // Sends the cached records as one message; nothing when there are none.
    bool sendSession();

    // The record time as the wire carries it: the low 32 bits, read as a signed number.
    static std::int32_t wireTime(std::int64_t ms);

    bool m_bSendSession = true;
    int m_iCacheSession = 5;
    std::vector<STSession> m_lSession;

private:
    SessionMgr() = default;
};
