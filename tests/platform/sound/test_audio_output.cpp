// The shared audio output: one device open for all users, sources summed and clipped, and a
// removed source never called again.
#include "platform/sound/audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/headless/headless.h"

namespace {

using platform::AudioCallback;
using platform::AudioFormat;

// The headless output, counting how often it is opened and closed, and able to refuse.
class CountingBackend : public platform::headless::HeadlessBackend {
 public:
  struct Counters {
    int opens = 0;
    int closes = 0;
    AudioFormat wanted;
  };
  explicit CountingBackend(Counters* counters, bool openFails = false)
      : counters_(counters), openFails_(openFails) {}

  bool OpenAudio(const AudioFormat& wanted, AudioCallback callback, void* user,
                 AudioFormat* got) override {
    ++counters_->opens;
    counters_->wanted = wanted;
    return !openFails_ && HeadlessBackend::OpenAudio(wanted, callback, user, got);
  }
  void CloseAudio() override {
    ++counters_->closes;
    HeadlessBackend::CloseAudio();
  }

  std::vector<float> Pull(int32_t frames) { return PullAudio(frames); }

 private:
  Counters* counters_;
  bool openFails_;
};

CountingBackend* Install(CountingBackend::Counters* counters, bool openFails = false) {
  auto backend = std::make_unique<CountingBackend>(counters, openFails);
  CountingBackend* raw = backend.get();
  platform::InstallBackend(std::move(backend));
  return raw;
}

// Adds a constant to both channels and counts its calls.
struct ConstantSource {
  float left = 0;
  float right = 0;
  std::atomic<int> calls{0};
  static bool Render(void* user, float* out, int32_t frames) {
    auto* self = static_cast<ConstantSource*>(user);
    self->calls++;
    for (int32_t i = 0; i < frames; ++i) {
      out[2 * i] += self->left;
      out[2 * i + 1] += self->right;
    }
    return true;
  }
};

TEST(AudioOutput, OpensOnceForAllUsersAndClosesAfterTheLast) {
  CountingBackend::Counters counters;
  Install(&counters);
  AudioFormat got;
  ASSERT_TRUE(platform::AcquireAudioOutput(&got));
  ASSERT_TRUE(platform::AcquireAudioOutput(&got));
  EXPECT_EQ(counters.opens, 1);
  EXPECT_EQ(got.channels, 2);
  EXPECT_EQ(got.rate, 48000);
  // The callback period must leave room for the 25 ms from Play to the speaker.
  EXPECT_LE(got.frames * 1000 / got.rate, 10);
  platform::ReleaseAudioOutput();
  EXPECT_EQ(counters.closes, 0);
  platform::ReleaseAudioOutput();
  EXPECT_EQ(counters.closes, 1);
  platform::ReleaseAudioOutput();  // one too many changes nothing
  EXPECT_EQ(counters.closes, 1);
}

TEST(AudioOutput, AFailedOpenIsReportedAndNotCounted) {
  CountingBackend::Counters counters;
  Install(&counters, /*openFails=*/true);
  AudioFormat got;
  EXPECT_FALSE(platform::AcquireAudioOutput(&got));
  platform::ReleaseAudioOutput();
  EXPECT_EQ(counters.closes, 0);
}

TEST(AudioOutput, SumsSourcesClipsAndForgetsRemovedOnes) {
  CountingBackend::Counters counters;
  CountingBackend* backend = Install(&counters);
  ASSERT_TRUE(platform::AcquireAudioOutput(nullptr));

  std::vector<float> silent = backend->Pull(4);
  ASSERT_EQ(silent.size(), 8u);
  for (float s : silent) {
    ASSERT_EQ(s, 0.0f);
  }

  ConstantSource a{.left = 0.25f, .right = -0.5f};
  ConstantSource b{.left = 0.5f, .right = -1.5f};
  const int32_t idA = platform::AddAudioSource(&ConstantSource::Render, &a);
  const int32_t idB = platform::AddAudioSource(&ConstantSource::Render, &b);
  ASSERT_NE(idA, 0);
  ASSERT_NE(idB, 0);
  ASSERT_NE(idA, idB);

  // The sum is lowered as a whole, then clipped.
  const float gain = platform::kMixGain;
  std::vector<float> out = backend->Pull(3);
  EXPECT_FLOAT_EQ(out[0], 0.75f * gain);
  EXPECT_FLOAT_EQ(out[1], -1.0f);  // -2 lowered, still past full scale
  EXPECT_FLOAT_EQ(out[4], 0.75f * gain);

  platform::RemoveAudioSource(idA);
  const int callsOfA = a.calls;
  out = backend->Pull(3);
  EXPECT_EQ(a.calls, callsOfA);
  EXPECT_FLOAT_EQ(out[0], 0.5f * gain);
  EXPECT_FLOAT_EQ(out[1], -1.5f * gain);

  platform::RemoveAudioSource(idB);
  platform::ReleaseAudioOutput();
}

// A source that removes itself from inside its render must not hang the mixer.
struct SelfRemovingSource {
  int32_t id = 0;
  int calls = 0;
  static bool Render(void* user, float*, int32_t) {
    auto* self = static_cast<SelfRemovingSource*>(user);
    ++self->calls;
    platform::RemoveAudioSource(self->id);
    return false;
  }
};

TEST(AudioOutput, ASourceMayRemoveItselfWhileRendering) {
  CountingBackend::Counters counters;
  CountingBackend* backend = Install(&counters);
  ASSERT_TRUE(platform::AcquireAudioOutput(nullptr));
  SelfRemovingSource source;
  source.id = platform::AddAudioSource(&SelfRemovingSource::Render, &source);
  backend->Pull(8);
  backend->Pull(8);
  EXPECT_EQ(source.calls, 1);
  platform::ReleaseAudioOutput();
}

// Blocks inside its render until released, so a remover on another thread can be caught early.
struct SlowSource {
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> inside{false};
  static bool Render(void* user, float*, int32_t) {
    auto* self = static_cast<SlowSource*>(user);
    self->inside = true;
    self->entered = true;
    while (!self->release) {
      std::this_thread::yield();
    }
    self->inside = false;
    return true;
  }
};

TEST(AudioOutput, RemoveWaitsForARenderInProgress) {
  CountingBackend::Counters counters;
  CountingBackend* backend = Install(&counters);
  ASSERT_TRUE(platform::AcquireAudioOutput(nullptr));
  SlowSource source;
  const int32_t id = platform::AddAudioSource(&SlowSource::Render, &source);

  std::thread mixer([&] { backend->Pull(16); });
  while (!source.entered) {
    std::this_thread::yield();
  }
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    platform::RemoveAudioSource(id);
    removed = true;
    EXPECT_FALSE(source.inside);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(removed);
  source.release = true;
  remover.join();
  mixer.join();
  EXPECT_TRUE(removed);
  platform::ReleaseAudioOutput();
}

}  // namespace
