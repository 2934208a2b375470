// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Window.h"

#include "ui/WindowRegistry.h"

namespace pv {
namespace {

// Turns the window system's messages into calls of virtual handlers and wraps the operations a
// window performs on its own handle. A message enters through HandleMessage, Dispatch unpacks its
// parameters and calls one handler, and the returned 1 means it was handled; timers come in
// separately through HandleTimer. The mouse and key handlers do nothing by default, while closing,
// painting, cursor choice and resizing have working defaults that an override replaces. handle_
// links it all: the derived classes' Create sets it and DestroyHandle clears it.
HINSTANCE gInstance = nullptr;

}  // namespace

void SetProgramInstance(HINSTANCE instance) {
  gInstance = instance;
}
HINSTANCE ProgramInstance() {
  return gInstance;
}

Window::~Window() {
  // Only the registry entry goes here; the window itself is not destroyed. After DestroyHandle the
  // handle is null and this does nothing.
  UnregisterWindow(handle_);
}

LRESULT Window::HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  // The 0 for an undecoded message goes straight back. From a dialog procedure that leaves the
  // message to the dialog manager, whereas FrameWindow overrides this to call the default
  // procedure.
  return Dispatch(handle, message, wParam, lParam);
}

LRESULT Window::HandleTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
  OnTimer(timerId);
  return 1;
}

bool Window::OnCreate(LPARAM) {
  return true;
}
void Window::OnShowWindow(WPARAM, LPARAM) {}
void Window::OnClose() {
  DestroyHandle();
}
void Window::OnDestroy() {}

void Window::OnPaint() {
  platform::PAINTSTRUCT paint;
  // BeginPaint marks the area as painted; without it WM_PAINT would keep coming. A class that only
  // needs to draw overrides Draw and keeps this pairing.
  HDC dc = platform::BeginPaint(handle_, &paint);
  Draw(dc);
  platform::EndPaint(handle_, &paint);
}

void Window::OnSetCursor(HWND, UINT hitTest, UINT) {
  // Stays the choice for the client area, the caption and every other hit code not listed below.
  HCURSOR cursor = defaultCursor_;
  switch (static_cast<int>(hitTest)) {
    case platform::HTLEFT:
    case platform::HTRIGHT:
      cursor = cursorSizeWE_;
      break;
    case platform::HTTOP:
    case platform::HTBOTTOM:
      cursor = cursorSizeNS_;
      break;
    case platform::HTTOPLEFT:
    case platform::HTBOTTOMRIGHT:
      cursor = cursorSizeNWSE_;
      break;
    case platform::HTTOPRIGHT:
    case platform::HTBOTTOMLEFT:
      cursor = cursorSizeNESW_;
      break;
    default:
      break;
  }
  // A cursor that could not be loaded leaves the shape as it is rather than hiding it.
  if (cursor != nullptr) {
    platform::SetCursor(cursor);
  }
}

void Window::OnMouseMove(WPARAM, UINT, UINT) {}
void Window::OnLButtonDblClk(WPARAM, UINT, UINT) {}
void Window::OnLButtonDown(WPARAM, UINT, UINT) {}
void Window::OnLButtonUp(WPARAM, UINT, UINT) {}
void Window::OnRButtonDblClk(WPARAM, UINT, UINT) {}
void Window::OnRButtonDown(WPARAM, UINT, UINT) {}
void Window::OnRButtonUp(WPARAM, UINT, UINT) {}

void Window::OnSize(WPARAM sizeType, UINT width, UINT height) {
  // Making the outer size the client size shrinks a window with a menu bar, which sends another
  // size message; acting only on the first keeps such a window from shrinking away. A minimised
  // window reports 0 x 0, which is no size to keep.
  if (sizing_ || sizeType == platform::SIZE_MINIMIZED) {
    return;
  }
  // The size message caused by SetWindowPos arrives before that call returns, so the nested OnSize
  // finds the flag set and leaves at once.
  sizing_ = true;
  // SWP_NOMOVE makes the two zeros count for nothing. A reported client size of 640 x 460 becomes
  // the outer size, so any border or menu bar is then taken out of those 640 x 460.
  platform::SetWindowPos(handle_, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                         platform::SWP_NOMOVE);
  sizing_ = false;
}

void Window::OnKeyDown(WPARAM, LPARAM) {}
void Window::OnKeyUp(WPARAM, LPARAM) {}
bool Window::OnCommand(UINT, WPARAM, LPARAM) {
  return true;
}
void Window::OnTimer(UINT_PTR) {}
bool Window::OnMciNotify(LPARAM, WPARAM) {
  return true;
}
void Window::OnHScroll(UINT, int32_t, LPARAM) {}
void Window::OnVScroll(UINT, int32_t, LPARAM) {}
void Window::OnActivate(UINT, LPARAM, UINT) {}
void Window::OnMenuSelect(UINT, UINT, LPARAM) {}
void Window::Draw(HDC) {}
// No message leads here: Dispatch has no case for it.
bool Window::OnIdle() {
  return true;
}

