// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting through SDL's GPU renderer, processor side only: the conversion of the 432 x 304
// 8-bit picture through its colour table, and that plus the texture upload, against a memcpy of
// the 432 x 304 x 4 bytes the upload moves, in one run. Needs a display (DISPLAY set, or under
// xvfb-run); with no accelerated renderer every case is skipped with the reason.
//   build/release/bench/bench_sdl --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/RgbImage.h"
#include "platform/window/stretch.h"

namespace {

constexpr int32_t kWidth = 432;
constexpr int32_t kHeight = 304;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// One hidden window with the accelerated renderer for the whole run.
struct GpuRenderer {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::string problem;  // why there is none
  std::string name;

  GpuRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // A real display, as the game uses, not SDL's fallback to an off-screen one.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      problem = std::string("no display: ") + SDL_GetError();
      return;
    }
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer == nullptr) {
      problem = std::string("no accelerated renderer: ") + SDL_GetError();
      return;
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                kWidth, kHeight);
    if (texture == nullptr) {
      problem = std::string("no streaming texture: ") + SDL_GetError();
      return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    name = info.name;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = getString != nullptr ? getString(0x1F01) : nullptr;  // GL_RENDERER
    if (gl != nullptr) {
      name += std::string(" (") + reinterpret_cast<const char*>(gl) + ")";
    }
  }
};

GpuRenderer& Gpu() {
  static GpuRenderer gpu;
  return gpu;
}

// The game's picture as the window system holds it: bottom-up 8-bit rows and a lookup of
// 0x00RRGGBB colours.
struct IndexedPicture {
  std::vector<uint8_t> bits = std::vector<uint8_t>(kPixels);
  uint32_t lookup[256] = {};
  IndexedPicture() {
    for (size_t i = 0; i < kPixels; ++i) {
      bits[i] = static_cast<uint8_t>(i * 7 + i / kWidth);
    }
    for (uint32_t i = 0; i < 256; ++i) {
      lookup[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
    }
  }
  void Convert(const pv::RgbImage& into) const {
    platform::StretchIndexedToRgb(bits.data(), kWidth, kHeight, lookup, {0, 0, kWidth, kHeight},
                                  into, {0, 0, kWidth, kHeight});
  }
};

void MemcpyWindowImage(benchmark::State& state) {
  std::vector<uint32_t> from(kPixels, 0x00336699), to(kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPixels * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(MemcpyWindowImage);

void ConvertThroughColourTable(benchmark::State& state) {
  const IndexedPicture picture;
  std::vector<uint32_t> rgb(kPixels);
  const pv::RgbImage image{rgb.data(), kWidth, kHeight, kWidth};
  for (auto _ : state) {
    picture.Convert(image);
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(ConvertThroughColourTable);

void ConvertAndUpload(benchmark::State& state) {
  GpuRenderer& gpu = Gpu();
  if (!gpu.problem.empty()) {
    state.SkipWithError(gpu.problem.c_str());
    return;
  }
  state.SetLabel(gpu.name);
  const IndexedPicture picture;
  std::vector<uint32_t> rgb(kPixels);
  const pv::RgbImage image{rgb.data(), kWidth, kHeight, kWidth};
  for (auto _ : state) {
    picture.Convert(image);
    SDL_UpdateTexture(gpu.texture, nullptr, rgb.data(), kWidth * 4);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(ConvertAndUpload);

void UploadOnly(benchmark::State& state) {
  GpuRenderer& gpu = Gpu();
  if (!gpu.problem.empty()) {
    state.SkipWithError(gpu.problem.c_str());
    return;
  }
  state.SetLabel(gpu.name);
  std::vector<uint32_t> rgb(kPixels, 0x00336699);
  for (auto _ : state) {
    SDL_UpdateTexture(gpu.texture, nullptr, rgb.data(), kWidth * 4);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(UploadOnly);

}  // namespace

BENCHMARK_MAIN();
