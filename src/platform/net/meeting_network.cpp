// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/meeting_network.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/net/meeting_module.h"
#include "platform/program_folder.h"

namespace platform::net {

// Joins a page's game through a library loaded at run time and presents it as a network with a
// single peer. Meet fills this table of entries through LoadModule, opens a meeting and polls it
// until it is usable; Open then hands out the one socket, which passes datagrams straight to the
// table's entries. The network owns the meeting handle and closes it when destroyed, while the
// socket only borrows it, so the socket must not be used after its network is gone.
struct MeetingNetwork::Module {
  MeetingOpenFn open = nullptr;
  MeetingStateFn state = nullptr;
  MeetingSendFn send = nullptr;
  MeetingReceiveFn receive = nullptr;
  MeetingCloseFn close = nullptr;
};

namespace {

// The page's one peer, as the page's own network names it (web_net.cpp).
constexpr Address kPeer{0xC0000201u, kDefaultPort};

// Loaded once, on the first meeting, and kept: its threads run its code.
const MeetingNetwork::Module* LoadModule(std::string* error) {
  static MeetingNetwork::Module module;
  // Kept with the flag, so a failed first try is final: later calls return this same text without
  // looking at the disk again.
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const std::string path = ProgramFolder() + "/" + kMeetingModuleFile;
    void* handle =
        access(path.c_str(), F_OK) == 0 ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (handle == nullptr) {
      // dlerror may return null, which cannot be appended to a string, hence the "?" below.
      const char* why = access(path.c_str(), F_OK) == 0 ? dlerror() : "not there";
      failure = "no meeting module " + path + " (" + (why != nullptr ? why : "?") +
                "): this build cannot meet a page";
    } else {
      auto* version = reinterpret_cast<MeetingVersionFn>(dlsym(handle, kMeetingVersionEntry));
      module.open = reinterpret_cast<MeetingOpenFn>(dlsym(handle, kMeetingOpenEntry));
      module.state = reinterpret_cast<MeetingStateFn>(dlsym(handle, kMeetingStateEntry));
      module.send = reinterpret_cast<MeetingSendFn>(dlsym(handle, kMeetingSendEntry));
      module.receive = reinterpret_cast<MeetingReceiveFn>(dlsym(handle, kMeetingReceiveEntry));
      module.close = reinterpret_cast<MeetingCloseFn>(dlsym(handle, kMeetingCloseEntry));
      // The table is all or nothing, and the version entry is tested for null before it is called.
      if (version == nullptr || version() != kMeetingModuleVersion || module.open == nullptr ||
          module.state == nullptr || module.send == nullptr || module.receive == nullptr ||
          module.close == nullptr) {
        dlclose(handle);
        // The pointers led into the library just closed, and the check below looks at open alone,
        // so the table must be emptied.
        module = {};
        failure = "the meeting module " + path + " belongs to another build of the game";
      }
    }
  }
  if (module.open == nullptr) {
    *error = failure;
    return nullptr;
  }
  return &module;
}

class ChannelSocket final : public DatagramSocket {
 public:
  ChannelSocket(const MeetingNetwork::Module* module, void* meeting, uint16_t port)
      : module_(module), meeting_(meeting), port_(port) {}

  bool SendTo(const Address& to, const uint8_t* data, size_t size) override {
    // The comparison includes the port, so the peer's IP with another port is refused. The size
    // limit also keeps the cast to int32_t exact.
    return to == kPeer && size > 0 && size <= 2048 &&
           module_->send(meeting_, data, static_cast<int32_t>(size)) != 0;
  }

  bool ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity, size_t* size) override {
    const int32_t got = module_->receive(meeting_, buffer, static_cast<int32_t>(capacity));
    // Zero is an empty datagram, not the lack of one; only a negative result leaves the outputs
    // untouched.
    if (got < 0) {
      return false;
    }
    *from = kPeer;
    *size = static_cast<size_t>(got);
    return true;
  }

  Address LocalAddress() const override { return Address{kLoopback, port_}; }

 private:
  const MeetingNetwork::Module* module_;
  void* meeting_;
  uint16_t port_;
};

}  // namespace

std::unique_ptr<MeetingNetwork> MeetingNetwork::Meet(const std::string& url, bool host,
                                                     const std::string& code, uint32_t waitMs,
                                                     std::string* error) {
  const Module* module = LoadModule(error);
  if (module == nullptr) {
    return nullptr;
  }
  void* meeting = module->open(url.c_str(), host ? 1 : 0, code.c_str());
  if (meeting == nullptr) {
    *error = "the meeting module cannot start (GStreamer)";
    return nullptr;
  }
  // Owned from here on, so each early return below closes the meeting through the destructor.
  std::unique_ptr<MeetingNetwork> network(new MeetingNetwork(module, meeting));
  const int32_t wanted = host ? kMeetingWaiting : kMeetingOpen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  char text[256] = {};
  for (;;) {
    const int32_t state = module->state(meeting, text, sizeof text);
    if (state == wanted) {
      break;
    }
    // The state is read before the clock, so even a `waitMs` of 0 gets one look. With 25, the
    // looks come at about 0, 10, 20 and 30 ms, and the last one gives up.
    if (state == kMeetingFailed || std::chrono::steady_clock::now() > until) {
      *error = state == kMeetingFailed ? std::string(text) : "no meeting with " + url + " in time";
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (host) {
    // A joiner's text is not a code, so its code_ stays empty.
    network->code_ = text;
  }
  return network;
}

MeetingNetwork::~MeetingNetwork() {
  module_->close(meeting_);
}

std::unique_ptr<DatagramSocket> MeetingNetwork::Open(uint16_t port, std::string* error) {
  if (opened_) {
    *error = "the meeting's one channel is in use";
    return nullptr;
  }
  // Never cleared, so a second Open fails even after the first socket is destroyed.
  opened_ = true;
  return std::make_unique<ChannelSocket>(module_, meeting_, port == 0 ? kDefaultPort : port);
}

bool MeetingNetwork::LookUp(const std::string&, Address* address, std::string*) {
  *address = kPeer;
  // Resolve puts the port in afterwards; SendTo accepts the result only if that port is
  // kDefaultPort.
  address->port = 0;
  return true;
}

}  // namespace platform::net
