// SPDX-License-Identifier: GPL-3.0-or-later
// Two sessions on this machine's real UDP, 127.0.0.1 with ports the system picks: the
// handshake and a hundred ticks of play, in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "net/Session.h"
#include "platform/net/posix_network.h"
#include "scripted_copy.h"

namespace pv::net {
namespace {

// Plays two sessions against each other over real sockets and compares both with a one-machine run
// of the same scripts. Both copies run in this one thread, a Frame() each per pass, with the
// steady clock cut to 32 bits as their time. Elapsed times are unsigned differences, so they stay
// right when that value wraps.
uint32_t RealMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TEST(OnlineLoopback, TwoCopiesPlayOverRealUdp) {
  platform::net::Network& network = platform::net::SystemNetwork();
  std::string error;
  Identity self;
  self.terms = GameTerms{5, 15};
  // Port 0 lets the system choose. The chosen port must be read for hostAddress before the socket
  // is moved into the host session.
  auto hostSocket = network.Open(0, &error);
  ASSERT_NE(hostSocket, nullptr) << error;
  platform::net::Address hostAddress;
  ASSERT_TRUE(network.Resolve("127.0.0.1:" + std::to_string(hostSocket->LocalAddress().port), 7345,
                              &hostAddress, &error))
      << error;
  Session host(Role::Host, std::move(hostSocket), {}, self, RealMilliseconds());
  Session join(Role::Join, network.Open(0, &error), hostAddress, self, RealMilliseconds());
  testing::ScriptedCopy hostGame(&host, 1);
  testing::ScriptedCopy joinGame(&join, 2);

  // 100 ticks take 4 s; the bound only stops a run that never gets there, on a busy machine too.
  const uint32_t start = RealMilliseconds();
  while ((host.ConfirmedTicks() < 100 || join.ConfirmedTicks() < 100) &&
         RealMilliseconds() - start < 60000 && !host.Ended() && !join.Ended()) {
    hostGame.Frame(RealMilliseconds());
    joinGame.Frame(RealMilliseconds());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(host.Ended()) << host.EndLine();
  ASSERT_FALSE(join.Ended()) << join.EndLine();
  ASSERT_GE(host.ConfirmedTicks(), 100u);
  ASSERT_GE(join.ConfirmedTicks(), 100u);
  EXPECT_EQ(host.Peer(),
            (platform::net::Address{platform::net::kLoopback, join.LocalAddress().port}));
  const std::vector<uint64_t> want = testing::OneMachineStates(1, 2, 100);
  // The state at [t] rests on ticks 0 to t-1, so 100 confirmed ticks settle [0] to [100]; later
  // states may still hold guesses. An error carries into every later state, so the first mismatch
  // names where it began.
  for (uint32_t t = 0; t <= 100; ++t) {
    ASSERT_EQ(hostGame.States()[t], want[t]) << "tick " << t;
    ASSERT_EQ(joinGame.States()[t], want[t]) << "tick " << t;
  }

  // Only the host is polled from here, so what Quit() itself sends must be enough to tell it.
  join.Quit();
  const uint32_t quitAt = RealMilliseconds();
  while (!host.Ended() && RealMilliseconds() - quitAt < 20000) {
    host.Poll(RealMilliseconds());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(host.GetEndReason(), EndReason::PeerQuit);
}

}  // namespace
}  // namespace pv::net
