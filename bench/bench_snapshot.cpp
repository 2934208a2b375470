// SPDX-License-Identifier: GPL-3.0-or-later
// What a rollback costs, against a memcpy of the two 432 x 304 surfaces in the same run.
//
// BM_Capture / BM_Restore / BM_Hash: one snapshot of a demonstration match taken, given back,
// and hashed (the hash the two copies of an online game compare).
// BM_MemcpyTwoSurfaces: the reference, 2 x 432 x 304 bytes.
// BM_PlainEightTicks: eight ticks of a demonstration match as the game runs them (step and
// fades; the pauses after a point are on the headless backend's virtual clock).
// BM_RollbackEightTicks: the deepest rollback of a frame: back to the snapshot of eight ticks
// ago, then eight quiet ticks, each leaving its snapshot in the ring of nine.
// BM_RollbackEightTicksOneCapture: the same with one snapshot kept, of the last confirmed tick:
// back to it, eight quiet ticks, one capture.
// BM_RollbackAsOnlineLevel / BM_RollbackAsOnlineBehind: the rollback as the online game runs
// it: back eight ticks, eight quiet ticks, and a snapshot before each tick the other's input is
// still unknown for. The packet that asked for it brought the other's words for all eight (the
// other copy runs level with this one, the usual case), or for the mispredicted tick only.
// At the end the program prints the ratios.
//   build/release/bench/bench_snapshot --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "core/CourtConstants.h"
#include "core/PlayerInput.h"
#include "game/GameController.h"
#include "game/GameSnapshot.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "scene/TitleScene.h"

namespace {

constexpr size_t kSurfaceBytes = static_cast<size_t>(pv::kCourtWidth) * pv::kCourtHeight;
constexpr int32_t kRing = 9;
constexpr int32_t kDepth = 8;

// The game on a window of its own, in a demonstration match from its first tick.
class Game {
 public:
  bool Make() {
    platform::headless::Install();
    platform::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &platform::DefWindowProcA;
    windowClass.lpszClassName = "BenchSnapshot";
    platform::RegisterClassA(&windowClass);
    window_ = platform::CreateWindowExA(0, "BenchSnapshot", "bench", platform::WS_OVERLAPPEDWINDOW,
                                        0, 0, pv::kCourtWidth, pv::kCourtHeight, nullptr, nullptr,
                                        nullptr, nullptr);
    controller = std::make_unique<pv::GameController>();
    if (window_ == nullptr || controller->Init(window_) == 0) {
      return false;
    }
    controller->StartMatchForMode(pv::TITLE_DEMO);
    controller->Capture(&demoStart_);
    return true;
  }
  ~Game() {
    controller.reset();
    if (window_ != nullptr) {
      platform::DestroyWindow(window_);
    }
  }

  // One tick of nobody touching anything: the step and the fades of its present.
  void Tick() {
    pv::PlayerInput inputs[2] = {};
    controller->Step(inputs);
    controller->AdvanceFades();
  }
  bool InTitle() const { return controller->State() == pv::ControllerState::InTitle; }
  // The demonstration has timed out: back to its first tick.
  void Again() { controller->Restore(demoStart_); }

  std::unique_ptr<pv::GameController> controller;

