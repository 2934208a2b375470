// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys dialog (Configure > Keys...): a modeless dialog from resource 118 owned by the main
// window. Each button is one action of one side showing its key; clicked, it waits for the next
// key pressed and gives the action that key alone. Escape cancels the wait; a key the window
// keeps for itself, or one another action already has, is refused with a word why.
#include <functional>
#include <string>

#include "input/KeyFile.h"
#include "ui/Dialog.h"

namespace pv {

class KeysDialog final : public Dialog {
 public:
  // Called with the whole new assignment each time a key is given.
  using KeysChanged = std::function<void(const KeyAssignment&)>;

  KeysDialog() = default;
  ~KeysDialog() = default;

  // Opens the dialog over `owner` with the keys in use; false while it is already open.
  bool OpenWith(const KeyAssignment& keys, bool english, HWND owner, KeysChanged changed);

  bool OnCommand(UINT notifyCode, WPARAM command, LPARAM control) override;
  void OnKeyDown(WPARAM virtualKey, LPARAM keyData) override;
  void OnKeyUp(WPARAM virtualKey, LPARAM keyData) override;

  // For tests: the action waiting for its key (0 to 11, side * 6 + action), or -1.
  int32_t Waiting() const { return waiting_; }
  const KeyAssignment& Keys() const { return keys_; }

  // Why `vk` cannot be the key of `slot` (side * 6 + action) in `keys`, in the dialog's
  // language; empty when it can.
  static std::string Refusal(const KeyAssignment& keys, int32_t slot, uint8_t vk, bool english);

 private:
  void ShowButton(int32_t slot);
  void SetStatus(const std::string& text);

  KeyAssignment keys_ = DefaultKeyAssignment();
  bool english_ = false;
  KeysChanged changed_;
  int32_t waiting_ = -1;
  // The dialog's own answer to the key just taken (Enter pressing a button, Escape closing)
  // is not a command.
  bool keyTaken_ = false;
};

}  // namespace pv
