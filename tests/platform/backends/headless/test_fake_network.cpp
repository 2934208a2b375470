// The headless backend's network: datagrams in memory on the virtual clock, with the delays,
// overtaking, losses and duplicates a test sets, repeatable from their seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backends/headless/fake_network.h"
#include "platform/backends/headless/headless.h"

namespace platform::headless {
namespace {

using net::Address;
using net::Datagram;
using net::kLoopback;

// Sends datagrams numbered 0..count-1 from `from` to `to`, one a millisecond, then lets a
// second pass and returns the numbers in the order they arrived.
std::vector<uint8_t> Exchange(FakeNetwork& network, net::DatagramSocket& from,
                              net::DatagramSocket& to, int32_t count) {
  // Duplicates appear as often as they arrive and lost numbers are missing, so the result shows
  // order, losses and copies all at once. The numbers are single bytes and stay distinct only up
  // to a count of 256.
  std::vector<uint8_t> arrived;
  uint8_t buffer[8];
  Address sender;
  size_t size = 0;
  // The extra 1000 turns send nothing and only let the delayed datagrams arrive, so delays have to
  // stay below a second to be seen.
  for (int32_t ms = 0; ms < count + 1000; ++ms) {
    if (ms < count) {
      const uint8_t number = static_cast<uint8_t>(ms);
      from.SendTo(to.LocalAddress(), &number, 1);
    }
    network.Advance(1);
    // Reads until nothing is left, as several datagrams can fall due in the same millisecond.
    // Reading one per turn would shift the rest to later turns.
    while (to.ReceiveFrom(&sender, buffer, sizeof buffer, &size)) {
      EXPECT_EQ(sender, from.LocalAddress());
      arrived.push_back(buffer[0]);
    }
  }
  return arrived;
}

TEST(FakeNetwork, ConditionsDelayReorderLoseAndDuplicateRepeatably) {
  struct Case {
    const char* what;
    net::LinkConditions conditions;
    // Bounds instead of an exact number, because the loss is random: a tenth of 200 leaves about
    // 180, and 160 to 195 allows for chance. Where chance plays no part, both bounds are equal.
    size_t lowest, highest;  // how many arrive of 200
    bool inOrder;
  };
  const Case cases[] = {
      {"a perfect link", {}, 200, 200, true},
      {"delay alone keeps the order", {40, 0, 0, 0, 1}, 200, 200, true},
      {"jitter lets some overtake", {40, 30, 0, 0, 1}, 200, 200, false},
      {"a tenth lost", {0, 0, 10, 0, 3}, 160, 195, true},
      {"all lost", {0, 0, 100, 0, 1}, 0, 0, true},
      {"every one twice", {0, 0, 0, 100, 1}, 400, 400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> runs[2];
    for (std::vector<uint8_t>& run : runs) {
      // A new network for each run starts again from the seed in the conditions. With a shared
      // one, the second run would carry on where the first left off.
      FakeNetwork network;
      network.SetConditions(c.conditions);
      std::string error;
      auto a = network.Open(0, &error);
      auto b = network.Open(0, &error);
      run = Exchange(network, *a, *b, 200);
      // Sent counts calls to SendTo, while Delivered counts copies that arrive. With every
      // datagram doubled they are 200 and 400.
      EXPECT_EQ(network.Sent(), 200u);
      EXPECT_EQ(network.Delivered(), run.size());
    }
    EXPECT_EQ(runs[0], runs[1]);  // the same seed, the same fates
    EXPECT_GE(runs[0].size(), c.lowest);
    EXPECT_LE(runs[0].size(), c.highest);
    // is_sorted accepts equal neighbours and an empty list, so doubled datagrams and a link that
    // loses everything both count as in order.
    EXPECT_EQ(std::is_sorted(runs[0].begin(), runs[0].end()), c.inOrder);
  }
}

TEST(FakeNetwork, ARuleDecidesEachDatagram) {
  FakeNetwork network;
  std::string error;
  auto a = network.Open(0, &error);
  auto b = network.Open(0, &error);
  network.SetRule([](const Datagram& d, uint64_t index) {
    EXPECT_EQ(d.bytes.size(), 1u);
    // Each Fate is a number of copies and an extra delay in milliseconds. The table has four
    // entries, so this rule must not meet a fifth datagram.
    const FakeNetwork::Fate fates[] = {{1, 5}, {0, 0}, {2, 0}, {1, 0}};
    return fates[index];
  });
  // Number 0 leaves at 0 ms and is held for 5, number 1 is lost, number 2 arrives twice at once
  // and number 3 once. Number 0 comes in last, after all of them.
  EXPECT_EQ(Exchange(network, *a, *b, 4), (std::vector<uint8_t>{2, 2, 3, 0}));
  EXPECT_EQ(network.Lost(), 1u);
}

TEST(FakeNetwork, PortsLikeTheSystemsAndNobodyListeningLosesTheDatagram) {
  FakeNetwork network;
  std::string error;
  auto host = network.Open(7345, &error);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->LocalAddress(), (Address{kLoopback, 7345}));
  // A port in use gives a null socket and a message, and the first socket keeps the port.
  EXPECT_EQ(network.Open(7345, &error), nullptr);
  EXPECT_EQ(error, "cannot use UDP port 7345: Address already in use");
  auto a = network.Open(0, &error);
  auto b = network.Open(0, &error);
  EXPECT_GE(a->LocalAddress().port, 49152);
  EXPECT_NE(a->LocalAddress().port, b->LocalAddress().port);
  const uint8_t byte = 1;
  // Destroying the socket closes its port, so the next datagram sent there has nobody to receive
  // it.
  host.reset();
  a->SendTo(Address{kLoopback, 7345}, &byte, 1);
  // The port is open but the machine is another one, so a receiver has to match in both address
  // and port.
  a->SendTo(Address{0x0A000001, b->LocalAddress().port}, &byte, 1);  // no such machine
  // Both count as lost as soon as they are sent; the clock has not moved.
  EXPECT_EQ(network.Lost(), 2u);
  EXPECT_NE(network.Open(7345, &error), nullptr);  // free again

  Address found;
  EXPECT_TRUE(network.LookUp("localhost", &found, &error));
  EXPECT_EQ(found, (Address{kLoopback, 0}));
  EXPECT_TRUE(network.LookUp("192.168.1.20", &found, &error));
  // The first number of the dotted form is the top byte: 192 is 0xC0 and the final 20 is 0x14. The
  // port stays 0 for the caller to fill in.
  EXPECT_EQ(found, (Address{0xC0A80114u, 0}));
  EXPECT_FALSE(network.LookUp("puffin.example", &found, &error));
  EXPECT_EQ(error, "cannot find host puffin.example");
}

TEST(FakeNetwork, TheHeadlessBackendsNetworkRunsOnItsVirtualClock) {
  HeadlessBackend& backend = Install();
  ASSERT_EQ(&net::CurrentNetwork(), &backend.FakeNet());
  backend.FakeNet().SetConditions(net::LinkConditions{20, 0, 0, 0, 1});
  std::string error;
  auto a = net::CurrentNetwork().Open(0, &error);
  auto b = net::CurrentNetwork().Open(0, &error);
  const uint8_t byte = 9;
  a->SendTo(b->LocalAddress(), &byte, 1);
  uint8_t buffer[4];
  Address from;
  size_t size = 0;
  // One millisecond short of the 20 ms delay nothing may arrive, and the next one brings the
  // datagram. This ties the network to the backend's clock, as only the backend is advanced here.
  backend.Advance(19);
  EXPECT_FALSE(b->ReceiveFrom(&from, buffer, sizeof buffer, &size));
  backend.Advance(1);
  EXPECT_TRUE(b->ReceiveFrom(&from, buffer, sizeof buffer, &size));

  backend.UseSystemNetwork(true);
  EXPECT_NE(&net::CurrentNetwork(), &backend.FakeNet());
}

}  // namespace
}  // namespace platform::headless
