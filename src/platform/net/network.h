// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Datagrams between two copies of the game: an address, a socket that never waits, and the
// network that opens sockets and finds hosts. The backend in use supplies the network: the real
// one is UDP over IPv4 and IPv6 through POSIX sockets (posix_network.h); the headless backend
// has an in-memory one whose losses, delays and duplicates the test decides.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform::net {

// The game's UDP port, where a host waits when no other is given.
inline constexpr uint16_t kDefaultPort = 7345;

// An IPv4 address, or an IPv6 one when `v6` is set. An IPv4 peer that reaches a socket
// listening on both is still an IPv4 address here, so each peer has one spelling.
struct Address {
  uint32_t ipv4 = 0;  // host order: 127.0.0.1 is 0x7F000001
  uint16_t port = 0;
  bool v6 = false;
  std::array<uint8_t, 16> ipv6{};  // network order; all zero unless v6
  friend bool operator==(const Address&, const Address&) = default;
};

inline constexpr uint32_t kLoopback = 0x7F000001u;

// "127.0.0.1:7345", "[2001:db8::1]:7345".
std::string FormatAddress(const Address& address);
// The address alone: "127.0.0.1", "2001:db8::1".
std::string FormatIp(const Address& address);
// True for an address that only a local network can have: loopback, the private and
// link-local IPv4 ranges, and IPv6 loopback, link-local and unique-local addresses.
bool IsLocalNetworkAddress(const Address& address);
// True for an IPv4 address that others on the internet can reach: not private, shared (a
// provider's own NAT), loopback, link-local or multicast. A router that says its address is
// one of those stands behind another router.
bool IsPublicIpv4(const Address& address);
// True for an IPv6 address of the global unicast range (2000::/3), which the internet routes.
bool IsGlobalIpv6(const Address& address);
// A numeric IPv4 or IPv6 address (no name, no port) into `address`, keeping its port.
bool ParseIp(const std::string& text, Address* address);

// Splits "HOST[:PORT]", "[IPV6]:PORT", "[IPV6]" or a bare IPv6 address (the port 1 to 65535,
// `defaultPort` when none is given); false with one line in `error` when the text is no such
// thing.
bool SplitHostPort(const std::string& text, uint16_t defaultPort, std::string* host, uint16_t* port,
                   std::string* error);

// One UDP socket, bound to its port when it was opened. It never waits: sending hands the
// datagram over (or loses it), receiving takes one that is already there.
class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;

  // False when the datagram could not go out; like any datagram, it is then lost.
  virtual bool SendTo(const Address& to, const uint8_t* data, size_t size) = 0;
  // Takes the next waiting datagram: true, its sender and its true size in `size`, of which
  // at most `capacity` bytes are copied. False when none is waiting.
  virtual bool ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity, size_t* size) = 0;
  // The address the socket is bound to (its port is the one chosen for port 0).
  virtual Address LocalAddress() const = 0;
  // How long the datagram ReceiveFrom took last had waited at this socket before it was read;
  // 0 where that is not known.
  virtual uint32_t LastWaitedMs() const { return 0; }
  // Sets `event` (CreateEventA) once, as soon as a datagram is waiting (at once when one is
  // already): the game thread can rest until one comes instead of looking on a clock. Asked
  // again for the next. False where this socket cannot. The event must outlive the socket.
  virtual bool SignalWhenReadable(HANDLE event) {
    (void)event;
    return false;
  }
};

// What a home router answered when asked to forward a UDP port here.
struct RouterMapping {
  bool forwarded = false;
  std::string method;      // "UPnP" or "NAT-PMP"
  Address external;        // the router's public address and the port it forwards
  uint16_t localPort = 0;  // the port here it forwards to
  std::string localIp;     // this machine's address on the router's side, when known
  std::string why;         // when not forwarded: one phrase ("no router answered UPnP or NAT-PMP")
  // The router answered, but has no public address of its own: another router (a provider's
  // NAT) stands in front of it, and forwarding on this one alone lets nobody in.
  bool behindAnotherRouter = false;
  // What it takes to undo a UPnP mapping.
  std::string controlUrl;
  std::string serviceType;
};

class Network {
 public:
  virtual ~Network() = default;

  // A socket bound to `port` on every local address; 0 picks a free port. Null with one line
  // in `error` when the port cannot be had.
  virtual std::unique_ptr<DatagramSocket> Open(uint16_t port, std::string* error) = 0;
  // The address of a host name or a numeric IPv4 or IPv6 address, its port left 0; false
  // with one line in `error`.
  virtual bool LookUp(const std::string& host, Address* address, std::string* error) = 0;

  // An IPv4 socket on a free port that may send to broadcast addresses, for finding games on
  // the local network. Null with one line in `error` where there is no such thing.
  virtual std::unique_ptr<DatagramSocket> OpenBroadcast(std::string* error) {
    *error = "this network has no broadcast";
    return nullptr;
  }
  // The broadcast address of each local IPv4 network that is up (port 0).
  virtual std::vector<Address> LocalBroadcasts() { return {}; }
  // This machine's IPv6 addresses that the internet reaches without a router in between
  // (global unicast, port 0): many homes have them, and a host there needs no forwarding.
  virtual std::vector<Address> GlobalIpv6() { return {}; }

  // Asks the home router to forward UDP `port` here for `leaseSeconds`; can take seconds, so
  // it is called off the frame path. A network without a router says so.
  virtual RouterMapping MapPort(uint16_t port, uint32_t leaseSeconds) {
    (void)port;
    (void)leaseSeconds;
    RouterMapping none;
    none.why = "no router on this network";
    return none;
  }
  // Takes a mapping back; nothing when it was never made.
  virtual void UnmapPort(const RouterMapping& mapping) { (void)mapping; }

  // "HOST[:PORT]" to an address.
  bool Resolve(const std::string& text, uint16_t defaultPort, Address* address, std::string* error);
};

// This machine's name, as a waiting host tells it to those looking for a game; "" when it has
// none.
std::string LocalHostName();

// The network of the backend in use, or the one standing in for it.
Network& CurrentNetwork();
// A network that stands in for the backend's while an online game meets a page (the meeting
// module's, meeting_network.h); null gives the backend's back. Not owned.
void UseNetwork(Network* network);

}  // namespace platform::net
