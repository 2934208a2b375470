// The simulated link's narrow pipe and its outages: datagrams queue behind each other at the
// link's rate, a full queue loses them, and an outage loses all that is sent inside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/net/link.h"

namespace platform::net {
namespace {

std::vector<uint32_t> Arrivals(DelayLine* line, uint32_t until) {
  std::vector<uint32_t> due;
  Datagram datagram;
  for (uint32_t now = 0; now <= until; ++now) {
    while (line->TakeDue(now, &datagram)) {
      due.push_back(datagram.due);
    }
  }
  return due;
}

TEST(SimulatedLink, ANarrowLinkQueuesDatagramsAndLosesWhatAFullQueueCannotHold) {
  // 24 kbit/s: 32 bytes and the 28 of the headers take 20 ms each.
  LinkConditions conditions;
  conditions.delayMs = 10;
  conditions.rateBitsPerSecond = 24000;
  DelayLine line;
  line.SetConditions(conditions);
  const uint8_t bytes[32] = {};
  const uint32_t burst = kMostQueuedMs / 20 + 5;
  for (uint32_t i = 0; i < burst; ++i) {
    line.Send({}, {}, bytes, sizeof bytes, 0);
  }
  const std::vector<uint32_t> due = Arrivals(&line, 2000);
  ASSERT_EQ(due.size(), kMostQueuedMs / 20 + 1);
  for (size_t i = 0; i < due.size(); ++i) {
    EXPECT_EQ(due[i], 10 + 20 * (i + 1)) << i;
  }
  EXPECT_EQ(line.Lost(), burst - due.size());
  // Once the queue has gone out, the next waits for nothing but its own time on the wire.
  line.Send({}, {}, bytes, sizeof bytes, 3000);
  EXPECT_EQ(Arrivals(&line, 4000), (std::vector<uint32_t>{3030}));
}

TEST(SimulatedLink, AnOutageLosesEverythingSentInsideIt) {
  LinkConditions conditions;
  conditions.outageFromMs = 100;
  conditions.outageForMs = 50;
  DelayLine line;
  line.SetConditions(conditions);
  const uint8_t byte = 0;
  for (const uint32_t at : {99u, 100u, 149u, 150u}) {
    line.Send({}, {}, &byte, 1, at);
  }
  EXPECT_EQ(Arrivals(&line, 200), (std::vector<uint32_t>{99, 150}));
  EXPECT_EQ(line.Lost(), 2u);
}

}  // namespace
}  // namespace platform::net
