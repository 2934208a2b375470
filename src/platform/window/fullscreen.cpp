// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop fullscreen: the backend covers the screen with the window, and the window system
// keeps what the window goes back to and when the menu bar is shown over the picture.
#include "platform/window/fullscreen.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/window/window_system.h"

namespace platform {

pv::Rect FitWholeMultiple(int32_t areaWidth, int32_t areaHeight, int32_t pictureWidth,
                          int32_t pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) {
    return {};
  }
  areaWidth = std::max(0, areaWidth);
  areaHeight = std::max(0, areaHeight);
  const int32_t scale = std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
  const int32_t width = pictureWidth * scale;
  const int32_t height = pictureHeight * scale;
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

BOOL SetWindowFullscreen(HWND window, BOOL fullscreen) {
  if (!IsLiveWindow(window) || window->isControl || window->native == 0) {
    return FALSE;
  }
  const bool on = fullscreen != FALSE;
  if (on == window->fullscreen) {
    return TRUE;
  }
  Backend& backend = CurrentBackend();
  if (on) {
    window->windowedRect = {window->x, window->y, window->clientWidth,
                            window->clientHeight + MenuBarHeight(window)};
    window->windowedMaximized = window->maximized;
    window->fullscreen = true;
    backend.SetNativeWindowFullscreen(window->native, true);
  } else {
    window->fullscreen = false;
    backend.SetNativeWindowFullscreen(window->native, false);
    if (window->windowedMaximized) {
      backend.ShowNativeWindow(window->native, NativeShow::Maximize);
    } else {
      const pv::Rect& r = window->windowedRect;
      backend.SetNativeWindowRect(window->native, r.x, r.y, r.width, r.height);
    }
  }
  window->barRevealed = false;
  window->barDirty = true;
  SyncGeometry(window);
  if (IsLiveWindow(window) && window->visible) {
    window->paintPending = true;
  }
  return TRUE;
}

BOOL IsWindowFullscreen(HWND window) {
  return IsLiveWindow(window) && window->fullscreen ? TRUE : FALSE;
}

void TrackFullscreenBar(HWND window, int32_t y) {
  if (!IsLiveWindow(window) || !window->fullscreen || window->menu == nullptr) {
    return;
  }
  // Out at the very top row, away again once the mouse is below the bar.
  const bool revealed = window->barRevealed ? y < kMenuBarHeight : y <= 0;
  if (revealed == window->barRevealed) {
    return;
  }
  window->barRevealed = revealed;
  window->barDirty = true;
  PresentWindow(window);
}

}  // namespace platform
