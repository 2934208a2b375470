// SPDX-License-Identifier: GPL-3.0-or-later
// Packets from anyone. The parser reads only the bytes it is given, and whatever it keeps is
// a packet that encodes back to exactly those bytes. Then the same bytes, cut into datagrams,
// reach a host in the middle of a game, from its peer's address or a stranger's: each datagram
// is counted exactly once, and nothing confirmed before is ever changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "net/Session.h"
#include "platform/backends/headless/fake_network.h"

namespace {

using pv::net::Session;

void CheckParser(const uint8_t* bytes, size_t size) {
  // A copy of exactly the input's length, so any read past it is caught.
  const std::vector<uint8_t> image(bytes, bytes + size);
  pv::net::Packet packet;
  if (pv::net::ParsePacket(image.data(), image.size(), &packet) != pv::net::ParseResult::Ok) {
    return;
  }
  std::vector<uint8_t> again;
  if (!pv::net::EncodePacket(packet, &again) || again != image) {
    std::abort();
  }
}

uint32_t Handled(const pv::net::SessionCounts& c) {
  return c.accepted + c.foreign + c.oversized + c.malformed + c.outOfWindow + c.conflicting +
         c.refused + c.wrongToken;
}

void CheckSession(const uint8_t* bytes, size_t size) {
  platform::headless::FakeNetwork network;
  std::string error;
  pv::net::Identity self;
  self.terms = pv::net::GameTerms{33, 15};
  Session host(pv::net::Role::Host, network.Open(7345, &error), {}, self, 0);
  Session join(pv::net::Role::Join, network.Open(0, &error),
               platform::net::Address{platform::net::kLoopback, 7345}, self, 0);
  for (uint32_t t = 0; t < 4; ++t) {
    network.Advance(1);
    host.Poll(network.Now());
    join.Poll(network.Now());
    host.LocalInput(t, t, network.Now());
    join.LocalInput(t, 3 * t, network.Now());
  }
  network.Advance(1);
  host.Poll(network.Now());
  if (host.RemoteTicks() != 4) {
    std::abort();
  }
  const uint32_t before = Handled(host.Counts());
  const platform::net::Address peer = join.LocalAddress();
  const platform::net::Address stranger{platform::net::kLoopback, 40000};
  uint32_t injected = 0;
  uint32_t remoteTicks = host.RemoteTicks();
  // Each datagram: a byte of length (its top bit: sent by the stranger), then its bytes.
  size_t at = 0;
  while (at < size && !host.Ended()) {
    const uint8_t head = bytes[at++];
    // 127 stands for a datagram too long to be any packet.
    const size_t wanted = (head & 0x7F) == 0x7F ? pv::net::kMaxPacketBytes + 32 : (head & 0x7F);
    const size_t length = std::min(wanted, size - at);
    network.Inject((head & 0x80) ? stranger : peer, host.LocalAddress(), bytes + at, length);
    at += length;
    ++injected;
    network.Advance(1);
    host.Poll(network.Now());
    if (host.RemoteTicks() < remoteTicks) {
      std::abort();
    }
    remoteTicks = host.RemoteTicks();
    for (uint32_t t = 0; t < 4; ++t) {
      if (host.RemoteInputAt(t) != 3 * t) {
        std::abort();
      }
    }
  }
  // Nothing of the host's own is sent, so its socket only holds what was injected; a session
  // that ended stops counting.
  if (!host.Ended() && Handled(host.Counts()) != before + injected) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  CheckParser(bytes, size);
  CheckSession(bytes, size);
  return 0;
}
