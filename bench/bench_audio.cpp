// SPDX-License-Identifier: GPL-3.0-or-later
// The effects' share of the audio thread, and how soon a played effect reaches the output.
//
// BM_MixTenEffects: the output's callback with ten effects sounding at once (the seven game
// effects, three of them twice, each panned), on the headless output. The label gives the time of
// one callback over the real time its frames last: the share of one core the effects take.
// BM_MixTenEffectsOtherRate: the same with every effect at another rate (the interpolating path).
//
// BM_Upsampler: the synthesizer's 24 kHz raised to the output's 48 kHz, a period of 256 output
// frames at a time from a source that only copies prepared noise; the label gives the time of
// one period over the real time its frames last.
//
// BM_PlayToFirstSample: the real SDL output. Plays an effect at a random moment and times, with
// the steady clock, how long until the callback that carries its first sample starts; the
// device then needs one more period to reach that block. BM_PlayToFirstSampleAfterRest: the same,
// each play after the output has rested for lack of sound and the device was closed. Needs a
// display and an audio driver:
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null xvfb-run -a build/release/bench/bench_audio
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/upsampler.h"
#include "resources/ResourceIds.h"

namespace {

platform::HWND AnyWindow() {
  return reinterpret_cast<platform::HWND>(uintptr_t{1});
}

void MixTen(benchmark::State& state, bool otherRate) {
  platform::headless::HeadlessBackend& backend = platform::headless::Install();
  auto device = std::make_unique<pv::SoundDevice>();
  if (!device->Open(AnyWindow(), platform::DSSCL_NORMAL)) {
    state.SkipWithError("no sound device");
    return;
  }
  const int32_t ids[10] = {pv::WAVE_WINNER,      pv::WAVE_SPIKE,       pv::WAVE_JUMP,
                           pv::WAVE_MENU_MOVE,   pv::WAVE_MENU_SELECT, pv::WAVE_BALL_SMASH,
                           pv::WAVE_BALL_GROUND, pv::WAVE_SPIKE,       pv::WAVE_JUMP,
                           pv::WAVE_BALL_GROUND};
  std::vector<std::unique_ptr<pv::WaveSound>> effects;
  for (int i = 0; i < 10; ++i) {
    auto effect = std::make_unique<pv::WaveSound>();
    if (!effect->LoadFromResourceId(ids[i])) {
      state.SkipWithError("an effect did not load");
      return;
    }
    effect->SetPan((i - 5) * 1500);
    if (otherRate) {
      effect->SetFrequency(24000 + 1000 * static_cast<platform::DWORD>(i));
    }
    effect->PlayLooping(0);
    effects.push_back(std::move(effect));
  }
  const platform::AudioFormat& format = backend.AudioFormatInUse();
  // Whole milliseconds that are a whole number of callbacks: 16 ms = 3 callbacks of 256 frames.
  const uint32_t ms = 16;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    backend.Advance(ms);
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double ratio = spent.count() / (static_cast<double>(state.iterations()) * ms / 1000.0);
  char label[64];
  std::snprintf(label, sizeof label, "time/period %.5f", ratio);
  state.SetLabel(label);
  state.counters["time_per_period"] = ratio;  // kept by the aggregates too
  state.counters["frames_per_callback"] = format.frames;
  state.counters["rate"] = format.rate;
  effects.clear();
  device.reset();
}

void BM_MixTenEffects(benchmark::State& state) {
  MixTen(state, false);
}
void BM_MixTenEffectsOtherRate(benchmark::State& state) {
  MixTen(state, true);
}
BENCHMARK(BM_MixTenEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixTenEffectsOtherRate)->Unit(benchmark::kMicrosecond);

// Prepared noise, handed out in order, over and over.
class Noise final : public platform::Upsampler::Source {
 public:
  Noise() : left_(4096), right_(4096) {
    std::mt19937 random(24);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    for (size_t i = 0; i < left_.size(); ++i) {
      left_[i] = level(random);
      right_[i] = level(random);
    }
  }
  void Produce(float* left, float* right, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i) {
      left[i] = left_[at_];
      right[i] = right_[at_];
      at_ = (at_ + 1) % left_.size();
    }
  }

 private:
  std::vector<float> left_;
  std::vector<float> right_;
  size_t at_ = 0;
};

