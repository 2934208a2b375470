// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated link: datagrams in flight with a delay, a jitter that lets some overtake others,
// losses and duplicates, decided by a seeded generator so a run can be repeated. The headless
// backend's network is made of one; the headless runner can lay one over a real socket.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/net/network.h"

namespace platform::net {

struct LinkConditions {
  uint32_t delayMs = 0;
  uint32_t jitterMs = 0;  // each copy's delay is delayMs plus or minus up to this, never below 0
  int32_t lossPercent = 0;
  int32_t duplicatePercent = 0;  // of the datagrams not lost, how many arrive twice
  uint64_t seed = 1;
  // A link this many bits a second wide (0: as wide as need be): each datagram, its UDP and IP
  // headers counted, waits for the ones before it to go out; what would wait longer than
  // kMostQueuedMs is lost, as a router's full queue loses it.
  uint32_t rateBitsPerSecond = 0;
  // Everything sent from outageFromMs on the clock for outageForMs is lost.
  uint32_t outageFromMs = 0;
  uint32_t outageForMs = 0;
};

inline constexpr uint32_t kMostQueuedMs = 500;
inline constexpr size_t kDatagramHeaderBytes = 28;

struct Datagram {
  Address from;
  Address to;
  std::vector<uint8_t> bytes;
  uint32_t due = 0;    // the millisecond clock when it arrives
  uint64_t order = 0;  // among datagrams due at once, the one put first leaves first
};

class DelayLine {
 public:
  // Sets the conditions and starts their generator again from its seed.
  void SetConditions(const LinkConditions& conditions);
  const LinkConditions& Conditions() const { return conditions_; }

  // Sends a datagram over the link: lost, or in flight once or twice, each copy delayed.
  void Send(const Address& from, const Address& to, const uint8_t* data, size_t size, uint32_t now);
  // Puts one copy in flight, due `delayMs` after now, leaving losses and duplicates to the
  // caller.
  void Put(const Address& from, const Address& to, const uint8_t* data, size_t size, uint32_t now,
           uint32_t delayMs);
  // A delay drawn from the conditions: delayMs plus or minus up to jitterMs.
  uint32_t DrawDelay();

  // Takes the datagram that is due first, if any is due by now.
  bool TakeDue(uint32_t now, Datagram* datagram);
  size_t InFlight() const { return flight_.size(); }
  uint64_t Lost() const { return lost_; }
  uint64_t Duplicated() const { return duplicated_; }

 private:
  uint32_t Draw(uint32_t below);
  // False when the datagram is lost in the queue; else how long it waits to go out.
  bool Queue(size_t size, uint32_t now, uint32_t* waitMs);

  LinkConditions conditions_;
  uint32_t busyUntil_ = 0;  // when the link has sent what is queued
  uint64_t state_ = 1;
  std::vector<Datagram> flight_;
  uint64_t nextOrder_ = 0;
  uint64_t lost_ = 0;
  uint64_t duplicated_ = 0;
};

// A socket whose sends go over a simulated link before they reach the socket underneath. What
// is due goes out whenever the socket is used, so a game that polls every frame sees the delay
// it asked for to within a frame.
class SimulatedLinkSocket final : public DatagramSocket {
 public:
  SimulatedLinkSocket(std::unique_ptr<DatagramSocket> inner, const LinkConditions& conditions,
                      std::function<uint32_t()> clock);

  bool SendTo(const Address& to, const uint8_t* data, size_t size) override;
  bool ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity, size_t* size) override;
  uint32_t LastWaitedMs() const override { return inner_->LastWaitedMs(); }
  Address LocalAddress() const override { return inner_->LocalAddress(); }

  const DelayLine& Line() const { return line_; }

 private:
  void Flush();

  std::unique_ptr<DatagramSocket> inner_;
  std::function<uint32_t()> clock_;
  DelayLine line_;
};

}  // namespace platform::net
