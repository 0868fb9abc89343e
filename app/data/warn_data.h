#pragma once
// Price alerts: STWarn is one alert as the quote gateway stores it (with its wire form inside
// message 10017), WarnData the window's mirror of the logged-in user's alerts. The gateway owns
// the alerts; this store only follows its replies and pushes, and announces changes and
// triggers on the notification bus. A per-window singleton, UI thread only.

#include "app/data/quote_types.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

class MsgPacket;

struct STWarn
{
    // The bound a threshold holds while the other side is the set one.
    static constexpr std::int64_t kUnsetUp = 999999999999999;
    static constexpr std::int64_t kUnsetDown = -999999999999999;
    // state u8, user id u32, alert id u32, code (u16 count + bytes), kind u32, price i64, flag i8.
    static constexpr qsizetype kMinWireSize = 1 + 4 + 4 + 2 + 4 + 8 + 1;

    int iState = 0; // 0 active, 1 triggered
    int iWarnID = 0;
    int iType = 0; // 0 is the price alert this terminal makes and reacts to
    std::int64_t iUpPrice = 0;
    std::int64_t iDownPrice = 0;
    double fUpPrice = 0.0;
    double fDownPrice = 0.0;
    QString strCodeMarket;
    std::optional<AdvancedQuote> tQuote;

    bool isRiseAlert() const { return iUpPrice != kUnsetUp; }

    // Writes the record with the logged-in user's id (0 when there is none).
    void write(MsgPacket &msg) const;
    // Reads one record; the user id is skipped. Throws ByteReadError when the code's bytes are
    // missing.
    void read(MsgPacket &msg);
};
Q_DECLARE_METATYPE(STWarn)

class WarnData
{
public:
    static constexpr int kMaxWarns = 100;

    static WarnData &GetInstance();
    // A fresh, empty store (and a new observer of the symbol list), for tests.
    static void resetForTest();

    WarnData();
    ~WarnData();
    WarnData(const WarnData &) = delete;
    WarnData &operator=(const WarnData &) = delete;

    // Waits while the catalogue is not loaded; drops an instrument it does not know; replaces
    // the alert of the same instrument and id in place, else appends. Posts nothing.
    void addWarnData(const STWarn &warn);
    // Removes every alert with the id; posts "warnChange" in every case.
    void removeWarnByID(int id);
    // Empties the alerts; the waiting list stays.
    void clear();
    std::optional<STWarn> getWarnByID(int id) const;
    // The active alerts of an instrument, in store order.
    std::vector<STWarn> getWarnListByCode(const QString &codeMarket) const;
    // Moves an alert locally (the caller sends it with sub-command 22): above curPrice a rise
    // alert, otherwise (also for a value that is not a number) a fall alert.
    std::optional<STWarn> changePriceByWarnID(int id, double curPrice, double newPrice);
    // Marks the first alert of the id triggered with the quote; for a known instrument posts
    // "warnChange", then "triggerWarn" with the alert.
    void triggerWarning(int id, const AdvancedQuote &quote);

    // The record the alert tools send for a new alert at `price`, or none when no user is
    // logged in or the store is full: next id, state and kind 0, the rise threshold above the
    // current price, else the fall threshold.
    std::optional<STWarn> makeNewWarn(const QString &codeMarket, double price, double curPrice) const;

    std::vector<STWarn> vtWarn;
    std::vector<STWarn> vtWaitWarn;

private:
    void onSymbolListLoaded();

    std::int64_t m_observer = 0;
};