 private:
  platform::HWND window_ = nullptr;
  pv::GameSnapshot demoStart_;
};

// A snapshot some way into the demonstration.
bool Prepare(Game& game, pv::GameSnapshot* snapshot) {
  if (!game.Make()) {
    return false;
  }
  for (int32_t k = 0; k < 200; ++k) {
    game.Tick();
  }
  game.controller->Capture(snapshot);
  return true;
}

void BM_Capture(benchmark::State& state) {
  Game game;
  pv::GameSnapshot snapshot;
  if (!Prepare(game, &snapshot)) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  for (auto _ : state) {
    game.controller->Capture(&snapshot);
    benchmark::DoNotOptimize(snapshot.front.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Capture);

void BM_Restore(benchmark::State& state) {
  Game game;
  pv::GameSnapshot snapshot;
  if (!Prepare(game, &snapshot)) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  for (auto _ : state) {
    game.controller->Restore(snapshot);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Restore);

void BM_Hash(benchmark::State& state) {
  Game game;
  pv::GameSnapshot snapshot;
  if (!Prepare(game, &snapshot)) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(snapshot.Hash());
  }
}
BENCHMARK(BM_Hash);

// Two buffers each way, as a snapshot keeps them; the destinations sit 64 bytes in, as in the
// other benchmarks, since copies between equal page offsets run slower on some processors.
void BM_MemcpyTwoSurfaces(benchmark::State& state) {
  std::vector<uint8_t> front(kSurfaceBytes, 1), background(kSurfaceBytes, 2);
  std::vector<uint8_t> to(2 * kSurfaceBytes + 128);
  for (auto _ : state) {
    std::memcpy(to.data() + 64, front.data(), kSurfaceBytes);
    std::memcpy(to.data() + kSurfaceBytes + 128, background.data(), kSurfaceBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyTwoSurfaces);

void BM_PlainEightTicks(benchmark::State& state) {
  Game game;
  if (!game.Make()) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  for (auto _ : state) {
    for (int32_t k = 0; k < kDepth; ++k) {
      game.Tick();
    }
    if (game.InTitle()) {
      state.PauseTiming();
      game.Again();
      state.ResumeTiming();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainEightTicks);

void BM_RollbackEightTicks(benchmark::State& state) {
  Game game;
  if (!game.Make()) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  std::array<pv::GameSnapshot, kRing> ring;
  // ring[t % 9] holds the state after tick t.
  const auto fill = [&] {
    game.controller->Capture(&ring[0]);
    for (int32_t t = 1; t < kRing; ++t) {
      game.Tick();
      game.controller->Capture(&ring[t]);
    }
  };
  fill();
  int32_t now = kRing - 1;
  for (auto _ : state) {
    // Every frame the remote input of eight ticks ago turns out other than guessed: back to the
    // state before it, and the seven ticks since then again plus the new one.
    game.controller->SetQuiet(true);
    game.controller->Restore(ring[(now - kDepth + 1) % kRing]);
    for (int32_t t = now - kDepth + 2; t <= now + 1; ++t) {
      game.Tick();
      game.controller->Capture(&ring[t % kRing]);
    }
    game.controller->SetQuiet(false);
    ++now;
    if (game.InTitle()) {
      state.PauseTiming();
      game.Again();
      fill();
      now = kRing - 1;
      state.ResumeTiming();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RollbackEightTicks);

// A rollback that keeps one snapshot only, of the last tick whose inputs are all confirmed:
// back to it, eight quiet ticks, and one capture of the newly confirmed tick.
void BM_RollbackEightTicksOneCapture(benchmark::State& state) {
  Game game;
  if (!game.Make()) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  pv::GameSnapshot confirmed;
  game.controller->Capture(&confirmed);
  for (auto _ : state) {
    game.controller->SetQuiet(true);
    game.controller->Restore(confirmed);
    for (int32_t k = 0; k < kDepth; ++k) {
      game.Tick();
      if (k == 0) {
        game.controller->Capture(&confirmed);
      }
    }
    game.controller->SetQuiet(false);
    if (game.InTitle()) {
      state.PauseTiming();
      game.Again();
      game.controller->Capture(&confirmed);
      state.ResumeTiming();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RollbackEightTicksOneCapture);

void RollbackAsOnline(benchmark::State& state, int32_t confirmed) {
  Game game;
  if (!game.Make()) {
    state.SkipWithError("the game could not be set up");
    return;
  }
  std::array<pv::GameSnapshot, kRing> ring;
  const auto fill = [&] {
    game.controller->Capture(&ring[0]);
    for (int32_t t = 1; t < kRing; ++t) {
      game.Tick();
      game.controller->Capture(&ring[t]);
    }
  };
  fill();
  int32_t now = kRing - 1;
  for (auto _ : state) {
    const int32_t from = now - kDepth + 1;
    game.controller->SetQuiet(true);
    game.controller->Restore(ring[from % kRing]);
    for (int32_t t = from; t < from + kDepth; ++t) {
      if (t != from && t - from >= confirmed) {
        game.controller->Capture(&ring[t % kRing]);
      }
      game.Tick();
    }
    game.controller->SetQuiet(false);
    ++now;
    if (game.InTitle()) {
      state.PauseTiming();
      game.Again();
      fill();
      now = kRing - 1;
      state.ResumeTiming();
    }
    benchmark::ClobberMemory();
  }
}
void BM_RollbackAsOnlineLevel(benchmark::State& state) {
  RollbackAsOnline(state, kDepth);
}
BENCHMARK(BM_RollbackAsOnlineLevel);

void BM_RollbackAsOnlineBehind(benchmark::State& state) {
  RollbackAsOnline(state, 1);
}
BENCHMARK(BM_RollbackAsOnlineBehind);

// The console report, then each ratio.
class SnapshotReporter : public bench::RatioReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("snapshot capture", "BM_Capture", "memcpy of both surfaces", "BM_MemcpyTwoSurfaces");
    Ratio("snapshot restore", "BM_Restore", "memcpy of both surfaces", "BM_MemcpyTwoSurfaces");
    Ratio("state hash", "BM_Hash", "memcpy of both surfaces", "BM_MemcpyTwoSurfaces");
    Ratio("rollback of eight ticks, a snapshot each", "BM_RollbackEightTicks", "eight plain ticks",
          "BM_PlainEightTicks");
    Ratio("rollback of eight ticks, one snapshot", "BM_RollbackEightTicksOneCapture",
          "eight plain ticks", "BM_PlainEightTicks");
    Ratio("rollback as online, the other's words for all eight", "BM_RollbackAsOnlineLevel",
          "eight plain ticks", "BM_PlainEightTicks");
    Ratio("rollback as online, the other's word for the first only", "BM_RollbackAsOnlineBehind",
          "eight plain ticks", "BM_PlainEightTicks");
    GetOutputStream() << "snapshot size: " << sizeof(pv::GameSnapshot) << " bytes of fields, "
                      << 2 * kSurfaceBytes << " bytes of pixels\n";
  }
};

}  // namespace

int main(int argc, char** argv) {
  SnapshotReporter reporter;
  return bench::RunBenchmarks(argc, argv, &reporter);
}
