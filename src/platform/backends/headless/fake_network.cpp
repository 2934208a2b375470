// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/headless/fake_network.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>

#include "platform/window/messages.h"

namespace platform::headless {

// Shared by the network and its sockets, so a socket that outlives the network stays safe.
struct FakeNetwork::State {
  // Empty when the network keeps its own time. The network's destructor empties it too, which
  // turns Now() over to ownClock.
  std::function<uint32_t()> clock;
  uint32_t ownClock = 0;
  net::DelayLine line;
  Rule rule;
  // A key is present for as long as a socket is bound to that port, even with nothing queued: Open
  // adds it and the socket's destructor erases it. Deliver and Open both take a missing key to
  // mean that nobody listens there.
  std::map<uint16_t, std::deque<net::Datagram>> inboxes;  // by bound port
  std::map<uint16_t, HANDLE> watched;  // by bound port: set by the next datagram to arrive
  uint16_t nextEphemeral = 49152;
  uint64_t sent = 0;
  uint64_t delivered = 0;
  uint64_t nowhere = 0;
  uint64_t ruledOut = 0;
  std::vector<net::Address> globalIpv6;

  uint32_t Now() const { return clock ? clock() : ownClock; }

  // Loopback, this machine, and the broadcast that reaches every socket of the one machine.
  static bool IsLocal(const net::Address& to) {
    static constexpr std::array<uint8_t, 16> kIpv6Loopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 1};
    if (to.v6) {
      return to.ipv6 == kIpv6Loopback;
    }
    return (to.ipv4 >> 24) == 127 || to.ipv4 == 0 || to.ipv4 == 0xFFFFFFFFu;
  }

  // Picks the inbox by destination port alone; the address only decides whether the datagram is
  // for this machine at all. Either test failing adds to nowhere, which Lost() includes.
  void Deliver(net::Datagram datagram) {
    const auto inbox = inboxes.find(datagram.to.port);
    if (!IsLocal(datagram.to) || inbox == inboxes.end()) {
      ++nowhere;
      return;
    }
    ++delivered;
    inbox->second.push_back(std::move(datagram));
    // Signalled after the push, so that whoever the event wakes finds the datagram in the inbox.
    Signal(inbox->first);
  }

  // A watch is good for one signal: it is erased once its event is set, and the socket must call
  // SignalWhenReadable again for another. Without a watch this does nothing.
  void Signal(uint16_t port) {
    const auto watch = watched.find(port);
    if (watch != watched.end()) {
      SetEvent(watch->second);
      watched.erase(watch);
    }
  }

  // Moves each datagram whose time has come from the link to its inbox. No timer drives this: it
  // runs when a socket sends, receives or asks for a signal, and on Inject, so advancing the clock
  // alone changes neither Delivered() nor InFlight().
  void Pump() {
    net::Datagram datagram;
    while (line.TakeDue(Now(), &datagram)) {
      Deliver(std::move(datagram));
    }
  }

  void Send(const net::Address& from, const net::Address& to, const uint8_t* data, size_t size) {
    // Taken before the increment, so the first datagram has index 0 and the rule's index equals
    // the number sent before it.
    const uint64_t index = sent++;
    // Without a rule the link applies its own conditions. With one, the datagram goes in through
    // Put, copy by copy, and only the delay still comes from the link.
    if (!rule) {
      line.Send(from, to, data, size, Now());
      return;
    }
    net::Datagram datagram;
    datagram.from = from;
    datagram.to = to;
    datagram.bytes.assign(data, data + size);
    const Fate fate = rule(datagram, index);
    // A negative count is treated like 0: the datagram counts once as ruled out and the loop below
    // does not run.
    if (fate.copies <= 0) {
      ++ruledOut;
    }
    // Each copy draws its own delay, so copies of one datagram can arrive apart and out of order.
    // A drawn delay of 20 ms with extraDelayMs 30 gives 50 ms.
    for (int32_t i = 0; i < fate.copies; ++i) {
      line.Put(from, to, data, size, Now(), line.DrawDelay() + fate.extraDelayMs);
    }
  }
};

