// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend's own promises: the virtual clock, waiting, and the audio it renders.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/headless/headless.h"

namespace platform::headless {
namespace {

// Keeps the size of every request and the number the next sample will get. Numbered samples let
// the test see gaps, repeats and wrong order in what was rendered.
struct Calls {
  std::vector<int32_t> chunks;
  float next = 0.0f;
};

// Writes one value per frame, so it fits only a mono output. The numbers stay far below 2^24, up
// to which a float holds whole numbers exactly.
void Render(void* user, float* out, int32_t frames) {
  auto* calls = static_cast<Calls*>(user);
  calls->chunks.push_back(frames);
  for (int32_t i = 0; i < frames; ++i) {
    out[i] = calls->next;  // mono: one sample per frame, numbered
    calls->next += 1.0f;
  }
}

int32_t Total(const Calls& calls) {
  int32_t total = 0;
  for (int32_t n : calls.chunks) {
    total += n;
  }
  return total;
}

TEST(HeadlessAudio, AdvancesRenderTheElapsedFramesWithTheRemainderCarried) {
  HeadlessBackend backend;
  Calls calls;
  AudioFormat got;
  ASSERT_TRUE(backend.OpenAudio({44100, 1, 256}, Render, &calls, &got));
  EXPECT_EQ(got.rate, 44100);
  EXPECT_EQ(got.frames, 256);
  EXPECT_FALSE(backend.OpenAudio({44100, 1, 256}, Render, &calls, &got)) << "one output";

  // 44100 frames a second are 44.1 per millisecond. The fraction has to be carried over: dropping
  // it each time would give 440 frames after ten steps instead of 441.
  backend.Advance(1);
  EXPECT_EQ(Total(calls), 44) << "44.1 frames: the tenth stays for later";
  for (int i = 0; i < 9; ++i) {
    backend.Advance(1);
  }
  EXPECT_EQ(Total(calls), 441) << "ten milliseconds are exactly 441 frames";
  backend.Sleep(1000);
  EXPECT_EQ(Total(calls), 441 + 44100);
  // Longer stretches are split up: the second slept through needs at least 173 calls, as 44100 /
  // 256 is a little over 172.
  for (int32_t n : calls.chunks) {
    EXPECT_LE(n, 256);
  }
  EXPECT_EQ(backend.Milliseconds(), 1010u);

  // The total so far, 44541, is also the number of the next sample. The first recorded one must
  // equal it, so recording starts without skipping or repeating a frame.
  const int32_t before = Total(calls);
  backend.RecordAudio(true);
  backend.Advance(2);
  ASSERT_EQ(backend.RecordedAudio().size(), 88u);
  EXPECT_EQ(backend.RecordedAudio()[0], static_cast<float>(before));

  // More than two full chunks, so the result has to be joined from several calls of Render.
  const std::vector<float> pulled = backend.PullAudio(600);
  EXPECT_EQ(pulled.size(), 600u);
  EXPECT_EQ(pulled[599] - pulled[0], 599.0f) << "one run of frames, in order";
  EXPECT_EQ(backend.Milliseconds(), 1012u) << "pulling does not move the clock";

  backend.CloseAudio();
  backend.Advance(10);
  EXPECT_EQ(backend.PullAudio(10).size(), 0u);
}

TEST(HeadlessClock, WaitingAdvancesOnlyWithoutAnEvent) {
  HeadlessBackend backend;
  // Sixteen milliseconds before the 32-bit clock wraps. Waiting 40 uses those 16 and leaves 24,
  // which is 0x18.
  backend.SetClock(0xFFFFFFF0u);
  backend.WaitForEvent(40);
  EXPECT_EQ(backend.Milliseconds(), 0x18u) << "the clock wraps";
  // A waiting event makes the next wait return at once, so the clock keeps its value.
  backend.PressKey('A');
  backend.WaitForEvent(40);
  EXPECT_EQ(backend.Milliseconds(), 0x18u);

  BackendEvent event;
  // Empties the queue, since the endless wait that follows behaves differently when an event is
  // still there.
  ASSERT_TRUE(backend.PollEvent(&event));
  EXPECT_FALSE(backend.PollEvent(&event));
  // A wait for ever with an ended script asks the program to quit instead of hanging.
  backend.WaitForEvent(kWaitForever);
  ASSERT_TRUE(backend.PollEvent(&event));
  EXPECT_EQ(event.type, BackendEventType::Quit);

  int hooked = 0;
  // The hook runs when a wait finds no event, and can supply one. The key it presses ends the
  // endless wait, so this time no Quit appears.
  backend.SetWaitHook([&] {
    ++hooked;
    backend.PressKey('B');
  });
  backend.WaitForEvent(kWaitForever);
  ASSERT_TRUE(backend.PollEvent(&event));
  EXPECT_EQ(event.type, BackendEventType::KeyDown);
  EXPECT_EQ(event.vk, 'B');
  // One call was enough: the wait saw the new event and did not ask again.
  EXPECT_EQ(hooked, 1);
}

}  // namespace
}  // namespace platform::headless
