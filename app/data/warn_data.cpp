/*
 * Keeps the logged-in user's price alerts in vtWarn, turns single alert records into and out of
 * message packets, and posts changes on the notification bus. Alerts that arrive before the
 * instrument catalogue is loaded wait in vtWaitWarn. The constructor subscribes to
 * "finishSymbolList", and that post replays the waiting alerts through addWarnData, which then
 * drops instruments StockData does not know. Each threshold is held twice: as a double and as an
 * integer scaled by 1e6 for the wire, with the unused side set to its kUnset bound. The singleton
 * is built lazily in a slot that resetForTest empties, which also runs the destructor and removes
 * the observer.
 */
#include "app/data/warn_data.h"

#include "app/core/notify_center.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"
#include "app/net/msg_packet.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<WarnData> &instanceSlot()
{
    // A function-local unique_ptr rather than a static object, so the store can be destroyed by
    // resetForTest and rebuilt by the next GetInstance.
    static std::unique_ptr<WarnData> instance;
    return instance;
}

void post(const QString &name, const QVariant &data = QVariant())
{
    NotifyCenter::GetInstance().postNotification(name, data);
}

// Price x 1e6 to the nearest unit: a plain cast turns 3700.01 into 3700.009999. Nothing for a
// value that is not a number or does not fit the wire's integer.
std::optional<std::int64_t> toWirePrice(double price)
{
    // The bound keeps llround in range: 9e12 x 1e6 = 9e18, below the int64 maximum of about
    // 9.22e18. For example, 3700.01 becomes 3700010000.
    if (!std::isfinite(price) || std::fabs(price) >= 9.0e12)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(price * 1e6));
}

bool knownInstrument(const QString &codeMarket)
{
    return StockData::GetInstance().getStock(codeMarket) != nullptr;
}

} // namespace

void STWarn::write(MsgPacket &msg) const
{
    // The field order here must match read. Only one price goes out: the rise threshold with flag
    // 1 when iUpPrice is not kUnsetUp, otherwise the fall threshold with flag 0.
    const std::optional<std::int64_t> &userId = UserData::GetInstance().userID;
    const bool rise = isRiseAlert();
    msg.writeUint8(static_cast<std::uint8_t>(iState));
    msg.writeUint32(static_cast<std::uint32_t>(userId.value_or(0)));
    msg.writeUint32(static_cast<std::uint32_t>(iWarnID));
    msg.writeString(strCodeMarket);
    msg.writeUint32(static_cast<std::uint32_t>(iType));
    msg.writeInt64(rise ? iUpPrice : iDownPrice);
    msg.writeInt8(rise ? 1 : 0);
}

void STWarn::read(MsgPacket &msg)
{
    iState = msg.readUint8();
    msg.readUint32(); // the user id: the store holds one user's alerts only
    iWarnID = static_cast<int>(msg.readUint32());
    strCodeMarket = msg.readString();
    iType = static_cast<int>(msg.readUint32());
    const std::int64_t price = msg.readInt64();
    // A non-zero flag means a rise alert. The other side is reset to its unset bound, and its
    // double is left as it was. For example, 3700010000 gives fUpPrice 3700.01.
    if (msg.readInt8() != 0) {
        iUpPrice = price;
        iDownPrice = kUnsetDown;
        fUpPrice = static_cast<double>(price) * 1e-6;
    } else {
        iDownPrice = price;
        iUpPrice = kUnsetUp;
        fDownPrice = static_cast<double>(price) * 1e-6;
    }
}

WarnData &WarnData::GetInstance()
{
    auto &slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<WarnData>();
    return *slot;
}

void WarnData::resetForTest()
{
    instanceSlot().reset();
}

WarnData::WarnData()
{
    // The lambda captures this, and the destructor removes the observer, so the callback cannot
    // reach a destroyed store.
    m_observer = NotifyCenter::GetInstance().addObserver(QStringLiteral("finishSymbolList"),
                                                         [this](const QVariant &) { onSymbolListLoaded(); });
}

WarnData::~WarnData()
{
    NotifyCenter::GetInstance().removeCallback(m_observer);
}

void WarnData::onSymbolListLoaded()
{
    // The list reply that filled the waiting list has already posted "warnChange".
    std::vector<STWarn> waiting;
    // Swapping empties vtWaitWarn before the replay. If the catalogue is still not loaded,
    // addWarnData pushes back into the fresh list rather than into the vector being iterated.
    waiting.swap(vtWaitWarn);
    for (const STWarn &warn : waiting)
        addWarnData(warn);
}

