#pragma once
// The key list: a modeless dialog from resource 117 owned by the main window, closed by its
// close button or its close box, and never open twice.
#include "ui/Dialog.h"

namespace pv {

class KeyHelpDialog final : public Dialog {
 public:
  KeyHelpDialog() = default;
  ~KeyHelpDialog() = default;

  // Over its borders the dialog shows the sizing cursors, elsewhere the arrow.
  void OnSetCursor(HWND windowUnderCursor, UINT hitTest, UINT mouseMessage) override;
  // The close button ends the dialog; every other id is not ours.
  bool OnCommand(UINT notifyCode, WPARAM command, LPARAM control) override;
  // Creates the dialog hidden and then shows it; false while it is already open.
  bool Open(int32_t resourceId, HWND owner, bool show) override;
};

}  // namespace pv
