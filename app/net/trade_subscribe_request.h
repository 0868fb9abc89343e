#pragma once
// The long/short-percentage subscription on the trade socket (30020): the whole set of
// instrument keys whose long and short shares the trade server should push. Kept apart from
// the trade handler so the subscription pass can send it before that handler exists.

#include <QtCore/QStringList>

class TradeSubscribeRequest
{
public:
    static constexpr quint16 kOpcode = 30020;
    // int32 count, then the keys; false when the trade socket refused the send.
    static bool sendSubscriptionsPer(const QStringList &codes);
};