namespace {

class FakeSocket final : public net::DatagramSocket {
 public:
  FakeSocket(std::shared_ptr<FakeNetwork::State> state, uint16_t port)
      : state_(std::move(state)), port_(port) {}
  ~FakeSocket() override {
    // Erasing the inbox frees the port for Open and drops what was unread. Datagrams still on the
    // link for this port will then count as nowhere, unless another socket has bound it by the
    // time they fall due.
    state_->inboxes.erase(port_);
    state_->watched.erase(port_);
  }
  FakeSocket(const FakeSocket&) = delete;
  FakeSocket& operator=(const FakeSocket&) = delete;

  // Reports success whatever becomes of the datagram, as UDP tells a sender nothing of a loss;
  // tests read the counters instead. The pump afterwards hands over whatever is due by now.
  bool SendTo(const net::Address& to, const uint8_t* data, size_t size) override {
    state_->Send(LocalAddress(), to, data, size);
    state_->Pump();
    return true;
  }

  bool ReceiveFrom(net::Address* from, uint8_t* buffer, size_t capacity, size_t* size) override {
    state_->Pump();
    std::deque<net::Datagram>& inbox = state_->inboxes[port_];
    if (inbox.empty()) {
      return false;
    }
    const net::Datagram& datagram = inbox.front();
    // The time it waited since it came, as the kernel's stamp tells a real socket.
    lastWaitedMs_ = static_cast<uint32_t>(
        std::max<int32_t>(static_cast<int32_t>(state_->Now() - datagram.due), 0));
    *from = datagram.from;
    *size = datagram.bytes.size();
    // The size reported is that of the whole datagram, while at most `capacity` bytes are copied;
    // the rest goes with the pop below. An empty datagram is still received, with size 0.
    if (!datagram.bytes.empty()) {
      std::memcpy(buffer, datagram.bytes.data(), std::min(capacity, datagram.bytes.size()));
    }
    // Ends the life of `datagram`, which refers into the queue, so everything needed from it is
    // copied out first.
    inbox.pop_front();
    return true;
  }

  net::Address LocalAddress() const override { return net::Address{net::kLoopback, port_}; }

  uint32_t LastWaitedMs() const override { return lastWaitedMs_; }

  // Datagrams arrive as the clock is read by a send or a receive: one that arrives then, or one
  // already waiting now, sets the event.
  bool SignalWhenReadable(HANDLE event) override {
    if (event == nullptr) {
      return false;
    }
    // Registered before the pump, so that a datagram falling due now finds the watch. The check
    // after it covers one that was already queued; if the pump has signalled, that second Signal
    // finds no watch and does nothing. A new event replaces an earlier one for the port.
    state_->watched[port_] = event;
    state_->Pump();
    if (!state_->inboxes[port_].empty()) {
      state_->Signal(port_);
    }
    return true;
  }

 private:
  std::shared_ptr<FakeNetwork::State> state_;
  uint16_t port_;
  uint32_t lastWaitedMs_ = 0;
};

}  // namespace

FakeNetwork::FakeNetwork(std::function<uint32_t()> clock) : state_(std::make_shared<State>()) {
  state_->clock = std::move(clock);
}

FakeNetwork::~FakeNetwork() {
  // Sockets may outlive the network (and the backend whose clock it reads): their time stops.
  state_->ownClock = state_->Now();
  // Cleared only after the last reading, because Now() returns ownClock once the clock is empty.
  state_->clock = nullptr;
}

void FakeNetwork::SetConditions(const net::LinkConditions& conditions) {
  state_->line.SetConditions(conditions);
}

void FakeNetwork::SetRule(Rule rule) {
  state_->rule = std::move(rule);
}

// Has no effect on Now() while a clock function is set.
void FakeNetwork::Advance(uint32_t ms) {
  state_->ownClock += ms;
}

uint32_t FakeNetwork::Now() const {
  return state_->Now();
}

void FakeNetwork::Inject(const net::Address& from, const net::Address& to, const uint8_t* data,
                         size_t size) {
  net::Datagram datagram;
  datagram.from = from;
  datagram.to = to;
  datagram.bytes.assign(data, data + size);
  // Due at once, so LastWaitedMs() counts from the injection. An injected datagram is not part of
  // Sent(), but does count as delivered or nowhere.
  datagram.due = Now();
  state_->Pump();  // what was due before it arrives before it
  state_->Deliver(std::move(datagram));
}

