#pragma once
// Asking the home router to forward a UDP port to this machine: UPnP IGD first, then NAT-PMP.
// Each call can take seconds (the router is looked for, then asked over HTTP or UDP), so the
// game makes them off its frame path.
#include <cstdint>

#include "platform/net/network.h"

namespace platform::net {

// Forwards UDP `port` on the router to the same port here, for `leaseSeconds`.
RouterMapping MapPortOnRouter(uint16_t port, uint32_t leaseSeconds);
// Takes a mapping back; nothing when it was never made.
void UnmapPortOnRouter(const RouterMapping& mapping);

}  // namespace platform::net
