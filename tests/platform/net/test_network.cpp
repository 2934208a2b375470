// SPDX-License-Identifier: GPL-3.0-or-later
// The network service: "HOST[:PORT]" read as the player types it, and the real UDP sockets on
// this machine's loopback, alone and under a simulated link.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/net/link.h"
#include "platform/net/network.h"
#include "platform/net/posix_network.h"
#include "platform/window/messages.h"

namespace platform::net {
namespace {

// Checks the reading and writing of addresses as text, then sends real datagrams between sockets
// of this machine. Sockets are opened on port 0, so the system picks a free port, and LocalAddress
// tells the peer where to send. ReceiveFrom never waits, so Receive and BecomesSet poll with short
// sleeps and a generous limit. The simulated link wraps a real socket but takes its time from a
// clock the test moves by hand, which makes its delays exact.
TEST(HostAndPort, SplitsAsTypedAndRefusesWhatIsNone) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
    const char* error;
  };
  // One colon splits host from port; several without brackets make the whole text an IPv6 address
  // with the default port. So "2001:db8::1" has no port of its own, and only "[2001:db8::1]:7400"
  // can give one.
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
      {"::1", true, "::1", kDefaultPort, ""},
      {"2001:db8::1", true, "2001:db8::1", kDefaultPort, ""},
      {"[2001:db8::1]:7400", true, "2001:db8::1", 7400, ""},
      {"[::1]", true, "::1", kDefaultPort, ""},
      {"[::1]:", false, "", 0, "bad port \"\" (1 to 65535)"},
      {"[::1]:70000", false, "", 0, "bad port \"70000\" (1 to 65535)"},
      {"[::1]7345", false, "", 0, "bad port \"7345\" (1 to 65535)"},
      {"[::1", false, "", 0, "no closing ] in \"[::1\""},
      {"[]:7345", false, "", 0, "no host in \"[]:7345\""},
      {"[example.org]:7345", false, "", 0, "\"example.org\" in brackets is no IPv6 address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each row: the refused rows expect an empty host, so "h:0" must not leave its "h"
    // behind.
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
  // Always filled to the full capacity, while size may come back larger than that for a cut
  // datagram; size is therefore no safe bound for reading bytes.
  bytes->assign(capacity, 0);
  for (int32_t i = 0; i < 10000; ++i) {
    if (socket.ReceiveFrom(from, bytes->data(), capacity, size)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Looks without waiting. The event resets itself when a wait succeeds, so a true answer also
// clears it, and the next true needs a new signal. Any other result, such as a waiting message,
// counts as not set.
bool IsSet(HANDLE event) {
  return MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT) == WAIT_OBJECT_0;
}

// Waits up to ten seconds (a busy machine) for the socket's watch to set the event.
bool BecomesSet(HANDLE event) {
  for (int32_t i = 0; i < 10000; ++i) {
    if (IsSet(event)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(SystemNetwork, ASocketSetsItsEventOnceForEachAskAndTellsHowLongADatagramWaited) {
  headless::Install();  // the waits look at the event without waiting
  Network& network = SystemNetwork();
  std::string error;
  auto a = network.Open(0, &error);
  auto b = network.Open(0, &error);
  ASSERT_NE(a, nullptr) << error;
  ASSERT_NE(b, nullptr) << error;
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const Address to{kLoopback, b->LocalAddress().port};
  const uint8_t word[] = {7};

  ASSERT_TRUE(b->SignalWhenReadable(event));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(IsSet(event)) << "nothing came";
  ASSERT_TRUE(a->SendTo(to, word, sizeof word));
  EXPECT_TRUE(BecomesSet(event));
  // Not asked again: the next datagram sets nothing.
  ASSERT_TRUE(a->SendTo(to, word, sizeof word));
  // Gives a wrong second signal time to show before the event is looked at.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(IsSet(event));
  // Asked again with datagrams waiting: set at once.
  ASSERT_TRUE(b->SignalWhenReadable(event));
  EXPECT_TRUE(BecomesSet(event));

  // The first of them has waited at least as long as this test slept since it came.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Address from;
  std::vector<uint8_t> bytes;
  size_t size = 0;
  ASSERT_TRUE(Receive(*b, &from, &bytes, 16, &size));
  // The first datagram is still unread and came before the sleeps of 30 and 50 ms, so it has
  // waited at least 80 ms. The upper limit catches a wait worked out from mismatched times.
  EXPECT_GE(b->LastWaitedMs(), 80u);
  EXPECT_LT(b->LastWaitedMs(), 10000u);

  // One socket, one event.
  const HANDLE other = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // The socket is bound to the event of its first ask; another event, or none, is refused.
  EXPECT_FALSE(b->SignalWhenReadable(other));
  EXPECT_FALSE(b->SignalWhenReadable(nullptr));
  b.reset();  // its watch ends before the event goes
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_TRUE(CloseHandle(other));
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
  EXPECT_EQ(at.port, b->LocalAddress().port);  // 127.0.0.1 or ::1, as the resolver prefers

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
  // Answers to the address the first datagram came from. Only 16 of the 300 bytes fit the
  // receiving buffer, yet the size must say 300.
  ASSERT_TRUE(b->SendTo(from, big.data(), big.size()));
  ASSERT_TRUE(Receive(*a, &from, &bytes, 16, &size));
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(from.port, b->LocalAddress().port);
}

TEST(HostAndPort, NumericAddressesReadAndWrittenInTheirOwnSpelling) {
  struct Case {
    const char* text;
    bool ok;
    const char* written;  // with port 7345
  };
  // Names are not looked up here, so "example.org" is refused. Writing shortens the zeros:
  // "2001:0db8:0000::0001" becomes "2001:db8::1". An IPv4 address mapped into IPv6 stays IPv6 and
  // keeps its brackets.
  const Case cases[] = {
      {"198.51.100.7", true, "198.51.100.7:7345"},
      {"2001:db8::1", true, "[2001:db8::1]:7345"},
      {"2001:0db8:0000::0001", true, "[2001:db8::1]:7345"},
      {"::ffff:10.0.0.2", true, "[::ffff:10.0.0.2]:7345"},
      {"256.1.1.1", false, ""},
      {"2001:db8::1::2", false, ""},
      {"example.org", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Address address;
    // Set before parsing, which must leave the port alone: the expected texts end in 7345.
    address.port = 7345;
    ASSERT_EQ(ParseIp(c.text, &address), c.ok);
    if (c.ok) {
      EXPECT_EQ(FormatAddress(address), c.written);
    }
  }
}

TEST(HostAndPort, OnlyLocalNetworksAddressesAreLocalAndOnlyGlobalOnesAreGlobal) {
  struct Case {
    const char* ip;
    bool local;
    bool globalIpv6;
  };
  const Case cases[] = {
      {"10.1.2.3", true, false},         {"172.16.0.1", true, false},
      {"172.31.255.255", true, false},   {"172.32.0.1", false, false},
      {"192.168.1.20", true, false},     {"169.254.9.9", true, false},
      {"127.0.0.1", true, false},        {"198.51.100.7", false, false},
      {"100.64.0.1", false, false},      {"::1", true, false},
      {"fe80::1", true, false},          {"fd12:3456::1", true, false},
      {"2001:db8::1", false, true},      {"3fff::1", false, true},
      {"4000::1", false, false},         {"ff02::1", false, false},
      {"::ffff:10.0.0.2", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ip);
    Address address;
    ASSERT_TRUE(ParseIp(c.ip, &address));
    EXPECT_EQ(IsLocalNetworkAddress(address), c.local);
    EXPECT_EQ(IsGlobalIpv6(address), c.globalIpv6);
  }
}

// The host's one socket hears an IPv4 and an IPv6 sender on the same port, and each answer
// goes back the way it came.
TEST(SystemNetwork, OnePortServesIPv4AndIPv6) {
  Network& network = SystemNetwork();
  std::string error;
  auto host = network.Open(0, &error);
  auto four = network.Open(0, &error);
  auto six = network.Open(0, &error);
  ASSERT_NE(host, nullptr) << error;
  Address v4;
  Address v6;
  ASSERT_TRUE(
      network.Resolve("127.0.0.1:" + std::to_string(host->LocalAddress().port), 1, &v4, &error));
  ASSERT_TRUE(
      network.Resolve("[::1]:" + std::to_string(host->LocalAddress().port), 1, &v6, &error));
  EXPECT_FALSE(v4.v6);
  EXPECT_TRUE(v6.v6);
  const uint8_t byte = 4;
  ASSERT_TRUE(four->SendTo(v4, &byte, 1));
  if (!six->SendTo(v6, &byte, 1)) {
    GTEST_SKIP() << "this machine has no IPv6 loopback";
  }
  Address from;
  std::vector<uint8_t> bytes;
  size_t size = 0;
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(Receive(*host, &from, &bytes, 16, &size));
    // The two datagrams may arrive in either order, so the sender's family decides what to expect.
    // The IPv4 sender must show up as a plain IPv4 address, not as one mapped into IPv6.
    if (from.v6) {
      EXPECT_EQ(FormatAddress(from), "[::1]:" + std::to_string(six->LocalAddress().port));
    } else {
      EXPECT_EQ(from, (Address{kLoopback, four->LocalAddress().port}));
    }
    ASSERT_TRUE(host->SendTo(from, &byte, 1));
  }
  EXPECT_TRUE(Receive(*four, &from, &bytes, 16, &size));
  EXPECT_TRUE(Receive(*six, &from, &bytes, 16, &size));
}

TEST(SystemNetwork, APortInUseCannotBeHad) {
  std::string error;
  auto first = SystemNetwork().Open(0, &error);
  ASSERT_NE(first, nullptr) << error;
  // The port the system gave the first socket, which stays open, so the second Open is sure to
  // meet a port in use.
  const uint16_t port = first->LocalAddress().port;
  EXPECT_EQ(SystemNetwork().Open(port, &error), nullptr);
  // Searching from position 0 for a match at 0 means "starts with"; the system's own reason after
  // the colon is left open.
  EXPECT_EQ(error.rfind("cannot use UDP port " + std::to_string(port) + ": ", 0), 0u) << error;
}

TEST(SimulatedLink, DelaysAndLosesWhatItSendsOverTheRealSocket) {
  std::string error;
  uint32_t clock = 1000;
  auto receiver = SystemNetwork().Open(0, &error);
  ASSERT_NE(receiver, nullptr) << error;
  const Address to{kLoopback, receiver->LocalAddress().port};
  // The delay is 50 ms and the clock starts at 1000, so the datagram is due at 1050: at 1049 it
  // must still be held, at 1050 it goes out.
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
  // Receiving on the link is also what sends its due datagrams, so this call is needed although
  // nothing is coming back to it.
  link.ReceiveFrom(&from, bytes.data(), bytes.size(), &size);
  ASSERT_TRUE(Receive(*receiver, &from, &bytes, 16, &size));
  EXPECT_EQ(size, 3u);

  // A loss of 100 makes the outcome certain: all ten datagrams are counted as lost and none
  // reaches the real socket.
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