void WarnData::addWarnData(const STWarn &warn)
{
    if (!StockData::GetInstance().isLoaded()) {
        vtWaitWarn.push_back(warn);
        return;
    }
    if (!knownInstrument(warn.strCodeMarket))
        return;
    // A match needs both the id and the instrument. The same id on another instrument is appended
    // as a separate alert, which is why removeWarnByID erases every alert with that id.
    auto same = std::find_if(vtWarn.begin(), vtWarn.end(), [&](const STWarn &w) {
        return w.iWarnID == warn.iWarnID && w.strCodeMarket == warn.strCodeMarket;
    });
    if (same != vtWarn.end())
        *same = warn;
    else
        vtWarn.push_back(warn);
}

void WarnData::removeWarnByID(int id)
{
    std::erase_if(vtWarn, [id](const STWarn &w) { return w.iWarnID == id; });
    post(QStringLiteral("warnChange"));
}

void WarnData::clear()
{
    // Posts nothing.
    vtWarn.clear();
}

std::optional<STWarn> WarnData::getWarnByID(int id) const
{
    for (const STWarn &w : vtWarn)
        if (w.iWarnID == id)
            return w;
    return std::nullopt;
}

std::vector<STWarn> WarnData::getWarnListByCode(const QString &codeMarket) const
{
    std::vector<STWarn> out;
    // Triggered alerts (iState 1) are left out.
    for (const STWarn &w : vtWarn)
        if (w.iState == 0 && w.strCodeMarket == codeMarket)
            out.push_back(w);
    return out;
}

std::optional<STWarn> WarnData::changePriceByWarnID(int id, double curPrice, double newPrice)
{
    const std::optional<std::int64_t> wire = toWirePrice(newPrice);
    if (!wire)
        return std::nullopt;
    // Only the first alert with the id is changed and returned. For example, curPrice 10 and
    // newPrice 12 give iUpPrice 12000000 and iDownPrice kUnsetDown, while fDownPrice keeps its old
    // value.
    for (STWarn &w : vtWarn) {
        if (w.iWarnID != id)
            continue;
        // A comparison with a value that is not a number is false: a fall alert.
        if (newPrice > curPrice) {
            w.fUpPrice = newPrice;
            w.iUpPrice = *wire;
            w.iDownPrice = STWarn::kUnsetDown;
        } else {
            w.fDownPrice = newPrice;
            w.iDownPrice = *wire;
            w.iUpPrice = STWarn::kUnsetUp;
        }
        return w;
    }
    return std::nullopt;
}

void WarnData::triggerWarning(int id, const AdvancedQuote &quote)
{
    auto it = std::find_if(vtWarn.begin(), vtWarn.end(), [id](const STWarn &w) { return w.iWarnID == id; });
    if (it == vtWarn.end())
        return;
    // The state and quote are stored even for an unknown instrument; only the posts are skipped
    // for it.
    it->iState = 1;
    it->tQuote = quote;
    if (!knownInstrument(it->strCodeMarket))
        return;
    const STWarn fired = *it; // an observer may change the store
    post(QStringLiteral("warnChange"));
    post(QStringLiteral("triggerWarn"), QVariant::fromValue(fired));
}

std::optional<STWarn> WarnData::makeNewWarn(const QString &codeMarket, double price,
                                            double curPrice) const
{
    const UserData &user = UserData::GetInstance();
    if (user.isVisitor || user.userID.value_or(0) <= 0)
        return std::nullopt;
    // The limit counts vtWarn only, not the waiting list.
    if (static_cast<int>(vtWarn.size()) >= kMaxWarns)
        return std::nullopt;
    const std::optional<std::int64_t> wire = toWirePrice(price);
    if (!wire)
        return std::nullopt;
    STWarn warn;
    // The new id is one above the largest held: ids 3 and 7 give 8, and an empty store gives 1.
    int maxId = 0;
    for (const STWarn &w : vtWarn)
        maxId = std::max(maxId, w.iWarnID);
    warn.iWarnID = maxId + 1;
    warn.strCodeMarket = codeMarket;
    // A price equal to the current one makes a fall alert. iState and iType keep their default of
    // 0.
    if (price > curPrice) {
        warn.iUpPrice = *wire;
        warn.fUpPrice = price;
        warn.iDownPrice = STWarn::kUnsetDown;
    } else {
        warn.iDownPrice = *wire;
        warn.fDownPrice = price;
        warn.iUpPrice = STWarn::kUnsetUp;
    }
    return warn;
}