void BM_Upsampler(benchmark::State& state) {
  platform::Upsampler upsampler(2, 1);
  Noise noise;
  constexpr int32_t kFrames = 256;
  std::vector<float> out(kFrames * 2);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    upsampler.Render(noise, out.data(), kFrames, 2);
    benchmark::DoNotOptimize(out.data());
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double ratio =
      spent.count() / (static_cast<double>(state.iterations()) * kFrames / 48000.0);
  char label[64];
  std::snprintf(label, sizeof label, "time/period %.5f", ratio);
  state.SetLabel(label);
  state.counters["time_per_period"] = ratio;
}
BENCHMARK(BM_Upsampler)->Unit(benchmark::kMicrosecond);

// Listens after the effects in the mix: the first callback that carries a sample after a play.
struct Probe {
  std::atomic<bool> armed{false};
  std::atomic<int64_t> heardAt{0};  // steady-clock nanoseconds
  // Listening is no sound of its own: the output may rest under the probe.
  static bool Render(void* user, float* out, int32_t frames) {
    auto* self = static_cast<Probe*>(user);
    if (!self->armed.load()) {
      return false;
    }
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int32_t i = 0; i < frames * 2; ++i) {
      if (out[i] != 0.0f) {
        self->heardAt.store(now);
        self->armed.store(false);
        return false;
      }
    }
    return false;
  }
};

// Between two plays the effect is stopped and the bench waits a random 2 to 12 ms, or, with
// `afterRest`, long enough for the output to rest first (its pause is then part of the wait).
void PlayToFirstSample(benchmark::State& state, bool afterRest) {
  std::string error;
  std::unique_ptr<platform::Backend> sdl = platform::CreateSdlBackend(&error);
  if (!sdl) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::InstallBackend(std::move(sdl));
  auto device = std::make_unique<pv::SoundDevice>();
  if (!device->Open(AnyWindow(), platform::DSSCL_NORMAL)) {
    state.SkipWithError("no audio output");
    platform::InstallBackend(nullptr);
    return;
  }
  platform::AudioFormat format;
  platform::AcquireAudioOutput(&format);  // only to read the format in use
  auto effect = std::make_unique<pv::WaveSound>();
  effect->LoadFromResourceId(pv::WAVE_BALL_GROUND);
  Probe probe;
  const int32_t probeId = platform::AddAudioSource(&Probe::Render, &probe);
  std::mt19937 random(7);
  std::vector<double> waits;
  for (auto _ : state) {
    effect->Stop();
    const int64_t waitUs = 2000 + random() % 10000;
    if (afterRest) {
      // The effect itself must end first: a stopped buffer is silent at once.
      std::this_thread::sleep_for(std::chrono::milliseconds(platform::kRestAfterMs + 40));
      if (!platform::AudioOutputResting()) {
        state.SkipWithError("the output did not rest");
        break;
      }
      // The game's event loop would now close the resting device; the play opens it again.
      platform::BackendEvent event;
      while (platform::CurrentBackend().PollEvent(&event)) {
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
    probe.armed.store(true);
    const auto playedAt = std::chrono::steady_clock::now();
    effect->Play(0);
    while (probe.armed.load()) {
      std::this_thread::yield();
    }
    const double waitMs =
        static_cast<double>(probe.heardAt.load() - playedAt.time_since_epoch().count()) / 1e6;
    waits.push_back(waitMs);
    state.SetIterationTime(waitMs / 1000.0);
  }
  platform::RemoveAudioSource(probeId);
  const double period = 1000.0 * format.frames / format.rate;
  std::sort(waits.begin(), waits.end());
  if (!waits.empty()) {
    state.counters["wait_mean_ms"] = [&] {
      double sum = 0;
      for (double w : waits) {
        sum += w;
      }
      return sum / static_cast<double>(waits.size());
    }();
    state.counters["wait_max_ms"] = waits.back();
    // The block carrying the first sample goes out after the one the device is playing.
    state.counters["latency_max_ms"] = waits.back() + period;
  }
  state.counters["period_ms"] = period;
  state.counters["frames_per_callback"] = format.frames;
  state.counters["rate"] = format.rate;
  effect.reset();
  platform::ReleaseAudioOutput();
  device.reset();
  platform::InstallBackend(nullptr);
}
void BM_PlayToFirstSample(benchmark::State& state) {
  PlayToFirstSample(state, false);
}
void BM_PlayToFirstSampleAfterRest(benchmark::State& state) {
  PlayToFirstSample(state, true);
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayToFirstSampleAfterRest)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
