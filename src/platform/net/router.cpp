// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/router.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <natpmp.h>
#include <sys/select.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::net {
namespace {

// Each of the four kinds of device it looks for waits this long when none answers.
constexpr int kDiscoverMs = 1000;
// NAT-PMP doubles its wait on each retry, up to a minute in all; a router that has not
// answered in a few seconds will not.
constexpr auto kNatPmpPatience = std::chrono::milliseconds(3000);
constexpr char kDescription[] = "Puffin Volley";

bool CheckExternal(const std::string& text, uint16_t port, RouterMapping* mapping) {
  Address external;
  // A router behind another NAT says its private address, 0.0.0.0 or nothing for it.
  if (text.empty()) {
    mapping->why = "the router has no public address of its own";
    mapping->behindAnotherRouter = true;
    return false;
  }
  if (!ParseIp(text, &external) || external.v6) {
    mapping->why = "the router gave no usable address";
    return false;
  }
  if (!IsPublicIpv4(external)) {
    mapping->why = external.ipv4 == 0
                       ? "the router has no public address of its own"
                       : "the router's own address " + FormatIp(external) + " is private";
    mapping->behindAnotherRouter = true;
    return false;
  }
  external.port = port;
  mapping->external = external;
  return true;
}

bool MapWithUpnp(uint16_t port, uint32_t leaseSeconds, RouterMapping* mapping) {
  int error = 0;
  UPNPDev* devices = upnpDiscover(kDiscoverMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
  if (devices == nullptr) {
    return false;
  }
  UPNPUrls urls{};
  IGDdatas data{};
  char lanAddress[64] = {};
  const int found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
  freeUPNPDevlist(devices);
  bool ok = false;
  // A router with a private outside address is found, but as not connected.
  if (found == 2) {
    char externalText[40] = {};
    mapping->localIp = lanAddress;
    if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, externalText) == 0) {
      CheckExternal(externalText, port, mapping);
    }
    if (!mapping->behindAnotherRouter) {
      mapping->why = "the router says it is not connected";
    }
  }
  if (found == 1) {
    char externalText[40] = {};
    const std::string portText = std::to_string(port);
    const std::string lease = std::to_string(leaseSeconds);
    mapping->localIp = lanAddress;
    if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, externalText) != 0) {
      mapping->why = "the router did not say its address";
    } else if (CheckExternal(externalText, port, mapping)) {
      int result = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, portText.c_str(),
                                       portText.c_str(), lanAddress, kDescription, "UDP", nullptr,
                                       lease.c_str());
      if (result == 725) {  // only mappings without a lease: one is taken back at the end anyway
        result =
            UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, portText.c_str(),
                                portText.c_str(), lanAddress, kDescription, "UDP", nullptr, "0");
      }
      ok = result == 0;
      if (ok) {
        mapping->method = "UPnP";
        mapping->controlUrl = urls.controlURL;
        mapping->serviceType = data.first.servicetype;
      } else {
        mapping->why = "the router refused (UPnP error " + std::to_string(result) + ")";
      }
    }
  }
  if (found != 0) {
    FreeUPNPUrls(&urls);
  }
  return ok;
}

// One NAT-PMP answer of `type`, waiting at most kNatPmpPatience. `failure`, when given, says
// whether the router answered that it has no public address itself ("network failure").
bool NatPmpAnswer(natpmp_t* natpmp, uint16_t type, natpmpresp_t* answer, bool* failure = nullptr) {
  const auto giveUp = std::chrono::steady_clock::now() + kNatPmpPatience;
  for (;;) {
    timeval timeout{};
    if (getnatpmprequesttimeout(natpmp, &timeout) < 0) {
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    if (timeout.tv_sec * 1000000 + timeout.tv_usec > left.count()) {
      timeout.tv_sec = static_cast<time_t>(left.count() / 1000000);
      timeout.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(natpmp->s, &readable);
    select(natpmp->s + 1, &readable, nullptr, nullptr, &timeout);
    const int result = readnatpmpresponseorretry(natpmp, answer);
    if (result == NATPMP_TRYAGAIN) {
      continue;
    }
    if (failure != nullptr) {
      *failure = result == NATPMP_ERR_NETWORKFAILURE;
    }
    return result >= 0 && answer->type == type && answer->resultcode == 0;
  }
}

bool MapWithNatPmp(uint16_t port, uint32_t leaseSeconds, RouterMapping* mapping) {
  natpmp_t natpmp{};
  if (initnatpmp(&natpmp, 0, 0) < 0) {
    return false;
  }
  natpmpresp_t answer{};
  bool ok = false;
  bool noPublicAddress = false;
  const bool gotAddress =
      sendpublicaddressrequest(&natpmp) >= 0 &&
      NatPmpAnswer(&natpmp, NATPMP_RESPTYPE_PUBLICADDRESS, &answer, &noPublicAddress);
  if (noPublicAddress) {
    CheckExternal("", port, mapping);
  }
  if (gotAddress) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &answer.pnu.publicaddress.addr, text, sizeof text);
    if (CheckExternal(text, port, mapping) &&
        sendnewportmappingrequest(&natpmp, NATPMP_PROTOCOL_UDP, port, port, leaseSeconds) >= 0 &&
        NatPmpAnswer(&natpmp, NATPMP_RESPTYPE_UDPPORTMAPPING, &answer)) {
      // The router may forward another outside port than the one asked for.
      mapping->external.port = answer.pnu.newportmapping.mappedpublicport;
      mapping->method = "NAT-PMP";
      ok = mapping->external.port != 0;
    }
  }
  closenatpmp(&natpmp);
  return ok;
}

// Whether IPv4 has a default route: without one there is no router to ask (and the UPnP
// library would print its failed sends on the player's terminal).
bool HasDefaultRoute() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the column names
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string interface;
    std::string destination;
    if (fields >> interface >> destination && destination == "00000000") {
      return true;
    }
  }
  return false;
}

}  // namespace

RouterMapping MapPortOnRouter(uint16_t port, uint32_t leaseSeconds) {
  RouterMapping mapping;
  mapping.localPort = port;
  if (!HasDefaultRoute()) {
    mapping.why = "this machine has no route to a router";
    return mapping;
  }
  mapping.forwarded =
      MapWithUpnp(port, leaseSeconds, &mapping) || MapWithNatPmp(port, leaseSeconds, &mapping);
  if (!mapping.forwarded && mapping.why.empty()) {
    mapping.why = "no router answered UPnP or NAT-PMP";
  }
  return mapping;
}

void UnmapPortOnRouter(const RouterMapping& mapping) {
  if (!mapping.forwarded) {
    return;
  }
  const std::string portText = std::to_string(mapping.external.port);
  if (mapping.method == "UPnP") {
    UPNP_DeletePortMapping(mapping.controlUrl.c_str(), mapping.serviceType.c_str(),
                           portText.c_str(), "UDP", nullptr);
    return;
  }
  natpmp_t natpmp{};
  if (initnatpmp(&natpmp, 0, 0) < 0) {
    return;
  }
  natpmpresp_t answer{};
  // A lease of 0 takes the mapping of this private port back.
  if (sendnewportmappingrequest(&natpmp, NATPMP_PROTOCOL_UDP, mapping.localPort, 0, 0) >= 0) {
    NatPmpAnswer(&natpmp, NATPMP_RESPTYPE_UDPPORTMAPPING, &answer);
  }
  closenatpmp(&natpmp);
}

}  // namespace platform::net
