// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeysDialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/resource_ids.h"
#include "platform/platform.h"
#include "platform/window/key_names.h"
#include "platform/window/window_system.h"

namespace pv {

namespace {

// Rebinds the players' keys one at a time. A button's command arms one action in waiting_; the
// next fresh key press is checked by Refusal and, when accepted, stored in keys_, shown on the
// button and passed to the changed_ callback. A single slot number, side * 6 + action, links the
// buttons' ids, the action names and the places in the assignment. The key handlers and OnCommand
// share keyTaken_, so one press cannot both answer the wait and work the dialog.
constexpr int32_t kSlots = 12;
const char* const kEnglishActions[6] = {"up", "down", "left", "right", "spike", "second"};
const char* const kChineseActions[6] = {"上", "下", "左", "右", "扣球", "第二键"};

std::string KeyName(uint8_t vk) {
  const char* name = platform::NameOfVirtualKey(vk);
  return name != nullptr ? name : "?";
}

// Slot 8, for example, is side 1 and action 2, so in English it reads "right left": the right
// side's left key.
std::string SlotName(int32_t slot, bool english) {
  const int32_t side = slot / 6;
  const int32_t action = slot % 6;
  if (english) {
    return std::string(side == 0 ? "left " : "right ") + kEnglishActions[action];
  }
  return std::string(side == 0 ? "左边 " : "右边 ") + kChineseActions[action];
}

}  // namespace

std::string KeysDialog::Refusal(const KeyAssignment& keys, int32_t slot, uint8_t vk, bool english) {
  switch (vk) {
    case platform::VK_ESCAPE:
      return english ? "Escape pauses the game" : "Esc 暂停游戏";
    case platform::VK_MENU:
    case platform::VK_F10:
      return KeyName(vk) + (english ? " opens the menu" : " 打开菜单");
    case platform::VK_F11:
      return english ? "F11 switches fullscreen" : "F11 切换全屏";
    default:
      break;
  }
  // A key without a name could not be written to the settings, and would come back as none.
  if (platform::NameOfVirtualKey(vk) == nullptr) {
    return english ? "This key cannot be kept: choose another" : "请换一个键";
  }
  for (int32_t other = 0; other < kSlots; ++other) {
    // The slot's own key is no conflict: pressing it again is accepted, and leaves it as the
    // action's only key.
    if (other == slot) {
      continue;
    }
    // Every layout counts, so a key that is only another action's alternative is taken too.
    for (const KeyLayout& layout : keys[other / 6]) {
      if (layout[other % 6] == vk) {
        return english ? KeyName(vk) + " is taken by " + SlotName(other, true)
                       : KeyName(vk) + " 已被 " + SlotName(other, false) + " 使用";
      }
    }
  }
  return {};
}

bool KeysDialog::OpenWith(const KeyAssignment& keys, bool english, HWND owner,
                          KeysChanged changed) {
  // Checked before anything is assigned, so a second call leaves the open dialog's keys, wait and
  // callback alone.
  if (IsOpen()) {
    return false;
  }
  keys_ = keys;
  english_ = english;
  changed_ = std::move(changed);
  waiting_ = -1;
  if (!Dialog::Open(english ? IDD_KEYS_ENGLISH : IDD_KEYS, owner, false)) {
    return false;
  }
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    ShowButton(slot);
  }
  Show();
  return true;
}

// Relies on the twelve button ids running on from IDC_KEYS_FIRST in slot order.
void KeysDialog::ShowButton(int32_t slot) {
  const std::string names = ActionKeyNames(keys_, slot / 6, slot % 6);
  const std::string action = english_ ? kEnglishActions[slot % 6] : kChineseActions[slot % 6];
  const std::string text = action + (english_ ? ": " : "：") +
                           (slot == waiting_ ? "..."
                            : names.empty()  ? "-"
                                             : names);
  platform::SetWindowTextA(platform::GetDlgItem(Handle(), IDC_KEYS_FIRST + slot), text.c_str());
}

void KeysDialog::SetStatus(const std::string& text) {
  platform::SetWindowTextA(platform::GetDlgItem(Handle(), IDC_KEYS_STATUS), text.c_str());
}

bool KeysDialog::OnCommand(UINT, WPARAM command, LPARAM) {
  // Reported as handled but not acted on: an Escape that cancels a wait does not also close the
  // dialog.
  if (keyTaken_) {
    return true;
  }
  const int32_t id = static_cast<int32_t>(platform::LOWORD(command));
  if (id == IDC_KEYS_CLOSE || id == platform::IDCANCEL) {
    End(0);
    return true;
  }
  if (id < IDC_KEYS_FIRST || id >= IDC_KEYS_FIRST + kSlots) {
    return false;
  }
  // The button that was waiting is redrawn only after waiting_ has moved on, or it would still
  // show "...".
  const int32_t before = waiting_;
  waiting_ = id - IDC_KEYS_FIRST;
  if (before >= 0) {
    ShowButton(before);
  }
  ShowButton(waiting_);
  SetStatus(english_ ? "Press the new key for the " +
                           std::string(waiting_ < 6 ? "left side's " : "right side's ") +
                           kEnglishActions[waiting_ % 6] + " (Escape cancels)"
                     : "请按" + SlotName(waiting_, false) + " 的新键（Esc 取消）");
  return true;
}

void KeysDialog::OnKeyDown(WPARAM virtualKey, LPARAM keyData) {
  keyTaken_ = false;
  // A repeat from a key already held down is not a choice: the wait goes on, and the repeat's
  // command is swallowed.
  if (waiting_ < 0 || (keyData & platform::kKeyPreviousBit) != 0) {
    keyTaken_ = waiting_ >= 0;
    return;
  }
  const int32_t slot = waiting_;
  const uint8_t vk = static_cast<uint8_t>(virtualKey);
  keyTaken_ = true;
  // Cleared before any ShowButton below, so the button shows its keys again. A refused key ends
  // the wait too, and the action must be clicked again.
  waiting_ = -1;
  if (vk == platform::VK_ESCAPE) {
    SetStatus(english_ ? "Click an action, then press its new key." : "点一个动作，再按它的新键。");
    ShowButton(slot);
    return;
  }
  const std::string refusal = Refusal(keys_, slot, vk, english_);
  if (!refusal.empty()) {
    SetStatus(refusal);
    ShowButton(slot);
    return;
  }
  // Zero means no key; clearing all layouts first drops the alternatives. For slot 7 the new key
  // then goes to keys_[1][0][1].
  for (KeyLayout& layout : keys_[slot / 6]) {
    layout[slot % 6] = 0;
  }
  keys_[slot / 6][0][slot % 6] = vk;
  ShowButton(slot);
  SetStatus(SlotName(slot, english_) + (english_ ? ": " : "：") + KeyName(vk));
  // The key that was given is the dialog's until it is let go, not a move in the game.
  platform::WithholdHeldKeys();
  // Runs last, when keys_ already holds the complete new assignment.
  if (changed_) {
    changed_(keys_);
  }
}

void KeysDialog::OnKeyUp(WPARAM, LPARAM) {
  keyTaken_ = false;
}

}  // namespace pv
