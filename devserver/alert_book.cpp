/*
 * Holds each user's price alerts in a list keyed by user id. handle reads a sub-command and routes
 * to list, operate or remove; each reply is built under kOpcode and starts with its sub-command.
 * fire is called separately with market time and an online test. It returns one push per alert
 * that has crossed its threshold and sets that alert's state to 1, so fire passes over it on later
 * calls until operate sets it again. writeAlert and readAlert share one field order: state, user,
 * id, code, kind, price, rise.
 */
#include "devserver/alert_book.h"

#include "devserver/market.h"
#include "devserver/wire_codec.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace devserver {
namespace {

constexpr uint16_t kList = 21;
constexpr uint16_t kOperate = 22;
constexpr uint16_t kDelete = 23;
constexpr uint16_t kFired = 25;

// The field order here must match readAlert, because a refused request is echoed back through this
// writer.
void writeAlert(PacketWriter &w, uint32_t userId, const Alert &a)
{
    w.u8(a.state).u32(userId).u32(a.id).str(a.code).u32(a.kind).i64(a.price).i8(a.rise ? 1 : 0);
}

Alert readAlert(PacketReader &r, uint32_t *userId)
{
    Alert a;
    a.state = r.u8();
    *userId = r.u32();
    a.id = r.u32();
    a.code = r.str();
    a.kind = r.u32();
    a.price = r.i64();
    a.rise = r.i8() != 0;
    return a;
}

} // namespace

// An unknown sub-command is logged and gets an empty reply.
QByteArray AlertBook::handle(uint32_t userId, PacketReader &r, const Market &market)
{
    const uint16_t sub = r.u16();
    switch (sub) {
    case kList:
        return list(userId);
    case kOperate:
        return operate(userId, r, market);
    case kDelete:
        return remove(userId, r);
    default:
        qWarning("alerts: sub-command %u not served", sub);
        return {};
    }
}

QByteArray AlertBook::list(uint32_t userId) const
{
    // value() returns an empty vector for a user with no entry, so listing never creates one.
    const std::vector<Alert> alerts = m_byUser.value(userId);
    PacketWriter w(kOpcode);
    w.u16(kList).u16(static_cast<uint16_t>(alerts.size()));
    for (const Alert &a : alerts)
        writeAlert(w, userId, a);
    return w.bytes();
}

QByteArray AlertBook::operate(uint32_t userId, PacketReader &r, const Market &market)
{
    uint32_t claimedUser = 0;
    // The alert is parsed before any check so that a refusal can echo it whole, with the user id
    // the request claimed.
    Alert a = readAlert(r, &claimedUser);
    if (!r.ok()) {
        qWarning("alerts: add request cut short, dropped");
        return {};
    }
    // operator[] creates an empty list for a new user; a refusal below removes it again, so a
    // refused first add leaves no entry.
    std::vector<Alert> &alerts = m_byUser[userId];
    auto same = std::find_if(alerts.begin(), alerts.end(), [&](const Alert &x) { return x.id == a.id; });
    const char *refusal = nullptr;
    if (userId == 0 || claimedUser != userId)
        refusal = "not the logged-in user's";
    else if (a.id == 0)
        refusal = "no alert id";
    else if (!market.find(a.code.toStdString()))
        refusal = "unknown instrument";
    else if (a.price <= 0)
        refusal = "threshold not above zero";
    else if (same == alerts.end() && static_cast<int>(alerts.size()) >= kMaxAlerts)
        refusal = "too many alerts";

    PacketWriter w(kOpcode);
    w.u16(kOperate);
    if (refusal) {
        qInfo("alerts: add of alert %u refused: %s", a.id, refusal);
        w.u16(kRefused);
        writeAlert(w, claimedUser, a);
        if (alerts.empty())
            m_byUser.remove(userId);
        return w.bytes();
    }
    // The request's state field is overwritten, so an alert that already fired is watched again
    // after being set or moved.
    a.state = 0; // a set or moved alert watches again
    if (same != alerts.end())
        *same = a;
    else
        alerts.push_back(a);
    w.u16(kAccepted);
    writeAlert(w, userId, a);
    return w.bytes();
}

QByteArray AlertBook::remove(uint32_t userId, PacketReader &r)
{
    const uint32_t claimedUser = r.u32();
    const int count = r.u16();
    // Each id takes 4 bytes, so the count may not exceed the remaining bytes divided by 4. For
    // example, 10 bytes left allow at most 2 ids.
    if (!r.ok() || count > r.remaining() / 4) {
        qWarning("alerts: delete request with a count past its message, dropped");
        return {};
    }
    std::vector<uint32_t> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(r.u32());
    // All ids are read before the user check; a request for another user is dropped without a
    // reply.
    if (userId == 0 || claimedUser != userId) {
        qWarning("alerts: delete request for another user, dropped");
        return {};
    }
    std::vector<Alert> &alerts = m_byUser[userId];
    std::vector<uint32_t> removed;
    // Each id is reported only if something was erased. Duplicates in a request, such as {7, 7},
    // report 7 once, because the second pass finds nothing.
    for (uint32_t id : ids) {
        const auto gone = std::erase_if(alerts, [id](const Alert &a) { return a.id == id; });
        if (gone > 0)
            removed.push_back(id);
    }
    PacketWriter w(kOpcode);
    w.u16(kDelete).u16(static_cast<uint16_t>(removed.size()));
    for (uint32_t id : removed)
        w.u32(id);
    return w.bytes();
}

std::vector<std::pair<uint32_t, QByteArray>>
AlertBook::fire(const Market &market, int64_t nowMs, const std::function<bool(uint32_t)> &online)
{
    std::vector<std::pair<uint32_t, QByteArray>> pushes;
    for (auto it = m_byUser.begin(); it != m_byUser.end(); ++it) {
        const uint32_t userId = it.key();
        if (!online(userId))
            continue;
        for (Alert &a : it.value()) {
            // Only kind 0 alerts still in state 0 are tested; others stay untouched.
            if (a.state != 0 || a.kind != 0)
                continue;
            const Instrument *inst = market.find(a.code.toStdString());
            if (!inst)
                continue;
            const int64_t price = market.priceAt(*inst, nowMs);
            // A rising alert fires once the price is at or above the threshold, and a falling one
            // at or below it. For example, a rising threshold of 500 fires at 500.
            if (a.rise ? price < a.price : price > a.price)
                continue;
            a.state = 1;
            const QuoteSnapshot q = market.snapshot(*inst, nowMs);
            PacketWriter w(kOpcode);
            w.u16(kFired);
            writeAlert(w, userId, a);
            // After the alert, the push carries the snapshot's last, bid, ask, volume, high, open,
            // low and previous close, then a zero u64.
            w.i64(q.last).i64(q.bid).i64(q.ask).i64(q.volume).i64(q.high).i64(q.open).i64(q.low);
            w.i64(q.prevClose).u64(0);
            pushes.emplace_back(userId, w.bytes());
        }
    }
    return pushes;
}

} // namespace devserver
