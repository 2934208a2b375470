// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics engine against memcpy of the same bytes: blits, presents and restores.
//   build/release/bench/bench_gfx --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/DirtyRectList.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"
#include "platform/window/paint.h"

namespace {

std::vector<platform::RGBQUAD> Colours() {
  std::vector<platform::RGBQUAD> c(256);
  for (int i = 0; i < 256; ++i) {
    c[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0};
  }
  return c;
}

// A sprite sheet whose pixels are about one third transparent, like a character frame.
void FillSprite(pv::Bitmap& sheet, int w, int h) {
  sheet.CreateBlank(nullptr, nullptr, w, h);
  const pv::PixelView& v = sheet.View();
  for (int i = 0; i < v.width * v.height; ++i) {
    v.pixels[i] = (i * 7) % 3 == 0 ? 0 : static_cast<uint8_t>(1 + i % 126);
  }
}

// The reference. The destination sits 64 bytes into its buffer: with source and destination at
// the same offset in their pages some processors copy several times slower, which would make
// every ratio look better than it is.
void Memcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(bytes, 1), to(bytes + 64);
  for (auto _ : state) {
    std::memcpy(to.data() + 64, from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// 64 x 64; 58 x 34; 50 x 64 x 64; 864 x 608 x 4; 1920 x 1080 x 4.
BENCHMARK(Memcpy)
    ->Arg(64 * 64)
    ->Arg(58 * 34)
    ->Arg(50 * 64 * 64)
    ->Arg(864 * 608 * 4)
    ->Arg(1920 * 1080 * 4);

void TransparentBlit64x64(benchmark::State& state) {
  pv::Bitmap screen, sheet;
  screen.CreateBlank(nullptr, nullptr, 432, 304);
  FillSprite(sheet, 64, 64);
  pv::SpriteFrame frame;
  frame.Set(&sheet, sheet.GetBounds());
  for (auto _ : state) {
    frame.Draw(screen.View(), 100, 120, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(TransparentBlit64x64);

void ScaledBlit48x24To58x34(benchmark::State& state) {
  pv::Bitmap screen, sheet;
  screen.CreateBlank(nullptr, nullptr, 432, 304);
  FillSprite(sheet, 48, 24);
  pv::SpriteFrame frame;
  frame.Set(&sheet, sheet.GetBounds());
  for (auto _ : state) {
    frame.DrawScaled(screen.View(), 100, 40, 58, 34);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 58 * 34);
}
BENCHMARK(ScaledBlit48x24To58x34);

void Present(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const std::vector<platform::RGBQUAD> colours = Colours();
  pv::Surface surface;
  surface.Create(nullptr, colours.data(), 432, 304);
  const pv::PixelView& v = surface.View();
  for (int i = 0; i < v.width * v.height; ++i) {
    v.pixels[i] = static_cast<uint8_t>(i * 31 + i / 432);
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  platform::HDC dc = platform::CreateImageDC({pixels.data(), w, h, w});
  for (auto _ : state) {
    surface.Present(dc, {0, 0, w, h});
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  platform::DeleteDC(dc);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels.size() * 4));
}
BENCHMARK(Present)->Args({864, 608})->Args({1920, 1080});

void Restore50Rectangles64x64(benchmark::State& state) {
  const std::vector<platform::RGBQUAD> colours = Colours();
  pv::Surface front, background;
  front.Create(nullptr, colours.data(), 432, 304);
  background.Create(nullptr, colours.data(), 432, 304);
  pv::DirtyRectList list;
  list.Bind(&front, &background);
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      list.Add({(i * 37) % (432 - 64), (i * 53) % (304 - 64), 64, 64});
    }
    list.Restore();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 50 * 64 * 64);
}
BENCHMARK(Restore50Rectangles64x64);

}  // namespace

BENCHMARK_MAIN();
