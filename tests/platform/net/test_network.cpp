// The network service: "HOST[:PORT]" read as the player types it, and the real UDP sockets on
// this machine's loopback, alone and under a simulated link.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/link.h"
#include "platform/net/network.h"
#include "platform/net/posix_network.h"

namespace platform::net {
namespace {

TEST(HostAndPort, SplitsAsTypedAndRefusesWhatIsNone) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
    const char* error;
  };
  const Case cases[] = {
      {"example.org", true, "example.org", kDefaultPort, ""},
      {"10.0.0.2:9000", true, "10.0.0.2", 9000, ""},
      {"h:65535", true, "h", 65535, ""},
      {"h:0", false, "", 0, "bad port \"0\" (1 to 65535)"},
      {"h:65536", false, "", 0, "bad port \"65536\" (1 to 65535)"},
      {"h:99999999999999999999", false, "", 0, "bad port \"99999999999999999999\" (1 to 65535)"},
      {"h:", false, "", 0, "bad port \"\" (1 to 65535)"},
      {"h:7a", false, "", 0, "bad port \"7a\" (1 to 65535)"},
      {":7345", false, "", 0, "no host in \":7345\""},
      {"", false, "", 0, "no host in \"\""},
      {"::1", false, "", 0,
       "\"::1\" looks like an IPv6 address; give an IPv4 address or a host name"},
      {"[::1]:7345", false, "", 0,
       "\"[::1]:7345\" looks like an IPv6 address; give an IPv4 address or a host name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host;
    uint16_t port = 0;
    std::string error;
    EXPECT_EQ(SplitHostPort(c.text, kDefaultPort, &host, &port, &error), c.ok);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(error, c.error);
    if (c.ok) {
      EXPECT_EQ(port, c.port);
    }
  }
}

// Takes one datagram, waiting up to ten seconds (a busy machine) for the loopback to deliver it.
bool Receive(DatagramSocket& socket, Address* from, std::vector<uint8_t>* bytes, size_t capacity,
             size_t* size) {
  bytes->assign(capacity, 0);
  for (int32_t i = 0; i < 10000; ++i) {
    if (socket.ReceiveFrom(from, bytes->data(), capacity, size)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(SystemNetwork, LoopbackDatagramsBothWaysWithTheirSenderAndTrueSize) {
  Network& network = SystemNetwork();
  std::string error;
  auto a = network.Open(0, &error);
  auto b = network.Open(0, &error);
  ASSERT_NE(a, nullptr) << error;
  ASSERT_NE(b, nullptr) << error;
  ASSERT_NE(a->LocalAddress().port, 0);
  ASSERT_NE(a->LocalAddress().port, b->LocalAddress().port);
  Address at;
  ASSERT_TRUE(
      network.Resolve("localhost:" + std::to_string(b->LocalAddress().port), 1, &at, &error))
      << error;
  EXPECT_EQ(at, (Address{kLoopback, b->LocalAddress().port}));

  Address from;
  std::vector<uint8_t> bytes(16);
  size_t size = 0;
  EXPECT_FALSE(b->ReceiveFrom(&from, bytes.data(), bytes.size(), &size));  // never waits

  const uint8_t hello[] = {'P', 'V', 1};
  ASSERT_TRUE(a->SendTo(at, hello, sizeof hello));
  ASSERT_TRUE(Receive(*b, &from, &bytes, 16, &size));
  EXPECT_EQ(size, sizeof hello);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(from, (Address{kLoopback, a->LocalAddress().port}));

  // A datagram longer than the buffer reports its true size, so it can be refused whole.
  const std::vector<uint8_t> big(300, 7);
  ASSERT_TRUE(b->SendTo(from, big.data(), big.size()));
  ASSERT_TRUE(Receive(*a, &from, &bytes, 16, &size));
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(from.port, b->LocalAddress().port);
}

TEST(SystemNetwork, APortInUseCannotBeHad) {
  std::string error;
  auto first = SystemNetwork().Open(0, &error);
  ASSERT_NE(first, nullptr) << error;
  const uint16_t port = first->LocalAddress().port;
  EXPECT_EQ(SystemNetwork().Open(port, &error), nullptr);
  EXPECT_EQ(error.rfind("cannot use UDP port " + std::to_string(port) + ": ", 0), 0u) << error;
}

TEST(SimulatedLink, DelaysAndLosesWhatItSendsOverTheRealSocket) {
  std::string error;
  uint32_t clock = 1000;
  auto receiver = SystemNetwork().Open(0, &error);
  ASSERT_NE(receiver, nullptr) << error;
  const Address to{kLoopback, receiver->LocalAddress().port};
  SimulatedLinkSocket link(SystemNetwork().Open(0, &error), LinkConditions{50, 0, 0, 0, 1},
                           [&clock] { return clock; });
  const uint8_t datagram[] = {1, 2, 3};
  link.SendTo(to, datagram, sizeof datagram);
  Address from;
  std::vector<uint8_t> bytes(16);
  size_t size = 0;
  clock += 49;
  link.ReceiveFrom(&from, bytes.data(), bytes.size(), &size);  // nothing due: nothing goes out
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(receiver->ReceiveFrom(&from, bytes.data(), bytes.size(), &size));
  clock += 1;
  link.ReceiveFrom(&from, bytes.data(), bytes.size(), &size);
  ASSERT_TRUE(Receive(*receiver, &from, &bytes, 16, &size));
  EXPECT_EQ(size, 3u);

  SimulatedLinkSocket lossy(SystemNetwork().Open(0, &error), LinkConditions{0, 0, 100, 0, 1},
                            [&clock] { return clock; });
  for (int32_t i = 0; i < 10; ++i) {
    lossy.SendTo(to, datagram, sizeof datagram);
  }
  EXPECT_EQ(lossy.Line().Lost(), 10u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(receiver->ReceiveFrom(&from, bytes.data(), bytes.size(), &size));
}

}  // namespace
}  // namespace platform::net
