// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/posix_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/router.h"
#include "platform/window/messages.h"

namespace platform::net {
namespace {

// A socket address of either family; `length` says how much of it is used.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }
};

// For a socket of `family`: an IPv6 socket reaches IPv4 addresses as ::ffff:a.b.c.d.
SocketAddress ToSockaddr(const Address& address, int family) {
  SocketAddress out;
  if (family == AF_INET6) {
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_port = htons(address.port);
    if (address.v6) {
      std::memcpy(&six.sin6_addr, address.ipv6.data(), sizeof six.sin6_addr);
    } else if (address.ipv4 != INADDR_ANY) {
      six.sin6_addr.s6_addr[10] = 0xFF;
      six.sin6_addr.s6_addr[11] = 0xFF;
      const uint32_t ipv4 = htonl(address.ipv4);
      std::memcpy(&six.sin6_addr.s6_addr[12], &ipv4, sizeof ipv4);
    }
    std::memcpy(&out.storage, &six, sizeof six);
    out.length = sizeof six;
  } else {
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_addr.s_addr = htonl(address.ipv4);
    four.sin_port = htons(address.port);
    std::memcpy(&out.storage, &four, sizeof four);
    out.length = sizeof four;
  }
  return out;
}

Address FromSockaddr(const SocketAddress& in) {
  Address out;
  if (in.storage.ss_family == AF_INET6) {
    sockaddr_in6 six{};
    std::memcpy(&six, &in.storage, sizeof six);
    out.port = ntohs(six.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) {
      uint32_t ipv4 = 0;
      std::memcpy(&ipv4, &six.sin6_addr.s6_addr[12], sizeof ipv4);
      out.ipv4 = ntohl(ipv4);
    } else {
      out.v6 = true;
      std::memcpy(out.ipv6.data(), &six.sin6_addr, out.ipv6.size());
    }
  } else if (in.storage.ss_family == AF_INET) {
    sockaddr_in four{};
    std::memcpy(&four, &in.storage, sizeof four);
    out.ipv4 = ntohl(four.sin_addr.s_addr);
    out.port = ntohs(four.sin_port);
  }
  return out;
}

// Watches a socket on a thread of its own and sets an event when a datagram is waiting, once
// for each time it is asked: a datagram left unread sets it once instead of spinning, and
// nothing wakes anybody while nobody waits.
class ReadableWatch {
 public:
  ReadableWatch(int fd, HANDLE event) : fd_(fd), event_(event) {}
  ~ReadableWatch() { Stop(); }
  ReadableWatch(const ReadableWatch&) = delete;
  ReadableWatch& operator=(const ReadableWatch&) = delete;

  HANDLE Event() const { return event_; }

  bool Start() {
    if (pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0) {
      stop_[0] = stop_[1] = -1;
      return false;
    }
    thread_ = std::thread(&ReadableWatch::Run, this);
    return true;
  }

  // The reader rests until a datagram comes.
  void Arm() {
    const std::lock_guard lock(mutex_);
    if (!armed_) {
      armed_ = true;
      asked_.notify_one();
    }
  }

