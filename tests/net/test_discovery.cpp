// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a waiting host on the local network: the probe and the answer as bytes from anyone,
// and a waiting session that answers without giving up its seat.
#include "net/Discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/fake_network.h"

namespace pv::net {
namespace {

using platform::headless::FakeNetwork;
using platform::net::Address;
using platform::net::kDefaultPort;
using platform::net::kLoopback;

// Runs a host session and two searches over a fake network whose time the tests move on a
// millisecond at a time, and checks probes and answers as plain bytes. The session test takes one
// host through three stages: found while waiting, silent to a probe from outside, silent to a
// second search once it plays. Each stage starts from the state the one before left, so their
// order matters. The byte tests need no network: they build a datagram, often damage it, and parse
// it with the nonce it should carry.
Identity Host() {
  Identity identity;
  identity.gameVersion = "1.2.0";
  identity.terms = GameTerms{33, 15};
  return identity;
}

TEST(Discovery, AWaitingHostAnswersEverySearchButGivesNoSeatAndAPlayingOneIsQuiet) {
  FakeNetwork network;
  std::string error;
  Session host(Role::Host, network.Open(kDefaultPort, &error), Address{}, Host(), network.Now());
  LanSearch search;
  ASSERT_TRUE(search.Start(network, kDefaultPort, 77, network.Now(), &error)) << error;
  // The host is polled before the search in each pass, and the loop must advance the clock itself,
  // since Done() is asked with the network's own time.
  for (uint32_t ms = 0; !search.Done(network.Now()); ++ms) {
    network.Advance(1);
    host.Poll(network.Now());
    search.Poll(network.Now());
  }
  ASSERT_EQ(search.Games().size(), 1u);  // probed four times, one game
  const FoundGame& game = search.Games().front();
  EXPECT_EQ(game.address, (Address{kLoopback, kDefaultPort}));
  EXPECT_EQ(game.gameVersion, "1.2.0");
  EXPECT_EQ(game.protocolVersion, kProtocolVersion);
  EXPECT_EQ(game.terms, (GameTerms{33, 15}));
  // The expected name is worked out from the machine running the test, cut to the limit, because
  // it differs from one machine to the next.
  EXPECT_EQ(game.name, platform::net::LocalHostName().substr(0, kMaxHostNameLength));
  EXPECT_EQ(host.State(), SessionState::Waiting);
  EXPECT_FALSE(host.HasPeer());

  // A search from beyond the local network (through a forwarded port) gets no answer.
  const uint64_t sent = network.Sent();
  const std::vector<uint8_t> probe = MakeProbe(79);
  network.Inject(Address{0xC6336407u, 40000}, Address{kLoopback, kDefaultPort}, probe.data(),
                 probe.size());
  for (uint32_t ms = 0; ms < 50; ++ms) {
    network.Advance(1);
    host.Poll(network.Now());
  }
  EXPECT_EQ(network.Sent(), sent);
  EXPECT_EQ(host.State(), SessionState::Waiting);

  // Once a joiner has the seat, nobody else hears of the game.
  Session join(Role::Join, network.Open(0, &error), Address{kLoopback, kDefaultPort}, Host(),
               network.Now());
  for (uint32_t ms = 0; ms < 200 && host.State() != SessionState::Playing; ++ms) {
    network.Advance(1);
    host.Poll(network.Now());
    join.Poll(network.Now());
  }
  ASSERT_EQ(host.State(), SessionState::Playing);
  LanSearch late;
  ASSERT_TRUE(late.Start(network, kDefaultPort, 78, network.Now(), &error));
  // The joiner is not polled in this loop. The host must keep its game through that as well as
  // ignore the search.
  for (uint32_t ms = 0; !late.Done(network.Now()); ++ms) {
    network.Advance(1);
    host.Poll(network.Now());
    late.Poll(network.Now());
  }
  EXPECT_TRUE(late.Games().empty());
  EXPECT_FALSE(host.Ended());
}

TEST(Discovery, AnAnswerIsNeverLargerThanTheProbeAndKeepsOnlyPrintableText) {
  Identity self = Host();
  self.gameVersion = std::string(40, 'v');
  // The control byte and the two bytes of the accented letter are dropped before the name is cut
  // to its limit. Cutting first would leave three letters fewer than the full length expected
  // below.
  const std::vector<uint8_t> answer =
      MakeAnswer(5, self, std::string("beach\x01\xC3\xA9") + std::string(60, 'h'));
  EXPECT_LE(answer.size(), kProbeBytes);
  FoundGame game;
  ASSERT_TRUE(ParseAnswer(answer.data(), answer.size(), 5, &game));
  EXPECT_EQ(game.gameVersion, std::string(kMaxVersionLength, 'v'));
  EXPECT_EQ(game.name, "beach" + std::string(kMaxHostNameLength - 5, 'h'));
  EXPECT_EQ(DescribeGame(game).rfind("beach", 0), 0u);
}

TEST(Discovery, HostileDatagramsAreRefusedWhole) {
  const std::vector<uint8_t> good = MakeAnswer(9, Host(), "hut");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // The length byte sits just before the three letters. Setting it to 4 promises one byte more
  // than the datagram holds.
  const size_t nameLength = good.size() - 4;  // "hut" is last
  const Case cases[] = {
      {"another probe's answer", with(6, 8)},
      {"a probe", MakeProbe(9)},
      {"no frame interval", with(12, 0)},
      {"a name running past the end", with(nameLength, 4)},
      {"a name too long to be one", with(nameLength, 200)},
      {"a name not printable", with(good.size() - 1, 0x07)},
      {"bytes after the name", trailing},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FoundGame game;
    EXPECT_FALSE(ParseAnswer(c.bytes.data(), c.bytes.size(), 9, &game));
  }
  uint32_t nonce = 0;
  std::vector<uint8_t> shortProbe = MakeProbe(3);
  shortProbe.pop_back();
  EXPECT_FALSE(ParseProbe(shortProbe.data(), shortProbe.size(), &nonce));
  // An answer must not pass for a probe, just as the case "a probe" above must not pass for an
  // answer.
  EXPECT_FALSE(ParseProbe(good.data(), good.size(), &nonce));
  const std::vector<uint8_t> probe = MakeProbe(3);
  ASSERT_TRUE(ParseProbe(probe.data(), probe.size(), &nonce));
  EXPECT_EQ(nonce, 3u);
}

}  // namespace
}  // namespace pv::net
