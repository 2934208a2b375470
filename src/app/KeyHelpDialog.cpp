#include "app/KeyHelpDialog.h"

#include "app/resource_ids.h"

namespace pv {

void KeyHelpDialog::OnSetCursor(HWND windowUnderCursor, UINT hitTest, UINT mouseMessage) {
  // The key list keeps a window's sizing cursors, which a dialog otherwise leaves alone.
  // NOLINTNEXTLINE(bugprone-parent-virtual-call)
  Window::OnSetCursor(windowUnderCursor, hitTest, mouseMessage);
}

bool KeyHelpDialog::OnCommand(UINT, WPARAM command, LPARAM) {
  if (platform::LOWORD(command) != static_cast<uint32_t>(IDC_KEY_HELP_CLOSE)) {
    return false;
  }
  End(0);
  return true;
}

bool KeyHelpDialog::Open(int32_t resourceId, HWND owner, bool) {
  if (!Dialog::Open(resourceId, owner, false)) {
    return false;
  }
  Show();
  return true;
}

}  // namespace pv