 private:
  void Run() {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        asked_.wait(lock, [this] { return armed_ || stopping_; });
        if (stopping_) {
          return;
        }
      }
      pollfd watched[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return;  // the reader falls back on its clock
      }
      if (watched[1].revents != 0) {
        return;
      }
      if (watched[0].revents != 0) {
        {
          const std::lock_guard lock(mutex_);
          armed_ = false;
        }
        SetEvent(event_);
      }
    }
  }

  void Stop() {
    if (stop_[1] < 0) {
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    asked_.notify_one();
    const char stop = 0;
    while (write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
    stop_[0] = stop_[1] = -1;
  }

  int fd_;
  HANDLE event_;
  int stop_[2] = {-1, -1};  // a pipe: a byte in it ends the watch's poll
  std::mutex mutex_;
  std::condition_variable asked_;
  bool armed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

class PosixSocket final : public DatagramSocket {
 public:
  PosixSocket(int fd, int family) : fd_(fd), family_(family) {
#ifdef SO_TIMESTAMPNS
    // The kernel stamps each datagram as it comes, so the time it waited unread is known.
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
#endif
  }
  ~PosixSocket() override {
    watch_.reset();  // before the socket it polls is closed
    close(fd_);
  }
  PosixSocket(const PosixSocket&) = delete;
  PosixSocket& operator=(const PosixSocket&) = delete;

  bool SendTo(const Address& to, const uint8_t* data, size_t size) override {
    if (to.v6 && family_ != AF_INET6) {
      return false;  // this machine has no IPv6
    }
    const SocketAddress address = ToSockaddr(to, family_);
    ssize_t sent;
    do {
      sent = sendto(fd_, data, size, MSG_DONTWAIT, address.Get(), address.length);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
  }

  bool ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity, size_t* size) override {
    for (;;) {
      SocketAddress address;
      iovec part{buffer, capacity};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
      msghdr message{};
      message.msg_name = address.Get();
      message.msg_namelen = sizeof address.storage;
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      // MSG_TRUNC: the true size of a datagram longer than the buffer, so it can be refused
      // as oversized rather than read as a shorter one.
      const ssize_t got = recvmsg(fd_, &message, MSG_DONTWAIT | MSG_TRUNC);
      if (got >= 0) {
        address.length = message.msg_namelen;
        *from = FromSockaddr(address);
        *size = static_cast<size_t>(got);
        lastWaitedMs_ = WaitedMs(message);
        return true;
      }
      if (errno == EINTR) {
        continue;
      }
      // Nothing waiting, or an error a lost datagram left behind (a refused earlier send):
      // either way there is nothing to read now.
      if (errno != ECONNREFUSED) {
        return false;
      }
    }
  }

  Address LocalAddress() const override {
    SocketAddress address;
    address.length = sizeof address.storage;
    if (getsockname(fd_, address.Get(), &address.length) != 0) {
      return Address{};
    }
    return FromSockaddr(address);
  }

  uint32_t LastWaitedMs() const override {
    return lastWaitedMs_;
  }

  bool SignalWhenReadable(HANDLE event) override {
    if (event == nullptr || (watch_ != nullptr && watch_->Event() != event)) {
      return false;
    }
    if (watch_ == nullptr) {
      auto watch = std::make_unique<ReadableWatch>(fd_, event);
      if (!watch->Start()) {
        return false;
      }
      watch_ = std::move(watch);
    }
    watch_->Arm();
    return true;
  }

  bool EnableBroadcast() {
    const int on = 1;
    return family_ == AF_INET && setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
  }

 private:
  // How long ago the kernel took in the datagram `message` holds, by its stamp (the only
  // control message asked for); 0 without one.
  static uint32_t WaitedMs(msghdr& message) {
#ifdef SO_TIMESTAMPNS
    const cmsghdr* part = CMSG_FIRSTHDR(&message);
    if (part == nullptr || part->cmsg_level != SOL_SOCKET || part->cmsg_type != SO_TIMESTAMPNS ||
        part->cmsg_len < CMSG_LEN(sizeof(timespec))) {
      return 0;
    }
    timespec stamp;
    std::memcpy(&stamp, CMSG_DATA(part), sizeof stamp);
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t waitedNs = (static_cast<int64_t>(now.tv_sec) - stamp.tv_sec) * 1000000000 +
                             (now.tv_nsec - stamp.tv_nsec);
    // The stamp is on the wall clock, which may be set back or forward meanwhile: a wait that
    // cannot be is none.
    if (waitedNs < 0 || waitedNs > kLongestWaitNs) {
      return 0;
    }
    return static_cast<uint32_t>(waitedNs / 1000000);
#else
    (void)message;
    return 0;
#endif
  }

  static constexpr int64_t kLongestWaitNs = 10'000'000'000;

  int fd_;
  int family_;
  uint32_t lastWaitedMs_ = 0;
  std::unique_ptr<ReadableWatch> watch_;
};

// An IPv6 socket that also takes IPv4 (IPV6_V6ONLY off), so one port serves both; -1 where
// the machine has no IPv6.
int OpenDualStack() {
  const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  const int off = 0;
  if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class PosixNetwork final : public Network {
 public:
  std::unique_ptr<DatagramSocket> Open(uint16_t port, std::string* error) override {
    int family = AF_INET6;
    int fd = OpenDualStack();
    if (fd < 0) {
      family = AF_INET;
      fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) {
      *error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
      return nullptr;
    }
    const SocketAddress address = ToSockaddr(Address{INADDR_ANY, port}, family);
    if (bind(fd, address.Get(), address.length) != 0) {
      *error = "cannot use UDP port " + std::to_string(port) + ": " + std::strerror(errno);
      close(fd);
      return nullptr;
    }
    return std::make_unique<PosixSocket>(fd, family);
  }

  std::unique_ptr<DatagramSocket> OpenBroadcast(std::string* error) override {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      *error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
      return nullptr;
    }
    auto socket = std::make_unique<PosixSocket>(fd, AF_INET);
    const SocketAddress address = ToSockaddr(Address{INADDR_ANY, 0}, AF_INET);
    if (bind(fd, address.Get(), address.length) != 0 || !socket->EnableBroadcast()) {
      *error = std::string("cannot broadcast on the local network: ") + std::strerror(errno);
      return nullptr;
    }
    return socket;
  }

#ifndef PV_NO_ROUTER  // the browser build has no router to ask
  RouterMapping MapPort(uint16_t port, uint32_t leaseSeconds) override {
    return MapPortOnRouter(port, leaseSeconds);
  }
  void UnmapPort(const RouterMapping& mapping) override {
    UnmapPortOnRouter(mapping);
  }
#endif

  std::vector<Address> LocalBroadcasts() override {
    std::vector<Address> found;
#ifdef __EMSCRIPTEN__  // a page has no interfaces to list
    return found;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
      return found;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_broadaddr == nullptr || (entry->ifa_flags & IFF_BROADCAST) == 0 ||
          (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr == nullptr ||
          entry->ifa_addr->sa_family != AF_INET) {
        continue;
      }
      SocketAddress broadcast;
      broadcast.length = sizeof(sockaddr_in);
      std::memcpy(&broadcast.storage, entry->ifa_broadaddr, sizeof(sockaddr_in));
      const Address address = FromSockaddr(broadcast);
      if (std::find(found.begin(), found.end(), address) == found.end()) {
        found.push_back(address);
      }
    }
    freeifaddrs(list);
    return found;
#endif
  }

  std::vector<Address> GlobalIpv6() override {
    std::vector<Address> found;
#ifndef __EMSCRIPTEN__  // a page has no interfaces to list
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
      return found;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if ((entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr == nullptr ||
          entry->ifa_addr->sa_family != AF_INET6) {
        continue;
      }
      SocketAddress own;
      own.length = sizeof(sockaddr_in6);
      std::memcpy(&own.storage, entry->ifa_addr, sizeof(sockaddr_in6));
      Address address = FromSockaddr(own);
      address.port = 0;
      if (IsGlobalIpv6(address) && std::find(found.begin(), found.end(), address) == found.end()) {
        found.push_back(address);
      }
    }
    freeifaddrs(list);
#endif
    return found;
  }

  // The first address the resolver offers, in its order of preference; a numeric address
  // as it is.
  bool LookUp(const std::string& host, Address* address, std::string* error) override {
    if (ParseIp(host, address)) {
      return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
      *error =
          "cannot find host " + host + ": " + (result != 0 ? gai_strerror(result) : "no address");
      return false;
    }
    SocketAddress first;
    first.length =
        static_cast<socklen_t>(std::min<size_t>(found->ai_addrlen, sizeof first.storage));
    std::memcpy(&first.storage, found->ai_addr, first.length);
    freeaddrinfo(found);
    *address = FromSockaddr(first);
    address->port = 0;
    return true;
  }
};

}  // namespace

std::string LocalHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    return "";
  }
  return name;
}

Network& SystemNetwork() {
  static PosixNetwork network;
  return network;
}

}  // namespace platform::net
