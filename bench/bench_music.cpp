// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer's share of the audio thread. Each benchmark runs the shared output's callback
// on the headless output (256 frames at 48 kHz, a 5.3 ms period) and reports the time of one
// period's callbacks over the period itself: the share of one core they take.
//
// BM_TenEffects: ten effects looping at once, the reference.
// BM_TuneAlone: the built-in tune through FluidSynth and the first General MIDI soundfont found.
// BM_TenEffectsAndTheTune: both, as in the busiest moment of a match.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/MusicPlayer.h"
#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "platform/backends/headless/headless.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi.h"
#include "resources/ResourceIds.h"

namespace {

platform::HWND AnyWindow() {
  return reinterpret_cast<platform::HWND>(uintptr_t{1});
}

void Run(benchmark::State& state, bool effects, bool tune) {
  platform::headless::HeadlessBackend& backend = platform::headless::Install();
  platform::PreloadMidiSynth();
  auto device = std::make_unique<pv::SoundDevice>();
  if (!device->Open(AnyWindow(), platform::DSSCL_NORMAL)) {
    state.SkipWithError("no sound device");
    return;
  }
  std::vector<std::unique_ptr<pv::WaveSound>> sounds;
  if (effects) {
    const int32_t ids[10] = {pv::WAVE_WINNER,      pv::WAVE_SPIKE,       pv::WAVE_JUMP,
                             pv::WAVE_MENU_MOVE,   pv::WAVE_MENU_SELECT, pv::WAVE_BALL_SMASH,
                             pv::WAVE_BALL_GROUND, pv::WAVE_SPIKE,       pv::WAVE_JUMP,
                             pv::WAVE_BALL_GROUND};
    for (int i = 0; i < 10; ++i) {
      auto sound = std::make_unique<pv::WaveSound>();
      if (!sound->LoadFromResourceId(ids[i])) {
        state.SkipWithError("an effect did not load");
        return;
      }
      sound->SetPan((i - 5) * 1500);
      sound->PlayLooping(0);
      sounds.push_back(std::move(sound));
    }
  }
  auto player = std::make_unique<pv::MusicPlayer>();
  if (tune && !(player->Load("bgm") && player->Play())) {
    state.SkipWithError("the tune does not play (no soundfont?)");
    return;
  }
  // A second of music first, so the instruments' samples are loaded and notes are sounding.
  backend.Advance(1000);
  const uint32_t ms = 16;  // three callbacks of 256 frames
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    backend.Advance(ms);
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double ratio = spent.count() / (static_cast<double>(state.iterations()) * ms / 1000.0);
  state.counters["time_per_period"] = ratio;
  if (tune) {
    const char* const font = platform::SoundFontFile();
    state.SetLabel(font != nullptr ? font : "our own soundfont");
  }
  player.reset();
  sounds.clear();
  device.reset();
}

void BM_TenEffects(benchmark::State& state) {
  Run(state, true, false);
}
void BM_TuneAlone(benchmark::State& state) {
  Run(state, false, true);
}
void BM_TenEffectsAndTheTune(benchmark::State& state) {
  Run(state, true, true);
}

BENCHMARK(BM_TenEffects)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TuneAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TenEffectsAndTheTune)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