uint64_t FakeNetwork::Sent() const {
  return state_->sent;
}

uint64_t FakeNetwork::Delivered() const {
  return state_->delivered;
}

// Adds datagrams the link lost, those the rule gave no copies, and copies that found no listener.
// The last are counted per copy, so one datagram sent twice to an unbound port adds 2.
uint64_t FakeNetwork::Lost() const {
  return state_->line.Lost() + state_->ruledOut + state_->nowhere;
}

size_t FakeNetwork::InFlight() const {
  return state_->line.InFlight();
}

std::unique_ptr<net::DatagramSocket> FakeNetwork::Open(uint16_t port, std::string* error) {
  if (port == 0) {
    // Ephemeral ports as the system hands them out: upwards from 49152, skipping those in use.
    for (int32_t tries = 0; tries < 16384 && port == 0; ++tries) {
      const uint16_t candidate = state_->nextEphemeral;
      // After 65535 the search goes back to 49152. The 16384 tries are the size of that range, so
      // each port is tried once before giving up.
      state_->nextEphemeral =
          candidate == 65535 ? uint16_t{49152} : static_cast<uint16_t>(candidate + 1);
      if (state_->inboxes.find(candidate) == state_->inboxes.end()) {
        port = candidate;
      }
    }
    if (port == 0) {
      *error = "cannot open a UDP socket: no free port";
      return nullptr;
    }
  } else if (state_->inboxes.find(port) != state_->inboxes.end()) {
    *error = "cannot use UDP port " + std::to_string(port) + ": Address already in use";
    return nullptr;
  }
  // Indexing creates the empty inbox, and that is what binds the port; the socket's constructor
  // does not do it.
  state_->inboxes[port];
  return std::make_unique<FakeSocket>(state_, port);
}

void FakeNetwork::SetGlobalIpv6(std::vector<net::Address> addresses) {
  state_->globalIpv6 = std::move(addresses);
}

std::vector<net::Address> FakeNetwork::GlobalIpv6() {
  return state_->globalIpv6;
}

std::unique_ptr<net::DatagramSocket> FakeNetwork::OpenBroadcast(std::string* error) {
  return Open(0, error);
}

void FakeNetwork::SetRouter(const net::RouterMapping& answer) {
  const std::lock_guard<std::mutex> lock(routerMutex_);
  hasRouter_ = true;
  router_ = answer;
}

void FakeNetwork::HoldRouter(bool held) {
  {
    // The lock ends with the inner block, before the notify, so a woken MapPort need not wait for
    // it again.
    const std::lock_guard<std::mutex> lock(routerMutex_);
    routerHeld_ = held;
  }
  routerReleased_.notify_all();
}

bool FakeNetwork::RouterForwards() const {
  const std::lock_guard<std::mutex> lock(routerMutex_);
  return routerForwards_;
}

net::RouterMapping FakeNetwork::MapPort(uint16_t port, uint32_t leaseSeconds) {
  {
    std::unique_lock<std::mutex> lock(routerMutex_);
    // Waiting on the condition guards against spurious wake-ups and returns at once when the
    // router is not held. The lock is released while waiting, so HoldRouter and SetRouter can
    // still get in.
    routerReleased_.wait(lock, [this] { return !routerHeld_; });
    if (hasRouter_) {
      routerForwards_ = router_.forwarded;
      return router_;
    }
  }
  // Reached only when no router was set, and after the lock is gone: the base class gives the
  // answer.
  return Network::MapPort(port, leaseSeconds);
}

void FakeNetwork::UnmapPort(const net::RouterMapping& mapping) {
  const std::lock_guard<std::mutex> lock(routerMutex_);
  // A mapping that was never forwarded leaves the flag as it is.
  if (mapping.forwarded) {
    routerForwards_ = false;
  }
}

bool FakeNetwork::LookUp(const std::string& host, net::Address* address, std::string* error) {
  if (host == "localhost") {
    *address = net::Address{net::kLoopback, 0};
    return true;
  }
  if (!net::ParseIp(host, address)) {
    *error = "cannot find host " + host;
    return false;
  }
  // A lookup yields an address only, so the port is 0 here as it is for "localhost".
  address->port = 0;
  return true;
}

}  // namespace platform::headless
