#pragma once
// Hooks for checks of the socket side; the application never calls them.

#include "native/net/socket_timings.h"

namespace tessaly::native {

// Stops every socket and forgets registrations, sinks and the forwarder.
void resetNetLibraryForTesting();

} // namespace tessaly::native
