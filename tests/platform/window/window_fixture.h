// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A headless desktop with one recording window class: every message a window of the class gets
// is kept, so tests can say what reached the window and in which form.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/resources/resource_table.h"
#include "platform/window/face.h"
#include "platform/window/window_system.h"
#include "resources/ResourceIds.h"

namespace platform::testing {

// Gives each test a freshly installed headless desktop and a window class whose procedure appends
// every message to one shared log before the default handling. A test makes windows with
// MakeWindow, lets Pump dispatch what is queued, then asks Count or Only what arrived. The log
// outlives a single test, so SetUp empties it; a derived fixture with its own SetUp has to call
// this one.
struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The static sits in an inline function, so all files that include this header share one log.
inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

inline LRESULT RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before the default handling, so messages which that handling sends in turn stand
  // later in the log.
  Log().push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 public:
  void SetUp() override {
    desk_ = &headless::Install(1024, 768);
    Log().clear();
    WNDCLASSA wc;
    wc.lpfnWndProc = RecordProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Test";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }

  HWND MakeWindow(bool withMenu, int x = 10, int y = 20) {
    HMENU menu =
        withMenu ? LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(pv::IDR_MENU1)) : nullptr;
    if (withMenu) {
      EXPECT_NE(menu, nullptr);
    }
    // With a menu the outer height grows by kMenuBarHeight, to leave the same room below the bar.
    HWND window = CreateWindowExA(0, "Test", "Puffin Volley", WS_OVERLAPPEDWINDOW, x, y, 432,
                                  304 + (withMenu ? kMenuBarHeight : 0), nullptr, menu,
                                  GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  }

  // Takes and dispatches every waiting message, as the game's loop does between idle calls.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        sawQuit_ = true;
        // Draining goes on after a quit, so messages queued behind it are still dispatched.
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  static int Count(UINT message, HWND window = nullptr) {
    int n = 0;
    for (const Received& r : Log()) {
      n += r.message == message && (window == nullptr || r.window == window) ? 1 : 0;
    }
    return n;
  }

  static std::vector<Received> Only(UINT message) {
    std::vector<Received> out;
    for (const Received& r : Log()) {
      if (r.message == message) {
        out.push_back(r);
      }
    }
    return out;
  }

  headless::HeadlessBackend* desk_ = nullptr;
  bool sawQuit_ = false;
};

}  // namespace platform::testing
