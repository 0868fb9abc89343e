/*
 * Holds one process-wide set of timings behind a mutex; socketTimings returns a copy, so a later
 * set leaves values already read unchanged.
 */
#include "native/net/socket_timings.h"

#include <mutex>

namespace tessaly::native {
namespace {

std::mutex timingsMutex;
SocketTimings currentTimings;

} // namespace

void setSocketTimings(const SocketTimings& timings)
{
    std::lock_guard lock(timingsMutex);
    currentTimings = timings;
}

SocketTimings socketTimings()
{
    std::lock_guard lock(timingsMutex);
    return currentTimings;
}

} // namespace tessaly::native
