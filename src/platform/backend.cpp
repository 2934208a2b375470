// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/net/posix_network.h"

namespace platform {
namespace {
std::unique_ptr<Backend> gBackend;
DisplayLostHandler gDisplayLost = nullptr;
}  // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
  gBackend = std::move(backend);
}

net::Network& Backend::Network() {
  return net::SystemNetwork();
}

bool HasBackend() {
  return gBackend != nullptr;
}

Backend& CurrentBackend() {
  if (!gBackend) {
    // A programming error, not a run-time condition: every entry point installs a backend.
    std::fputs("puffin-volley: no platform backend installed\n", stderr);
    std::abort();
  }
  return *gBackend;
}

void SetDisplayLostHandler(DisplayLostHandler handler) {
  gDisplayLost = handler;
}

void DisplayLost() {
  // Once only: the handler itself might meet the dead display again.
  const DisplayLostHandler handler = gDisplayLost;
  gDisplayLost = nullptr;
  if (handler != nullptr) {
    handler();
  }
  std::fflush(stderr);
  _exit(1);
}

}  // namespace platform
