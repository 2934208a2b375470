// SPDX-License-Identifier: GPL-3.0-or-later
// The page's network: no UDP reaches a page, so the one other player this page met (web/online.js
// makes the meeting) is reached over a WebRTC data channel opened unordered and without
// retransmits, which loses, reorders and delays as UDP does. The sessions run over it
// unchanged: each datagram travels as one message of the channel, and whatever the channel
// brings is the other copy's. The channel lives on the page's thread; the game's thread hands it
// what to send and takes what came from a queue.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/network.h"
#include "platform/net/posix_network.h"
#include "platform/window/messages.h"

namespace platform::net {
namespace {

// The other copy as the session sees it: the page meets one peer and every message of the
// channel is that peer's. 192.0.2.1 is of the documentation range, so it names no real machine.
constexpr Address kPeer{0xC0000201u, kDefaultPort};
// Datagrams waiting unread: past this many, what comes is lost, as a full socket loses it.
constexpr size_t kMostWaiting = 512;
// The largest message the page takes from the channel; the game's packets are far smaller.
constexpr size_t kMostBytes = 2048;

struct Waiting {
  std::vector<uint8_t> bytes;
  double arrivedMs = 0;
};

class ChannelSocket;

std::mutex gMutex;               // the queue and the socket the channel's messages go to
ChannelSocket* gOpen = nullptr;  // with gMutex held
uint8_t gArrival[kMostBytes];    // the page's thread writes each message here before handing it on

// True when the page has met another player and its channel is open or opening.
bool PageMet() {
  return MAIN_THREAD_EM_ASM_INT({ return Module.pvNet && Module.pvNet.met() ? 1 : 0; }) != 0;
}

class ChannelSocket final : public DatagramSocket {
 public:
  explicit ChannelSocket(uint16_t port) : port_(port) {}
  ~ChannelSocket() override {
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gOpen == this) {
      gOpen = nullptr;
    }
  }
  ChannelSocket(const ChannelSocket&) = delete;
  ChannelSocket& operator=(const ChannelSocket&) = delete;

  bool SendTo(const Address& to, const uint8_t* data, size_t size) override {
    if (!(to == kPeer) || size == 0 || size > kMostBytes) {
      return false;
    }
    return MAIN_THREAD_EM_ASM_INT({ return Module.pvNet.send(HEAPU8.slice($0, $0 + $1)) ? 1 : 0; },
                                  data, size) != 0;
  }

  bool ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity, size_t* size) override {
    const std::lock_guard<std::mutex> lock(gMutex);
    if (waiting_.empty()) {
      return false;
    }
    const Waiting& next = waiting_.front();
    *from = kPeer;
    *size = next.bytes.size();
    std::memcpy(buffer, next.bytes.data(), std::min(capacity, next.bytes.size()));
    const double waited = emscripten_get_now() - next.arrivedMs;
    lastWaitedMs_ = waited > 0 ? static_cast<uint32_t>(waited) : 0;
    waiting_.pop_front();
    return true;
  }

  Address LocalAddress() const override { return Address{kLoopback, port_}; }
  uint32_t LastWaitedMs() const override { return lastWaitedMs_; }

  bool SignalWhenReadable(HANDLE event) override {
    const std::lock_guard<std::mutex> lock(gMutex);
    if (event == nullptr || (event_ != nullptr && event_ != event)) {
      return false;
    }
    event_ = event;
    armed_ = true;
    if (!waiting_.empty()) {
      Signal();
    }
    return true;
  }

  // From the page's thread, with gMutex held.
  void Arrived(const uint8_t* data, size_t size) {
    if (waiting_.size() >= kMostWaiting) {
      return;
    }
    waiting_.push_back({std::vector<uint8_t>(data, data + size), emscripten_get_now()});
    if (armed_) {
      Signal();
    }
  }

 private:
  void Signal() {
    armed_ = false;
    SetEvent(event_);
  }

  uint16_t port_;
  std::deque<Waiting> waiting_;
  uint32_t lastWaitedMs_ = 0;
  HANDLE event_ = nullptr;
  bool armed_ = false;
};

class PageNetwork final : public Network {
 public:
  std::unique_ptr<DatagramSocket> Open(uint16_t port, std::string* error) override {
    if (!PageMet()) {
      *error = "this page has met no other player (open it with #host, or #join=CODE)";
      return nullptr;
    }
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gOpen != nullptr) {
      *error = "the page's one channel is in use";
      return nullptr;
    }
    auto socket = std::make_unique<ChannelSocket>(port == 0 ? kDefaultPort : port);
    gOpen = socket.get();
    return socket;
  }

  // Every name is the one player the page met: the joiner knocks at whatever it was told.
  bool LookUp(const std::string&, Address* address, std::string* error) override {
    if (!PageMet()) {
      *error = "this page has met no other player";
      return false;
    }
    *address = kPeer;
    address->port = 0;
    return true;
  }
};

}  // namespace

std::string LocalHostName() {
  return "";
}

Network& SystemNetwork() {
  static PageNetwork network;
  return network;
}

}  // namespace platform::net

// The page's thread: where to write a message of the channel, then that it is there.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* pv_web_net_buffer() {
  return platform::net::gArrival;
}

extern "C" EMSCRIPTEN_KEEPALIVE int pv_web_net_capacity() {
  return static_cast<int>(platform::net::kMostBytes);
}

extern "C" EMSCRIPTEN_KEEPALIVE void pv_web_net_arrived(int size) {
  using namespace platform::net;
  if (size <= 0 || static_cast<size_t>(size) > kMostBytes) {
    return;
  }
  const std::lock_guard<std::mutex> lock(gMutex);
  if (gOpen != nullptr) {
    gOpen->Arrived(gArrival, static_cast<size_t>(size));
  }
}