LRESULT Window::Dispatch(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  using platform::HIWORD;
  using platform::LOWORD;
  // For mouse messages low is x and high is y: an lParam of 0x00C80064 gives 100 and 200. WM_SIZE
  // packs width and height the same way, WM_SETCURSOR the hit code and the mouse message.
  const UINT low = LOWORD(static_cast<uintptr_t>(lParam));
  const UINT high = HIWORD(static_cast<uintptr_t>(lParam));
  switch (message) {
    case platform::WM_CREATE:
      // The answer is dropped, so returning false from OnCreate does not stop the creation.
      OnCreate(lParam);
      return 1;
    case platform::WM_SHOWWINDOW:
      OnShowWindow(wParam, lParam);
      return 1;
    case platform::WM_CLOSE:
      // Answering 1 keeps a frame window from the default procedure, which would destroy it; an
      // OnClose that does nothing therefore leaves the window open.
      OnClose();
      return 1;
    case platform::WM_DESTROY:
      OnDestroy();
      return 1;
    case platform::WM_PAINT:
      OnPaint();
      return 1;
    case platform::WM_SETCURSOR:
      OnSetCursor(reinterpret_cast<HWND>(wParam), low, high);
      return 1;
    case platform::WM_MOUSEMOVE:
      OnMouseMove(wParam, low, high);
      return 1;
    case platform::WM_LBUTTONDBLCLK:
      OnLButtonDblClk(wParam, low, high);
      return 1;
    case platform::WM_LBUTTONDOWN:
      OnLButtonDown(wParam, low, high);
      return 1;
    case platform::WM_LBUTTONUP:
      OnLButtonUp(wParam, low, high);
      return 1;
    case platform::WM_RBUTTONDBLCLK:
      OnRButtonDblClk(wParam, low, high);
      return 1;
    case platform::WM_RBUTTONDOWN:
      OnRButtonDown(wParam, low, high);
      return 1;
    case platform::WM_RBUTTONUP:
      OnRButtonUp(wParam, low, high);
      return 1;
    case platform::WM_SIZE:
      OnSize(wParam, low, high);
      return 1;
    case platform::WM_KEYDOWN:
      OnKeyDown(wParam, lParam);
      return 1;
    case platform::WM_KEYUP:
      OnKeyUp(wParam, lParam);
      return 1;
    case platform::WM_COMMAND:
      // Handled whatever OnCommand answers: a command never reaches the default procedure.
      OnCommand(HIWORD(wParam), wParam, lParam);
      return 1;
    case platform::MM_MCINOTIFY:
      OnMciNotify(lParam, wParam);
      return 1;
    case platform::WM_HSCROLL:
      // The position is the high word read as signed, so 0xFFFF arrives as -1 and not as 65535.
      OnHScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)), lParam);
      return 1;
    case platform::WM_VSCROLL:
      OnVScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)), lParam);
      return 1;
    case platform::WM_ACTIVATE:
      OnActivate(LOWORD(wParam), lParam, HIWORD(wParam));
      return 1;
    case platform::WM_MENUSELECT:
      OnMenuSelect(LOWORD(wParam), HIWORD(wParam), lParam);
      return 1;
    default:
      return 0;
  }
}

bool Window::SetCaption(LPCSTR text) {
  return platform::SetWindowTextA(handle_, text) != 0;
}

HDC Window::GetDrawContext() {
  // Each context obtained here has to go back through ReleaseDrawContext.
  return platform::GetDC(handle_);
}

void Window::ReleaseDrawContext(HDC dc) {
  platform::ReleaseDC(handle_, dc);
}

bool Window::GetClientArea(RECT* area) {
  if (handle_ == nullptr) {
    return false;
  }
  return platform::GetClientRect(handle_, area) != 0;
}

bool Window::MoveTo(int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  return platform::MoveWindow(handle_, x, y, width, height,
                              repaint ? platform::TRUE : platform::FALSE) != 0;
}

bool Window::StartTimer(UINT_PTR timerId, UINT periodMs) {
  // With a callback given, ticks go to SharedTimerProc and on to HandleTimer and OnTimer, which is
  // why Dispatch has no timer case.
  return platform::SetTimer(handle_, timerId, periodMs, SharedTimerProc) != 0;
}

void Window::Show() {
  platform::ShowWindow(handle_, platform::SW_SHOW);
}

bool Window::DestroyHandle() {
  if (handle_ == nullptr) {
    return false;
  }
  UnregisterWindow(handle_);
  platform::DestroyWindow(handle_);
  // Once cleared, a second call returns false and the destructor finds nothing to unregister.
  handle_ = nullptr;
  return true;
}

// After a failure the cursors loaded so far stay set and the later ones keep their previous value.
// These are shared system cursors, so nothing has to destroy them.
bool Window::LoadSizingCursors() {
  cursorSizeNESW_ = platform::LoadCursorA(nullptr, platform::IDC_SIZENESW);
  if (cursorSizeNESW_ == nullptr) {
    return false;
  }
  cursorSizeNS_ = platform::LoadCursorA(nullptr, platform::IDC_SIZENS);
  if (cursorSizeNS_ == nullptr) {
    return false;
  }
  cursorSizeNWSE_ = platform::LoadCursorA(nullptr, platform::IDC_SIZENWSE);
  if (cursorSizeNWSE_ == nullptr) {
    return false;
  }
  cursorSizeWE_ = platform::LoadCursorA(nullptr, platform::IDC_SIZEWE);
  return cursorSizeWE_ != nullptr;
}

}  // namespace pv
