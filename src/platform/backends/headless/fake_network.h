// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless backend's network: sockets in memory on 127.0.0.1, joined by one simulated link
// whose delays, jitter, losses and duplicates the test sets, or decides datagram by datagram.
// Time is the clock it is given (the backend's virtual clock), so a run repeats exactly.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/link.h"
#include "platform/net/network.h"

namespace platform::headless {

class FakeNetwork final : public net::Network {
 public:
  // What becomes of one datagram: how many copies arrive (0: it is lost) and how much later
  // than the link's delay.
  struct Fate {
    int32_t copies = 1;
    uint32_t extraDelayMs = 0;
  };
  // Decides a datagram's fate in place of the conditions' losses and duplicates; `index`
  // counts the datagrams sent on the network before it.
  using Rule = std::function<Fate(const net::Datagram& datagram, uint64_t index)>;

  // `clock` is where time comes from; without one the network keeps its own, moved by Advance.
  explicit FakeNetwork(std::function<uint32_t()> clock = nullptr);
  ~FakeNetwork() override;
  FakeNetwork(const FakeNetwork&) = delete;
  FakeNetwork& operator=(const FakeNetwork&) = delete;

  void SetConditions(const net::LinkConditions& conditions);
  void SetRule(Rule rule);
  void Advance(uint32_t ms);  // the network's own clock only
  uint32_t Now() const;

  // A datagram from any address at all (a stranger, a forger), there at once and untouched by
  // the link.
  void Inject(const net::Address& from, const net::Address& to, const uint8_t* data, size_t size);

  uint64_t Sent() const;       // datagrams the sockets sent
  uint64_t Delivered() const;  // copies that reached a socket
  uint64_t Lost() const;       // lost on the link, or sent where no socket listens
  size_t InFlight() const;

  // The machine's global IPv6 addresses, none unless a test gives some.
  void SetGlobalIpv6(std::vector<net::Address> addresses);
  std::vector<net::Address> GlobalIpv6() override;

  std::unique_ptr<net::DatagramSocket> Open(uint16_t port, std::string* error) override;
  // Any free port; what it sends to 255.255.255.255 reaches every socket on that port.
  std::unique_ptr<net::DatagramSocket> OpenBroadcast(std::string* error) override;
  // "localhost" and numeric addresses; every other name is unknown.
  bool LookUp(const std::string& host, net::Address* address, std::string* error) override;

  // The home router: MapPort gives `answer` (by default, that there is none); a router that
  // forwards keeps the mapping until UnmapPort. Called from the thread that asks the router.
  void SetRouter(const net::RouterMapping& answer);
  // While held, MapPort waits, as a router that is slow to answer keeps its asker waiting.
  void HoldRouter(bool held);
  bool RouterForwards() const;
  net::RouterMapping MapPort(uint16_t port, uint32_t leaseSeconds) override;
  void UnmapPort(const net::RouterMapping& mapping) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
  mutable std::mutex routerMutex_;
  std::condition_variable routerReleased_;
  bool routerHeld_ = false;
  bool hasRouter_ = false;
  net::RouterMapping router_;
  bool routerForwards_ = false;
};

}  // namespace platform::headless
