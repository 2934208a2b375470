// SPDX-License-Identifier: GPL-3.0-or-later
// The message loop on the headless window system and its virtual clock, which moves only when
// the program sleeps or waits: a loop that polled instead of resting would never see time pass.
#include "app/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// An idle target that runs a frame every `interval` ms, as the game's frame tick does, and asks
// the program to end after `frames` frames.
class Ticker final : public pv::Window, public pv::IdleSchedule {
 public:
  Ticker(uint32_t interval, int32_t frames)
      : interval_(interval), frames_(frames), last_(timeGetTime()) {}

  bool OnIdle() override {
    ++idleCalls;
    if (idleCalls > 10 * frames_ + 10) {
      PostQuitMessage(0);  // polling, not resting: stop the test rather than spin
      return false;
    }
    const uint32_t now = timeGetTime();
    if (now - last_ < interval_) {
      return false;
    }
    last_ = now;
    frameTimes.push_back(now);
    if (static_cast<int32_t>(frameTimes.size()) == frames_) {
      PostQuitMessage(0);
    }
    return true;
  }
  std::optional<uint32_t> NextIdleDue() override {
    if (!hasSchedule) {
      return std::nullopt;
    }
    return last_ + interval_;
  }

  int32_t idleCalls = 0;
  bool hasSchedule = true;
  std::vector<uint32_t> frameTimes;

 private:
  uint32_t interval_;
  int32_t frames_;
  uint32_t last_;
};

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { backend_ = &headless::Install(); }
  void TearDown() override { pv::SetIdleTarget(nullptr); }
  headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(MessageLoopTest, RestsUntilEachFrameIsDueAcrossTheClockWrap) {
  for (const uint32_t start : {1000u, 0xFFFFFFFFu - 100}) {
    SCOPED_TRACE(start);
    backend_->SetClock(start);
    Ticker ticker(40, 10);
    pv::SetIdleTarget(&ticker);
    EXPECT_EQ(pv::RunMessageLoop(), 0);
    ASSERT_EQ(ticker.frameTimes.size(), 10u);
    for (size_t i = 0; i < ticker.frameTimes.size(); ++i) {
      EXPECT_EQ(ticker.frameTimes[i], static_cast<uint32_t>(start + 40 * (i + 1))) << i;
    }
    // One call that finds nothing due, a rest, one call that runs the frame: no polling.
    EXPECT_LE(ticker.idleCalls, 2 * 10 + 1);
  }
}

TEST_F(MessageLoopTest, WithoutAnIdleTargetWaitsForAMessage) {
  backend_->SetClock(5000);
  int32_t waits = 0;
  backend_->SetWaitHook([&] {
    ++waits;
    EXPECT_EQ(timeGetTime(), 5000u);  // no time passed while polling
    backend_->RequestQuit();
  });
  pv::SetIdleTarget(nullptr);
  EXPECT_EQ(pv::RunMessageLoop(), 0);
  EXPECT_EQ(waits, 1);
}

TEST_F(MessageLoopTest, TargetWithNothingDueWaitsForAMessage) {
  Ticker ticker(40, 10);
  ticker.hasSchedule = false;
  int32_t waits = 0;
  backend_->SetWaitHook([&] {
    ++waits;
    backend_->RequestQuit();
  });
  pv::SetIdleTarget(&ticker);
  EXPECT_EQ(pv::RunMessageLoop(), 0);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(ticker.idleCalls, 1);
}

TEST_F(MessageLoopTest, WaitingMessagesComeBeforeTheIdleCall) {
  // A target without a schedule is called whenever the queue is empty (the default polling),
  // but a quit that is already waiting ends the loop before any idle call.
  class Poller final : public pv::Window {
   public:
    bool OnIdle() override { return ++calls, true; }
    int32_t calls = 0;
  } poller;
  PostQuitMessage(0);
  pv::SetIdleTarget(&poller);
  EXPECT_EQ(pv::RunMessageLoop(), 0);
  EXPECT_EQ(poller.calls, 0);
}

}  // namespace
