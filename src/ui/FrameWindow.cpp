// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrameWindow.h"

#include "ui/WindowRegistry.h"

namespace pv {

// Creates a top-level window and offers each message to Dispatch first, then to the window
// system's default when Dispatch answers anything but 1. Create works in a fixed order: optional
// class registration, menu, window, sizing cursors, and the registry last. Until that last step
// the shared procedure finds no object for the handle, so messages sent during creation, WM_CREATE
// among them, do not reach the handlers.
LRESULT FrameWindow::HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Dispatch(handle, message, wParam, lParam) == 1) {
    return 1;
  }
  return platform::DefWindowProcA(handle, message, wParam, lParam);
}

bool FrameWindow::Create(DWORD exStyle, LPCSTR className, LPCSTR caption, DWORD style,
                         const Rect& outer, HWND parent, LPCSTR cursorName, LPCSTR iconName,
                         LPCSTR menuName, platform::HBRUSH background, bool registerClass) {
  const HINSTANCE instance = GetInstance();
  if (instance == nullptr) {
    return false;
  }
  if (registerClass) {
    platform::WNDCLASSA windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = SharedWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = iconName != nullptr
                            ? platform::LoadIconA(instance, iconName)
                            : platform::LoadIconA(nullptr, platform::IDI_APPLICATION);
    windowClass.hCursor = cursorName != nullptr
                              ? platform::LoadCursorA(instance, cursorName)
                              : platform::LoadCursorA(nullptr, platform::IDC_ARROW);
    windowClass.hbrBackground =
        background != nullptr
            ? background
            : reinterpret_cast<platform::HBRUSH>(platform::GetStockObject(platform::WHITE_BRUSH));
    // The class carries no menu; the one loaded below goes to this window alone through
    // CreateWindowExA.
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    if (platform::RegisterClassA(&windowClass) == 0) {
      return false;
    }
    // OnSetCursor answers WM_SETCURSOR from this field, not from the class, so the class cursor
    // has to be kept here too.
    defaultCursor_ = windowClass.hCursor;
  }
  // A menu that cannot be loaded leaves the window without one.
  const platform::HMENU menu = platform::LoadMenuA(instance, menuName);
  const HWND handle =
      platform::CreateWindowExA(exStyle, className, caption, style, outer.x, outer.y, outer.width,
                                outer.height, parent, menu, instance, nullptr);
  if (handle == nullptr) {
    if (menu != nullptr) {
      platform::DestroyMenu(menu);  // no window took it
    }
    return false;
  }
  handle_ = handle;
  // handle_ is already set, so after a failure here DestroyHandle can still take the window down.
  if (!LoadSizingCursors()) {
    return false;
  }
  RegisterWindow(handle_, this);
  return true;
}

}  // namespace pv
