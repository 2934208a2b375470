#pragma once
// The real network: UDP through POSIX sockets that never block, one socket taking both IPv4
// and IPv6 where the machine has IPv6. Not a backend of its own:
// both backends can hand it out, since sockets need no window system.
#include "platform/net/network.h"

namespace platform::net {

// The one system network of the process.
Network& SystemNetwork();

}  // namespace platform::net
