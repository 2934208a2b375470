// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A waiting host's request to its home router to forward the game's port, and the line that
// tells the player what to give the other. The router is asked on a thread of its own, since
// finding it and asking it can take seconds while the window must stay responsive; the
// mapping is taken back when this object goes, at the end of the game.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/network.h"

namespace pv::net {

class PortMapping {
 public:
  // Long enough for any match; taken back at the end anyway, the lease only matters when the
  // game could not take it back (the machine went off).
  static constexpr uint32_t kLeaseSeconds = 7200;

  enum class State { Asking, Forwarded, NotForwarded };

  // Starts asking `network`'s router to forward UDP `port` here.
  PortMapping(platform::net::Network& network, uint16_t port);
  ~PortMapping();
  PortMapping(const PortMapping&) = delete;
  PortMapping& operator=(const PortMapping&) = delete;

  State GetState() const;
  // The line for the player: "tell the other player: 198.51.100.7:7345 code K3F9QX" once
  // forwarded, with the invite code of the moment (a host changes it after a flood of wrong
  // ones), what to open by hand when not, and "asking the router to forward port 7345"
  // meanwhile.
  std::string Line(const std::string& code = "") const;

  // The line for a router's answer about `port`.
  static std::string LineFor(const platform::net::RouterMapping& mapping, uint16_t port,
                             const std::string& code = "");

 private:
  platform::net::Network& network_;
  const uint16_t port_;
  mutable std::mutex mutex_;
  bool answered_ = false;
  platform::net::RouterMapping mapping_;
  std::thread asking_;
};

// "tell the other player: 198.51.100.7:7345 code K3F9QX": the one place that says what to pass
// on (without a code, the address alone).
std::string TellOtherPlayer(const platform::net::Address& address, const std::string& code = "");

}  // namespace pv::net
