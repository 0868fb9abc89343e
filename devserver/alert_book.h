#pragma once
// The quote gateway's price alerts (message 10017): every user's alerts in memory, the
// answers to the list, add-or-replace and delete requests, and the trigger pushes made when
// the market's price reaches an alert's threshold. A fired alert stays, marked triggered,
// until its user deletes it or replaces it. Owned by UserServices; event-loop thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace devserver {

class Market;
class PacketReader;

struct Alert
{
    uint8_t state = 0; // 0 active, 1 triggered
    uint32_t id = 0;
    QByteArray code;
    uint32_t kind = 0; // 0: a price alert, the only kind that fires
    int64_t price = 0; // x 1e6
    bool rise = true;
};

class AlertBook
{
public:
    static constexpr uint16_t kOpcode = 10017;
    static constexpr int kMaxAlerts = 100;
    static constexpr uint16_t kAccepted = 1;
    static constexpr uint16_t kRefused = 0;

    // The answer to one 10017 request of a user (the sub-command already read), or an empty
    // array when there is nothing to answer (a malformed or unknown request, logged).
    QByteArray handle(uint32_t userId, PacketReader &r, const Market &market);

    // Marks triggered every active price alert, of the users `online` accepts, whose price has
    // reached its threshold; returns the push of each, by user.
    std::vector<std::pair<uint32_t, QByteArray>>
    fire(const Market &market, int64_t nowMs, const std::function<bool(uint32_t)> &online);

    std::vector<Alert> alertsOf(uint32_t userId) const { return m_byUser.value(userId); }

private:
    QByteArray list(uint32_t userId) const;
    QByteArray operate(uint32_t userId, PacketReader &r, const Market &market);
    QByteArray remove(uint32_t userId, PacketReader &r);

    QHash<uint32_t, std::vector<Alert>> m_byUser;
};

} // namespace devserver
