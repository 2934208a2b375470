#include "platform/net/posix_network.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::net {
namespace {

sockaddr_in ToSockaddr(const Address& address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(address.ipv4);
  out.sin_port = htons(address.port);
  return out;
}

Address FromSockaddr(const sockaddr_in& in) {
  return Address{ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

class PosixSocket final : public DatagramSocket {
 public:
  explicit PosixSocket(int fd) : fd_(fd) {}
  ~PosixSocket() override { close(fd_); }
  PosixSocket(const PosixSocket&) = delete;
  PosixSocket& operator=(const PosixSocket&) = delete;

  bool SendTo(const Address& to, const uint8_t* data, size_t size) override {
    const sockaddr_in address = ToSockaddr(to);
    ssize_t sent;
    do {
      sent = sendto(fd_, data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
  }

  bool ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity, size_t* size) override {
    for (;;) {
      sockaddr_in address{};
      socklen_t length = sizeof address;
      // MSG_TRUNC: the true size of a datagram longer than the buffer, so it can be refused
      // as oversized rather than read as a shorter one.
      const ssize_t got = recvfrom(fd_, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&address), &length);
      if (got >= 0) {
        *from = FromSockaddr(address);
        *size = static_cast<size_t>(got);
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
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return Address{};
    }
    return FromSockaddr(address);
  }

 private:
  int fd_;
};

class PosixNetwork final : public Network {
 public:
  std::unique_ptr<DatagramSocket> Open(uint16_t port, std::string* error) override {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      *error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
      return nullptr;
    }
    const sockaddr_in address = ToSockaddr(Address{INADDR_ANY, port});
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      *error = "cannot use UDP port " + std::to_string(port) + ": " + std::strerror(errno);
      close(fd);
      return nullptr;
    }
    return std::make_unique<PosixSocket>(fd);
  }

  bool LookUp(const std::string& host, uint32_t* ipv4, std::string* error) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
      *error = "cannot find host " + host + ": " +
               (result != 0 ? gai_strerror(result) : "no IPv4 address");
      return false;
    }
    *ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
  }
};

}  // namespace

Network& SystemNetwork() {
  static PosixNetwork network;
  return network;
}

}  // namespace platform::net
