// SPDX-License-Identifier: GPL-3.0-or-later
// A socket's watch against the game thread: asked again and again while datagrams come from
// another thread, and closed while it waits; the thread sanitizer build runs it to show the
// watch, the event and the reader share nothing unguarded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/backends/headless/headless.h"
#include "platform/net/network.h"
#include "platform/net/posix_network.h"
#include "platform/window/messages.h"

namespace platform::net {
namespace {

TEST(SocketWatchRace, AskedReadAndClosedWhileDatagramsCome) {
  headless::Install();
  Network& network = SystemNetwork();
  std::string error;
  auto sender = network.Open(0, &error);
  ASSERT_NE(sender, nullptr) << error;
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  for (int32_t round = 0; round < 20; ++round) {
    auto reader = network.Open(0, &error);
    ASSERT_NE(reader, nullptr) << error;
    const Address to{kLoopback, reader->LocalAddress().port};
    std::atomic<bool> done{false};
    std::thread sending([&] {
      const uint8_t word[] = {1};
      for (int32_t i = 0; i < 200 && !done; ++i) {
        sender->SendTo(to, word, sizeof word);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    int32_t read = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read < 20 && std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(reader->SignalWhenReadable(event));
      if (MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT) != WAIT_OBJECT_0) {
        std::this_thread::yield();
        continue;
      }
      uint8_t buffer[16];
      Address from;
      size_t size = 0;
      while (reader->ReceiveFrom(&from, buffer, sizeof buffer, &size)) {
        ++read;
      }
    }
    EXPECT_GE(read, 20);
    ASSERT_TRUE(reader->SignalWhenReadable(event));
    reader.reset();  // closed while its watch waits
    done = true;
    sending.join();
  }
  EXPECT_TRUE(CloseHandle(event));
}

}  // namespace
}  // namespace platform::net
