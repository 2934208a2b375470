// SPDX-License-Identifier: GPL-3.0-or-later
// The waiting host's request to its router: the answer comes from another thread while the
// game goes on, the player is told what to pass on or what to open by hand, and a mapping made
// is taken back at the end.
#include "net/PortMapping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/backends/headless/fake_network.h"

namespace pv::net {
namespace {

using platform::net::Address;
using platform::net::RouterMapping;

bool WaitForAnswer(const PortMapping& mapping) {
  for (int32_t i = 0; i < 2000 && mapping.GetState() == PortMapping::State::Asking; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return mapping.GetState() != PortMapping::State::Asking;
}

TEST(PortMapping, AForwardingRouterIsNamedToThePlayerAndTakenBackAtTheEnd) {
  platform::headless::FakeNetwork network;
  RouterMapping answer;
  answer.forwarded = true;
  answer.method = "UPnP";
  answer.external = Address{0xC6336407u, 7345};  // 198.51.100.7
  network.SetRouter(answer);
  {
    PortMapping mapping(network, 7345);
    ASSERT_TRUE(WaitForAnswer(mapping));
    EXPECT_EQ(mapping.GetState(), PortMapping::State::Forwarded);
    EXPECT_EQ(mapping.Line("K3F9QX"), "tell the other player: 198.51.100.7:7345 code K3F9QX");
    // A host that changed its code after a flood names the new one.
    EXPECT_EQ(mapping.Line("M7P2XR"), "tell the other player: 198.51.100.7:7345 code M7P2XR");
    EXPECT_TRUE(network.RouterForwards());
  }
  EXPECT_FALSE(network.RouterForwards());
}

TEST(PortMapping, WithoutARouterThePlayerIsToldWhatToOpenByHand) {
  platform::headless::FakeNetwork network;
  PortMapping mapping(network, 7400);
  ASSERT_TRUE(WaitForAnswer(mapping));
  EXPECT_EQ(mapping.GetState(), PortMapping::State::NotForwarded);
  EXPECT_EQ(mapping.Line(),
            "the router did not forward UDP port 7400 (no router on this network): forward it by "
            "hand to this machine");
}

TEST(PortMapping, EachAnswerHasItsLine) {
  struct Case {
    const char* what;
    bool forwarded;
    Address external;
    const char* localIp;
    const char* why;
    bool behindAnotherRouter;
    const char* line;
  };
  const Case cases[] = {
      {"another outside port", true, Address{0xCB007105u, 40001}, "", "", false,
       "tell the other player: 203.0.113.5:40001"},
      {"refused, the inside address known", false, Address{}, "192.168.1.20",
       "the router refused (UPnP error 718)", false,
       "the router did not forward UDP port 7345 (the router refused (UPnP error 718)): forward "
       "it by hand to 192.168.1.20"},
      {"behind another router", false, Address{}, "192.168.1.20",
       "the router's own address 10.0.0.2 is private", true,
       "the router answered, but another router stands in front of it (the router's own "
       "address 10.0.0.2 is private): play over IPv6, or forward UDP port 7345 on the outer "
       "router to this router, and on this router to 192.168.1.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RouterMapping mapping;
    mapping.forwarded = c.forwarded;
    mapping.external = c.external;
    mapping.localIp = c.localIp;
    mapping.why = c.why;
    mapping.behindAnotherRouter = c.behindAnotherRouter;
    EXPECT_EQ(PortMapping::LineFor(mapping, 7345), c.line);
  }
}

}  // namespace
}  // namespace pv::net
