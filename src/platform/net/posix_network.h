#pragma once
// The real network: IPv4 UDP through POSIX sockets that never block. Not a backend of its own:
// both backends can hand it out, since sockets need no window system.
#include "platform/net/network.h"

namespace platform::net {

// The one system network of the process.
Network& SystemNetwork();

}  // namespace platform::net
