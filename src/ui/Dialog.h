// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A modeless dialog box built from a dialog resource. Its messages reach the virtual handlers
// through the registry; it is never open twice at once, and ending it (by End or its close box)
// destroys its window, so opening and closing it any number of times costs no registry slot.
#include "ui/Window.h"

namespace pv {

class Dialog : public Window {
 public:
  Dialog() = default;

  void OnClose() override;
  void OnSetCursor(HWND windowUnderCursor, UINT hitTest, UINT mouseMessage) override;

  // False when the dialog is already open or cannot be created.
  virtual bool Open(int32_t resourceId, HWND owner, bool show);
  // As Open, from a resource name, leaving the default cursor as it is.
  virtual bool OpenNamed(LPCSTR resourceName, HWND owner, bool show);
  // False when the dialog is not open; otherwise the window system's answer to ending it.
  virtual bool End(platform::INT_PTR result);

  bool IsOpen() const { return open_; }

 protected:
  // Takes an open dialog's window down. Not virtual, as Window's: a dialog class that is
  // deleted is final.
  ~Dialog();

 private:
  bool Create(LPCSTR resource, HWND owner, bool show);

  bool open_ = false;
};

}  // namespace pv
