// SPDX-License-Identifier: GPL-3.0-or-later
// The player's pad-mapping file, from reading it to the found pad's mapping in SDL, against
// handing SDL every line of it (which takes each one in time that grows with those it holds),
// in one run, for files of 1,000 and 10,000 lines and the largest file read (about 43,000).
//   build/release/bench/bench_pads --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/backends/sdl/sdl_pads.h"

namespace {

// A file of `lines` mappings, each for a pad of its own, as long as a real line.
std::string MappingFile(int64_t lines) {
  std::string path = "/tmp/pv-bench-pads-" + std::to_string(getpid()) + ".txt";
  std::ofstream out(path);
  int64_t bytes = 0;
  char line[160];
  for (int64_t i = 0; i < lines; ++i) {
    const int n = std::snprintf(line, sizeof line,
                                "03000000%04x0000%04x000000000000,Pad %lld,a:b0,b:b1,x:b2,y:b3,"
                                "leftx:a0,lefty:a1,platform:Linux,\n",
                                static_cast<unsigned>(i & 0xFFFF), static_cast<unsigned>(i >> 16),
                                static_cast<long long>(i));
    if (bytes + n > platform::PadMappings::kMaxFileBytes) {
      break;
    }
    out << line;
    bytes += n;
  }
  return path;
}

// SDL's game-controller layer afresh, with only its own mappings.
void FreshSdl(benchmark::State& state) {
  state.PauseTiming();
  SDL_Quit();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_Init(SDL_INIT_GAMECONTROLLER);
  state.ResumeTiming();
}

void BM_ThePadsLinesOnly(benchmark::State& state) {
  const std::string path = MappingFile(state.range(0));
  const uint8_t guid[16] = {0x03, 0, 0, 0, 0x07};  // a pad of the file's
  for (auto _ : state) {
    FreshSdl(state);
    platform::PadMappings mappings;
    mappings.Load(path, nullptr);
    mappings.AddFor(guid);
  }
  std::remove(path.c_str());
}

void BM_EveryLineToSdl(benchmark::State& state) {
  const std::string path = MappingFile(state.range(0));
  for (auto _ : state) {
    FreshSdl(state);
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      SDL_GameControllerAddMapping(line.c_str());
    }
  }
  std::remove(path.c_str());
}

BENCHMARK(BM_ThePadsLinesOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryLineToSdl)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
