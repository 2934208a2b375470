// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Dialog.h"

#include "ui/WindowRegistry.h"

namespace pv {

Dialog::~Dialog() {
  DestroyHandle();
}

void Dialog::OnClose() {
  DestroyHandle();
  open_ = false;
}

void Dialog::OnSetCursor(HWND, UINT, UINT) {}

bool Dialog::Create(LPCSTR resource, HWND owner, bool show) {
  if (open_ && handle_ != nullptr && !platform::IsWindow(handle_)) {
    // Its window went away without the dialog being ended (its owner was destroyed, say): the
    // dialog counts as closed, so the stale handle gives back its slot.
    UnregisterWindow(handle_);
    handle_ = nullptr;
    open_ = false;
  }
  if (open_) {
    return false;
  }
  const HWND handle =
      platform::CreateDialogParamA(GetInstance(), resource, owner, SharedWindowProc, 0);
  if (handle == nullptr) {
    return false;
  }
  handle_ = handle;
  RegisterWindow(handle_, this);
  if (show) {
    Show();
  }
  open_ = true;
  return true;
}

bool Dialog::Open(int32_t resourceId, HWND owner, bool show) {
  if (!Create(platform::MAKEINTRESOURCEA(static_cast<uintptr_t>(resourceId)), owner, show)) {
    return false;
  }
  // An arrow that cannot be loaded is no reason for a dialog that is open but never shown; the
  // cursor then keeps whatever shape it has.
  defaultCursor_ = platform::LoadCursorA(nullptr, platform::IDC_ARROW);
  LoadSizingCursors();
  return true;
}

bool Dialog::OpenNamed(LPCSTR resourceName, HWND owner, bool show) {
  if (!Create(resourceName, owner, show)) {
    return false;
  }
  LoadSizingCursors();
  return true;
}

bool Dialog::End(platform::INT_PTR result) {
  if (!open_) {
    return false;
  }
  open_ = false;
  const bool ended = platform::EndDialog(handle_, result) != 0;
  // Ending only hides a modeless dialog; its window goes too, as with the close box, so that it
  // leaves the registry.
  DestroyHandle();
  return ended;
}

}  // namespace pv
