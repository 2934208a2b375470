// SPDX-License-Identifier: GPL-3.0-or-later
// The output rests after a silence and wakes on the next effect. Here the game thread plays an
// effect while the audio thread mixes, at every moment of the silence: well before the rest,
// just as the mixer rests, and after it. Every play must be heard; the thread sanitizer build
// runs it to show the rest and the wake share their state safely.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>

#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "platform/backends/headless/headless.h"
#include "platform/sound/audio_output.h"

namespace {

platform::HWND AnyWindow() {
  return reinterpret_cast<platform::HWND>(uintptr_t{1});
}

// Listens after the effects in the mix: the first callback that carries a sample disarms it.
struct Probe {
  std::atomic<bool> armed{false};
  // Listening is no sound of its own: the output may rest under the probe.
  static bool Render(void* user, float* out, int32_t frames) {
    auto* self = static_cast<Probe*>(user);
    if (self->armed.load()) {
      for (int32_t i = 0; i < frames * 2; ++i) {
        if (out[i] != 0.0f) {
          self->armed.store(false);
          break;
        }
      }
    }
    return false;
  }
};

// Real time only bounds a wait that should end at once; it decides nothing. A play that is not
// heard fails the test in these seconds, not after the test's own timeout.
constexpr auto kWaitBound = std::chrono::seconds(5);

template <typename Done>
bool WaitFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + kWaitBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

TEST(RestWakeRace, APlayIsHeardWhereverTheSilenceStands) {
  platform::headless::HeadlessBackend& backend = platform::headless::Install(640, 480);
  auto device = std::make_unique<pv::SoundDevice>();
  ASSERT_TRUE(device->Open(AnyWindow(), platform::DSSCL_NORMAL));
  pv::WaveSound effect;
  ASSERT_TRUE(effect.LoadFromResourceId(pv::WAVE_BALL_GROUND));
  Probe probe;
  const int32_t probeId = platform::AddAudioSource(&Probe::Render, &probe);
  ASSERT_NE(probeId, 0);

  // The audio thread: the headless clock, a millisecond of sound at a time, until the test
  // ends, however it ends. It runs up to `until` and waits there, so that a busy machine that
  // keeps the game thread from looking cannot carry every play past the rest.
  struct AudioThread {
    std::atomic<bool> done{false};
    std::atomic<uint32_t> until{UINT32_MAX};
    std::thread thread;
    ~AudioThread() {
      done.store(true);
      thread.join();
    }
  } audio;
  audio.thread = std::thread([&] {
    while (!audio.done.load()) {
      if (backend.Milliseconds() < audio.until.load()) {
        backend.Advance(1);
      } else {
        std::this_thread::yield();
      }
    }
  });
  std::mt19937 random(19);
  int afterRest = 0;
  int beforeRest = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    // From the stop, up to twice the silence the output rests after, on the audio's own clock.
    const uint32_t stoppedAt = backend.Milliseconds();
    const uint32_t wait = static_cast<uint32_t>(random() % (2 * platform::kRestAfterMs));
    // The mix goes on a few milliseconds past the moment, so the play still meets it running.
    audio.until.store(stoppedAt + wait + 1 + static_cast<uint32_t>(random() % 8));
    ASSERT_TRUE(WaitFor([&] { return backend.Milliseconds() - stoppedAt >= wait; }));
    const bool resting = platform::AudioOutputResting();
    probe.armed.store(true);
    ASSERT_TRUE(effect.Play(0));
    audio.until.store(UINT32_MAX);
    ASSERT_TRUE(WaitFor([&] { return !probe.armed.load(); }))
        << "a play " << wait << " ms into the silence was not heard";
    (resting ? afterRest : beforeRest) += 1;
    ASSERT_TRUE(effect.Stop());
  }
  // Both sides of the rest were tried.
  EXPECT_GT(afterRest, 0);
  EXPECT_GT(beforeRest, 0);
  platform::RemoveAudioSource(probeId);
}

}  // namespace
