// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The object a window of the program is: the window system's messages for its handle arrive as
// calls of the virtual handlers below, decoded by Dispatch. Derived classes create the window
// (FrameWindow, Dialog) and override the handlers they need.
#include "platform/platform.h"
#include "platform/window/paint.h"
#include "platform/wintypes.h"

namespace pv {

using platform::DWORD;
using platform::HANDLE;
using platform::HCURSOR;
using platform::HDC;
using platform::HINSTANCE;
using platform::HWND;
using platform::LPARAM;
using platform::LPCSTR;
using platform::LRESULT;
using platform::RECT;
using platform::UINT;
using platform::UINT_PTR;
using platform::WPARAM;

// The program's instance handle, stored by the entry point before any window exists.
void SetProgramInstance(HINSTANCE instance);
HINSTANCE ProgramInstance();

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The virtual operations, in slot order.
  virtual LRESULT HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT HandleTimer(HWND handle, UINT message, UINT_PTR timerId, DWORD time);
  virtual bool OnCreate(LPARAM createData);
  virtual void OnShowWindow(WPARAM shown, LPARAM reason);
  virtual void OnClose();
  virtual void OnDestroy();
  virtual void OnPaint();
  virtual void OnSetCursor(HWND windowUnderCursor, UINT hitTest, UINT mouseMessage);
  virtual void OnMouseMove(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnLButtonDblClk(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnLButtonDown(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnLButtonUp(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnRButtonDblClk(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnRButtonDown(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnRButtonUp(WPARAM keyFlags, UINT x, UINT y);
  virtual void OnSize(WPARAM sizeType, UINT width, UINT height);
  virtual void OnKeyDown(WPARAM virtualKey, LPARAM keyData);
  virtual void OnKeyUp(WPARAM virtualKey, LPARAM keyData);
  // The command id is the low 16 bits of `command`.
  virtual bool OnCommand(UINT notifyCode, WPARAM command, LPARAM control);
  virtual void OnTimer(UINT_PTR timerId);
  virtual bool OnMciNotify(LPARAM device, WPARAM notifyCode);
  virtual void OnHScroll(UINT request, int32_t position, LPARAM scrollBar);
  virtual void OnVScroll(UINT request, int32_t position, LPARAM scrollBar);
  virtual void OnActivate(UINT state, LPARAM otherWindow, UINT minimized);
  virtual void OnMenuSelect(UINT item, UINT flags, LPARAM menu);
  virtual void Draw(HDC dc);
  virtual bool OnIdle();

  // Decodes one of the 22 messages the framework knows into a call of its handler and returns
  // 1; any other message calls nothing and returns 0.
  LRESULT Dispatch(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

  HWND Handle() const { return handle_; }
  HINSTANCE GetInstance() const { return ProgramInstance(); }
  bool SetCaption(LPCSTR text);
  HDC GetDrawContext();
  void ReleaseDrawContext(HDC dc);
  // False, and the rectangle untouched, while there is no window.
  bool GetClientArea(RECT* area);
  bool MoveTo(int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
  bool StartTimer(UINT_PTR timerId, UINT periodMs);
  void Show();
  // Takes the window out of the registry first, so the messages of its destruction get the
  // window system's default, then destroys it. False when there is no window.
  bool DestroyHandle();
  // True only when all four load; stops at the first failure.
  bool LoadSizingCursors();

 protected:
  // Not virtual: windows are destroyed as what they are, never through a base pointer, so the
  // classes of windows that are deleted are final.
  ~Window();

  HWND handle_ = nullptr;
  HCURSOR defaultCursor_ = nullptr;
  HCURSOR cursorSizeNESW_ = nullptr;
  HCURSOR cursorSizeNS_ = nullptr;
  HCURSOR cursorSizeNWSE_ = nullptr;
  HCURSOR cursorSizeWE_ = nullptr;

 private:
  // Set while the default OnSize changes the size, so the size message that change causes does
  // not shrink the window again.
  bool sizing_ = false;
};

}  // namespace pv
