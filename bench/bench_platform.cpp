// SPDX-License-Identifier: GPL-3.0-or-later
// The window system's share of a frame, against a memcpy of the 432 x 304 x 4 bytes of the
// window picture, in one run: the stretch of the 8-bit picture through its colour table into a
// window with the game's menu bar and the hand-over of the window image (to a backend that
// takes it and shows nothing), and one pass of the message loop over an empty queue.
//   build/release/bench/bench_platform --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"

namespace {

using namespace platform;

constexpr int kWidth = 432;
constexpr int kHeight = 304;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// A desktop that takes each window image and throws it away, so only our side is measured.
class DiscardingDesk : public headless::HeadlessBackend {
 public:
  void PresentNativeWindow(NativeWindowId, const WindowImage& image) override {
    benchmark::DoNotOptimize(image.layers);
  }
};

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

struct GameWindow {
  HWND window = nullptr;
  BITMAPINFO info;
  std::vector<uint8_t> bits = std::vector<uint8_t>(kPixels);

  GameWindow() {
    InstallBackend(std::make_unique<DiscardingDesk>());
    WNDCLASSA wc;
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "Main";
    RegisterClassA(&wc);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    window = CreateWindowExA(
        0, "Main", "Puffin Volley", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight + kMenuBarHeight,
        nullptr, LoadMenuA(instance, MAKEINTRESOURCEA(pv::IDR_MENU1)), instance, nullptr);
    ShowWindow(window, SW_SHOW);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = kHeight;
    for (int i = 0; i < 256; ++i) {
      info.bmiColors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                           static_cast<BYTE>(i * 7), 0};
    }
    for (size_t i = 0; i < kPixels; ++i) {
      bits[i] = static_cast<uint8_t>(i * 13 + i / kWidth);
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&msg);
    }
  }
};

GameWindow& Game() {
  static GameWindow game;
  return game;
}

void MemcpyWindowPicture(benchmark::State& state) {
  std::vector<uint32_t> from(kPixels, 0x00336699u), to(kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPixels * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 4);
}
BENCHMARK(MemcpyWindowPicture);

void StretchIntoWindowAndPresent(benchmark::State& state) {
  GameWindow& game = Game();
  for (auto _ : state) {
    HDC dc = GetDC(game.window);
    benchmark::DoNotOptimize(StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight,
                                           game.bits.data(), &game.info, DIB_RGB_COLORS, SRCCOPY));
    ReleaseDC(game.window, dc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 4);
}
BENCHMARK(StretchIntoWindowAndPresent);

void EmptyLoopPass(benchmark::State& state) {
  Game();
  MSG msg;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}
BENCHMARK(EmptyLoopPass);

}  // namespace

BENCHMARK_MAIN();
