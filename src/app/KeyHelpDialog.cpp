// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeyHelpDialog.h"

#include "app/resource_ids.h"
#include "platform/platform.h"

namespace pv {

namespace {

// The names of one action's keys, "F/V"; "-" for none.
std::string ShownKeys(const KeyAssignment& keys, int32_t side, int32_t action) {
  const std::string names = ActionKeyNames(keys, side, action);
  return names.empty() ? "-" : names;
}

}  // namespace

std::string KeyHelpDialog::KeysText(const KeyAssignment& keys, bool english, ComputerLevel level) {
  // The actions in the order the list names them, by their layout entry.
  constexpr int32_t kOrder[6] = {0, 1, 2, 3, 4, 5};
  const char* const kEnglish[6] = {"up", "down", "left", "right", "spike", "second"};
  const char* const kChinese[6] = {"上", "下", "左", "右", "扣球", "第二键"};
  std::string text = english ? "Keys" : "按键一览";
  for (int32_t side = 0; side < 2; ++side) {
    text += english ? (side == 0 ? "\nLeft:" : "\nRight:") : (side == 0 ? "\n左边：" : "\n右边：");
    for (const int32_t action : kOrder) {
      text += (english || action != 0 ? " " : "") + ShownKeys(keys, side, action) + " " +
              (english ? kEnglish[action] : kChinese[action]) + (action < 5 ? " " : "");
    }
  }
  text += english ? "\nGamepad: d-pad or left stick moves  south button (A) spike  east button (B) "
                    "second"
                  : "\n手柄：十字键或左摇杆 移动  下方按钮(A) 扣球  右方按钮(B) 第二键";
  // As the Computer menu names them.
  const char* const kEnglishLevels[kComputerLevelCount] = {"Beginner", "Easy", "Normal", "Hard"};
  const char* const kChineseLevels[kComputerLevelCount] = {"入门", "简单", "普通", "困难"};
  const auto n = static_cast<size_t>(level);
  text += english ? std::string("\nComputer: ") + kEnglishLevels[n]
                  : std::string("\n电脑对手：") + kChineseLevels[n];
  return text;
}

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
  platform::SetWindowTextA(platform::GetDlgItem(Handle(), IDC_KEY_HELP_KEYS),
                           KeysText(keys_, english_, level_).c_str());
  Show();
  return true;
}

}  // namespace pv
