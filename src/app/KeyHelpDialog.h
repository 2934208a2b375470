// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key list: a modeless dialog from resource 117 owned by the main window, closed by its
// close button or its close box, and never open twice.
#include <string>

#include "core/ComputerLevel.h"
#include "input/KeyFile.h"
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
  // The keys the list shows from the next Open: the players' keys in use.
  void SetKeys(const KeyAssignment& keys, bool english) {
    keys_ = keys;
    english_ = english;
  }

  // The computer's level the list names from the next Open.
  void SetComputerLevel(ComputerLevel level) { level_ = level; }

  // The list: each side's actions with their keys by name, then the pad's buttons and the
  // computer's level.
  static std::string KeysText(const KeyAssignment& keys, bool english,
                              ComputerLevel level = ComputerLevel::Normal);

 private:
  KeyAssignment keys_ = DefaultKeyAssignment();
  bool english_ = false;
  ComputerLevel level_ = ComputerLevel::Normal;
};

}  // namespace pv
