#include "platform/net/network.h"

#include "platform/backend.h"

namespace platform::net {

std::string FormatAddress(const Address& address) {
  return std::to_string(address.ipv4 >> 24) + "." + std::to_string((address.ipv4 >> 16) & 0xFF) +
         "." + std::to_string((address.ipv4 >> 8) & 0xFF) + "." +
         std::to_string(address.ipv4 & 0xFF) + ":" + std::to_string(address.port);
}

bool SplitHostPort(const std::string& text, uint16_t defaultPort, std::string* host, uint16_t* port,
                   std::string* error) {
  const size_t colon = text.find(':');
  if (text.find('[') != std::string::npos ||
      (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)) {
    *error = "\"" + text + "\" looks like an IPv6 address; give an IPv4 address or a host name";
    return false;
  }
  const std::string name = text.substr(0, colon);
  if (name.empty()) {
    *error = "no host in \"" + text + "\"";
    return false;
  }
  uint32_t number = defaultPort;
  if (colon != std::string::npos) {
    const std::string digits = text.substr(colon + 1);
    number = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9' || number > 65535) {
        number = 0;
        break;
      }
      number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    if (digits.empty() || number == 0 || number > 65535) {
      *error = "bad port \"" + digits + "\" (1 to 65535)";
      return false;
    }
  }
  *host = name;
  *port = static_cast<uint16_t>(number);
  return true;
}

bool Network::Resolve(const std::string& text, uint16_t defaultPort, Address* address,
                      std::string* error) {
  std::string host;
  uint16_t port = 0;
  uint32_t ipv4 = 0;
  if (!SplitHostPort(text, defaultPort, &host, &port, error) || !LookUp(host, &ipv4, error)) {
    return false;
  }
  address->ipv4 = ipv4;
  address->port = port;
  return true;
}

Network& CurrentNetwork() {
  return CurrentBackend().Network();
}

}  // namespace platform::net
