// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of a demonstration match against a memcpy of one 432 x 304 surface, in the same run.
//
// BM_DemonstrationFrame: Match::Step of a match started as the title's time-out starts it (both
// sides computer, 15 points), every frame as it comes: restores, clouds and waves, the ball and
// both computer puffins, hits, scoring, shadows, puffins, ball and scores, the banners, the
// pauses after a point (on the headless backend's virtual clock, so they cost no real time) and
// the restart of the match whenever one ends.
// BM_CourtFrame: the scenery's part of such a frame alone (clouds, waves, two scores).
// BM_MemcpySurface: the reference, 432 x 304 bytes.
// At the end the program prints the frame's time over the memcpy's.
//   build/release/bench/bench_match --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "RatioReporter.h"
#include "core/CourtConstants.h"
#include "core/PlayerInput.h"
#include "game/Match.h"
#include "gfx/Bitmap.h"
#include "gfx/Surface.h"
#include "platform/backends/headless/headless.h"
#include "resources/ResourceIds.h"

namespace {

constexpr size_t kSurfaceBytes = static_cast<size_t>(pv::kCourtWidth) * pv::kCourtHeight;

// The two surfaces and the match as the controller makes them.
struct Game {
  pv::Surface front;
  pv::Surface background;
  pv::Match match;

  bool Make() {
    pv::Bitmap palette;
    if (palette.LoadResource(pv::IDB_PALETTE) == 0) {
      return false;
    }
    const platform::RGBQUAD* colours = palette.ColourTable();
    return front.Create(nullptr, colours, pv::kCourtWidth, pv::kCourtHeight) == 1 &&
           background.Create(nullptr, colours, pv::kCourtWidth, pv::kCourtHeight) == 1 &&
           front.DefineRange(0, 0, 127) == 1 && front.DefineRange(1, 128, 255) == 1 &&
           match.Init(&front, &background) == 1;
  }
};

void BM_DemonstrationFrame(benchmark::State& state) {
  platform::headless::Install();
  Game game;
  if (!game.Make()) {
    state.SkipWithError("the match could not be set up");
    return;
  }
  game.match.StartMatch(1, 1, 15);
  int64_t matches = 1;
  for (auto _ : state) {
    // Nobody touches the devices in a demonstration: each tick hands the match empty records.
    pv::PlayerInput inputs[2] = {};
    if (game.match.Step(inputs) == 1) {
      game.match.StartMatch(1, 1, 15);
      ++matches;
    }
    benchmark::ClobberMemory();
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_DemonstrationFrame);

// The scenery's share of that frame: clouds and waves, then both scores.
void BM_CourtFrame(benchmark::State& state) {
  platform::headless::Install();
  Game game;
  if (!game.Make()) {
    state.SkipWithError("the match could not be set up");
    return;
  }
  game.match.StartMatch(1, 1, 15);
  pv::Court& court = game.match.CourtForTest();
  for (auto _ : state) {
    court.Animate();
    court.DrawScores(12, 7);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CourtFrame);

// The destination sits 64 bytes into its buffer, as in the graphics benchmarks: copies between
// equal page offsets run slower on some processors and would flatter the ratio.
void BM_MemcpySurface(benchmark::State& state) {
  std::vector<uint8_t> from(kSurfaceBytes, 1), to(kSurfaceBytes + 64);
  for (auto _ : state) {
    std::memcpy(to.data() + 64, from.data(), kSurfaceBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSurfaceBytes));
}
BENCHMARK(BM_MemcpySurface);

// The console report, then the frame's time over the memcpy's.
class FrameReporter : public bench::RatioReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("demonstration frame", "BM_DemonstrationFrame", "memcpy of one surface",
          "BM_MemcpySurface");
  }
};

}  // namespace

int main(int argc, char** argv) {
  FrameReporter reporter;
  return bench::RunBenchmarks(argc, argv, &reporter);
}
