// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/network.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/backend.h"

namespace platform::net {
namespace {

// "7345" to 7345; false unless 1 to 65535.
bool ParsePortDigits(const std::string& digits, uint16_t* port) {
  uint32_t number = 0;
  for (const char c : digits) {
    // Testing the range before multiplying keeps the number at 655359 or less, so no length of
    // input can overflow it. "700000" stops at its sixth digit, while "70000" is caught after the
    // loop.
    if (c < '0' || c > '9' || number > 65535) {
      return false;
    }
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  if (digits.empty() || number == 0 || number > 65535) {
    return false;
  }
  *port = static_cast<uint16_t>(number);
  return true;
}

// Returns false so that a caller can set the error and fail in one statement.
bool BadPort(const std::string& digits, std::string* error) {
  *error = "bad port \"" + digits + "\" (1 to 65535)";
  return false;
}

}  // namespace

std::string FormatIp(const Address& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.v6) {
    inet_ntop(AF_INET6, address.ipv6.data(), text, sizeof text);
    return text;
  }
  // The top byte comes first: 0x7F000001 gives 127, 0, 0 and 1.
  return std::to_string(address.ipv4 >> 24) + "." + std::to_string((address.ipv4 >> 16) & 0xFF) +
         "." + std::to_string((address.ipv4 >> 8) & 0xFF) + "." +
         std::to_string(address.ipv4 & 0xFF);
}

std::string FormatAddress(const Address& address) {
  const std::string ip = FormatIp(address);
  // SplitHostPort reads both forms back, except with port 0, which it refuses.
  return (address.v6 ? "[" + ip + "]" : ip) + ":" + std::to_string(address.port);
}

bool IsLocalNetworkAddress(const Address& address) {
  if (address.v6) {
    const std::array<uint8_t, 16>& a = address.ipv6;
    const bool loopback =
        std::all_of(a.begin(), a.end() - 1, [](uint8_t b) { return b == 0; }) && a[15] == 1;
    // The mask 0xC0 lets the second byte run from 0x80 to 0xBF (fe80::/10); the mask 0xFE matches
    // both 0xFC and 0xFD (fc00::/7).
    return loopback || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) || (a[0] & 0xFE) == 0xFC;
  }
  const uint32_t ip = address.ipv4;
  return (ip >> 24) == 10 || (ip >> 24) == 127 || (ip >> 20) == 0xAC1u || (ip >> 16) == 0xC0A8u ||
         (ip >> 16) == 0xA9FEu;
}

bool IsGlobalIpv6(const Address& address) {
  // Keeps the top three bits, so a first byte from 0x20 to 0x3F passes.
  return address.v6 && (address.ipv6[0] & 0xE0) == 0x20;
}

bool IsPublicIpv4(const Address& address) {
  struct Range {
    uint32_t network;
    int32_t bits;
  };
  static constexpr Range kNotPublic[] = {
      {0x00000000u, 8},  {0x0A000000u, 8},  {0x7F000000u, 8},  {0xAC100000u, 12},
      {0xC0A80000u, 16}, {0x64400000u, 10}, {0xA9FE0000u, 16}, {0xE0000000u, 3},
  };
  if (address.v6) {
    return false;
  }
  for (const Range& range : kNotPublic) {
    if ((address.ipv4 >> (32 - range.bits)) == (range.network >> (32 - range.bits))) {
      return false;
    }
  }
  return true;
}

bool ParseIp(const std::string& text, Address* address) {
  in_addr four{};
  if (inet_pton(AF_INET, text.c_str(), &four) == 1) {
    // Equality compares all fields, so the other family's bytes are cleared, or one peer could
    // compare as two.
    address->v6 = false;
    address->ipv6 = {};
    address->ipv4 = ntohl(four.s_addr);
    return true;
  }
  in6_addr six{};
  if (inet_pton(AF_INET6, text.c_str(), &six) != 1) {
    return false;
  }
  address->v6 = true;
  address->ipv4 = 0;
  std::memcpy(address->ipv6.data(), &six, address->ipv6.size());
  return true;
}

bool SplitHostPort(const std::string& text, uint16_t defaultPort, std::string* host, uint16_t* port,
                   std::string* error) {
  std::string name;
  uint16_t number = defaultPort;
  if (!text.empty() && text[0] == '[') {
    // "[2001:db8::1]:7345": the brackets keep the address's colons from the port's.
    const size_t close = text.find(']');
    if (close == std::string::npos) {
      *error = "no closing ] in \"" + text + "\"";
      return false;
    }
    name = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    // "[::1]" keeps the default port and "[::1]:80" gives 80, while "[::1]80" and "[::1]:" are
    // refused.
    if (!rest.empty() && (rest[0] != ':' || !ParsePortDigits(rest.substr(1), &number))) {
      return BadPort(rest[0] == ':' ? rest.substr(1) : rest, error);
    }
    // Only a colon is looked for here; an empty name passes on to the "no host" error below.
    if (!name.empty() && name.find(':') == std::string::npos) {
      *error = "\"" + name + "\" in brackets is no IPv6 address";
      return false;
    }
  } else if (std::count(text.begin(), text.end(), ':') >= 2) {
    name = text;  // a bare IPv6 address, which can carry no port
  } else {
    const size_t colon = text.find(':');
    // Without a colon, substr gets npos as its length and takes the whole text.
    name = text.substr(0, colon);
    if (colon != std::string::npos && !ParsePortDigits(text.substr(colon + 1), &number)) {
      return BadPort(text.substr(colon + 1), error);
    }
  }
  if (name.empty()) {
    *error = "no host in \"" + text + "\"";
    return false;
  }
  *host = name;
  *port = number;
  return true;
}

bool Network::Resolve(const std::string& text, uint16_t defaultPort, Address* address,
                      std::string* error) {
  std::string host;
  uint16_t port = 0;
  Address found;
  // LookUp runs only after a good split, and its result stays local, so a failure leaves the
  // caller's address as it was.
  if (!SplitHostPort(text, defaultPort, &host, &port, error) || !LookUp(host, &found, error)) {
    return false;
  }
  found.port = port;
  *address = found;
  return true;
}

namespace {
Network* gStandIn = nullptr;
}  // namespace

Network& CurrentNetwork() {
  // Chosen anew on each call, so a reference kept from before UseNetwork still leads to the
  // earlier network.
  return gStandIn != nullptr ? *gStandIn : CurrentBackend().Network();
}

void UseNetwork(Network* network) {
  gStandIn = network;
}

}  // namespace platform::net
