#pragma once
// The intervals of a gateway socket. The defaults are the gateways' contract; checks shorten
// them through setSocketTimings, which applies to sockets created afterwards.

#include <chrono>

namespace tessaly::native {

struct SocketTimings {
    std::chrono::milliseconds connectDelay{50};       // first attempt after start
    std::chrono::milliseconds retryDelay{3000};       // after a failed attempt
    std::chrono::milliseconds connectTimeout{5000};   // status 5, repeated until connected
    std::chrono::milliseconds heartbeatInterval{10000}; // link check; idle time before 00 02
    std::chrono::milliseconds linkTimeout{30000};     // silence that counts as a broken link
    std::chrono::milliseconds closeDelay{50};         // shutdown to close and status 4
};

void setSocketTimings(const SocketTimings& timings);
SocketTimings socketTimings();

} // namespace tessaly::native
