// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/PortMapping.h"

#include <utility>

namespace pv::net {

std::string TellOtherPlayer(const platform::net::Address& address, const std::string& code) {
  return "tell the other player: " + platform::net::FormatAddress(address) +
         (code.empty() ? "" : " code " + code);
}

PortMapping::PortMapping(platform::net::Network& network, uint16_t port)
    : network_(network), port_(port) {
  // Started in the constructor body, once every member exists, since the thread uses the mutex,
  // the flag and the mapping at once.
  asking_ = std::thread([this] {
    // Asked without the lock held, so GetState and Line can answer while the router takes its
    // time.
    platform::net::RouterMapping mapping = network_.MapPort(port_, kLeaseSeconds);
    const std::lock_guard<std::mutex> lock(mutex_);
    mapping_ = std::move(mapping);
    // Set under the same lock as the mapping, so a reader that finds it true also finds the whole
    // answer.
    answered_ = true;
  });
}

PortMapping::~PortMapping() {
  // Waits for the router's answer, however long that takes. Afterwards no other thread touches the
  // mapping, so it is read here without the lock. A std::thread destroyed while still joinable
  // would end the program.
  asking_.join();
  network_.UnmapPort(mapping_);
}

PortMapping::State PortMapping::GetState() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!answered_) {
    return State::Asking;
  }
  return mapping_.forwarded ? State::Forwarded : State::NotForwarded;
}

std::string PortMapping::Line(const std::string& code) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!answered_) {
    return "asking the router to forward port " + std::to_string(port_);
  }
  return LineFor(mapping_, port_, code);
}

std::string PortMapping::LineFor(const platform::net::RouterMapping& mapping, uint16_t port,
                                 const std::string& code) {
  if (mapping.forwarded) {
    return TellOtherPlayer(mapping.external, code);
  }
  const std::string to = mapping.localIp.empty() ? "this machine" : mapping.localIp;
  const std::string portText = std::to_string(port);
  // Reached only when nothing was forwarded: with two routers in a row the port has to be opened
  // on both, so the advice names two steps.
  if (mapping.behindAnotherRouter) {
    return "the router answered, but another router stands in front of it (" + mapping.why +
           "): play over IPv6, or forward UDP port " + portText +
           " on the outer router to this router, and on this router to " + to;
  }
  return "the router did not forward UDP port " + portText + " (" + mapping.why +
         "): forward it by hand to " + to;
}

}  // namespace pv::net
