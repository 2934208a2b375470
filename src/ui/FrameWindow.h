// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A top-level application window: registers its class with the shared window procedure, creates
// the window with a menu and an icon from the program's resources, and leaves every message
// Dispatch does not decode to the window system's default.
#include "core/Rect.h"
#include "ui/Window.h"

namespace pv {

class FrameWindow : public Window {
 public:
  FrameWindow() = default;

  LRESULT HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) override;

  // `outer` is (left, top, width, height). Cursor and icon names of nullptr mean the system's
  // arrow and application icon, a brush of nullptr the white one. True when the window exists,
  // is registered and has its cursors; a failure cleans nothing up.
  bool Create(DWORD exStyle, LPCSTR className, LPCSTR caption, DWORD style, const Rect& outer,
              HWND parent, LPCSTR cursorName, LPCSTR iconName, LPCSTR menuName,
              platform::HBRUSH background, bool registerClass);

 protected:
  // As Window's: a window class that is deleted is final.
  ~FrameWindow() = default;
};

}  // namespace pv
