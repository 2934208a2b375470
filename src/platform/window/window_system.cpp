// The window system's own bookkeeping: the list of windows, which of them has the keyboard
// focus, and the set-up that frame windows and dialogs share.
#include "platform/window/window_system.h"

#include <unordered_set>

namespace platform {
namespace {

std::vector<std::unique_ptr<HWND__>> gWindows;  // every window ever made, live or not
std::vector<HWND> gLive;                        // the live ones, in creation order
std::unordered_set<HWND> gLiveSet;
HWND gFocus = nullptr;

}  // namespace

bool IsLiveWindow(HWND window) {
  return window != nullptr && gLiveSet.count(window) != 0;
}

HWND WindowFromNative(NativeWindowId native) {
  if (native == 0) {
    return nullptr;
  }
  for (HWND w : gLive) {
    if (w->native == native) {
      return w;
    }
  }
  return nullptr;
}

int32_t MenuBarHeight(HWND window) {
  return window != nullptr && window->menu != nullptr && !window->fullscreen ? kMenuBarHeight : 0;
}

bool MenuBarShown(HWND window) {
  return window != nullptr && window->menu != nullptr &&
         (!window->fullscreen || window->inMenuLoop || window->barRevealed);
}

std::unique_ptr<HWND__> NewWindow() {
  auto window = std::make_unique<HWND__>();
  window->windowDC.kind = HDC__::Kind::Window;
  window->windowDC.window = window.get();
  window->paintDC.kind = HDC__::Kind::Window;
  window->paintDC.window = window.get();
  window->paintDC.fromBeginPaint = true;
  return window;
}

HWND OpenNativeWindow(std::unique_ptr<HWND__> window, const NativeFrame& frame) {
  NativeWindowParams params;
  params.title = window->text;
  params.x = window->x;
  params.y = window->y;
  params.width = window->clientWidth;
  params.height = MenuBarHeight(window.get()) + window->clientHeight;
  params.resizable = frame.resizable;
  params.minimizable = frame.minimizable;
  params.maximizable = frame.maximizable;
  params.owner = window->owner != nullptr ? window->owner->native : 0;
  Backend& backend = CurrentBackend();
  window->native = backend.CreateNativeWindow(params);
  if (window->native == 0) {
    return nullptr;
  }
  if (window->icon != nullptr && !window->icon->argb.empty()) {
    backend.SetNativeWindowIcon(window->native, window->icon->argb.data(), window->icon->width,
                                window->icon->height);
  }
  return AdoptWindow(std::move(window));
}

HWND AdoptWindow(std::unique_ptr<HWND__> window) {
  gWindows.push_back(std::move(window));
  HWND handle = gWindows.back().get();
  gLive.push_back(handle);
  gLiveSet.insert(handle);
  return handle;
}

void MarkDestroyed(HWND window) {
  window->destroyed = true;
  gLiveSet.erase(window);
  std::erase(gLive, window);
}

void ForEachWindow(void (*visit)(HWND window, void* user), void* user) {
  // By index: a visit may create windows.
  for (size_t i = 0; i < gLive.size(); ++i) {
    visit(gLive[i], user);
  }
}

std::vector<HWND> LiveWindows() {
  return gLive;
}

HWND FocusWindow() {
  return gFocus;
}

void ActivateWindow(HWND window, bool tellBackend) {
  if (window != nullptr && !IsLiveWindow(window)) {
    return;
  }
  if (window == gFocus) {
    return;
  }
  HWND previous = gFocus;
  gFocus = window;
  // Keys held while another program had the focus, or left over from it, count as released.
  if (previous == nullptr || window == nullptr) {
    ClearKeyState();
  }
  // The program as a whole gained or lost the keyboard: every top-level window hears of it,
  // before the window that lost the focus does.
  if ((previous == nullptr) != (window == nullptr)) {
    for (HWND w : LiveWindows()) {
      if (!w->isControl && IsLiveWindow(w)) {
        SendMessageA(w, WM_ACTIVATEAPP, window != nullptr ? TRUE : FALSE, 0);
      }
    }
  }
  if (IsLiveWindow(previous)) {
    SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, previous->minimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(window));
  }
  if (window != nullptr) {
    if (tellBackend && window->native != 0) {
      CurrentBackend().FocusNativeWindow(window->native);
    }
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window->minimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(previous));
  }
}

void ResetWindowList() {
  gWindows.clear();
  gLive.clear();
  gLiveSet.clear();
  gFocus = nullptr;
}

void ResetWindowSystem() {
  ResetMenus();
  ResetMessages();
  ResetKeyboard();
  ResetWindows();
  ResetWindowList();
}

}  // namespace platform
