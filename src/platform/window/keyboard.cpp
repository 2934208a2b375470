// SPDX-License-Identifier: GPL-3.0-or-later
// The key-state table: one for the whole program, kept from the key messages as they are
// retrieved, so the game sees the keys as far as its thread has taken them in.
#include "platform/window/keyboard.h"

#include <cstring>

#include "platform/window/window_system.h"

namespace platform {
namespace {

BYTE gKeys[256] = {};
bool gWithheld[256] = {};
bool gAltAlone = false;

void SetDown(BYTE vk, bool down) {
  if (down) {
    if ((gKeys[vk] & 0x80) == 0) {
      gKeys[vk] ^= 0x01;  // the toggle flips on each press
    }
    gKeys[vk] |= 0x80;
  } else {
    gKeys[vk] &= static_cast<BYTE>(~0x80);
    gWithheld[vk] = false;
  }
}

// Windows keeps the left-hand key beside the generic one; the extended bit names the right.
BYTE SideKey(BYTE vk, bool extended) {
  switch (vk) {
    case VK_SHIFT:
      return VK_LSHIFT;
    case VK_CONTROL:
      return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
      return extended ? VK_RMENU : VK_LMENU;
    default:
      return 0;
  }
}

}  // namespace

void UpdateKeyState(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      const BYTE vk = static_cast<BYTE>(msg.wParam);
      SetDown(vk, down);
      if (const BYTE side = SideKey(vk, (msg.lParam & kKeyExtendedBit) != 0)) {
        SetDown(side, down);
      }
      if (down && (msg.lParam & kKeyPreviousBit) == 0) {
        gAltAlone = vk == VK_MENU;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      gAltAlone = false;
      break;
    default:
      break;
  }
}

void ClearKeyState() {
  for (BYTE& key : gKeys) {
    key &= static_cast<BYTE>(~0x80);
  }
  std::memset(gWithheld, 0, sizeof gWithheld);
  gAltAlone = false;
}

void WithholdHeldKeys() {
  for (int i = 0; i < 256; ++i) {
    if ((gKeys[i] & 0x80) != 0) {
      gWithheld[i] = true;
    }
  }
}

bool AltPressedAlone() {
  const bool alone = gAltAlone;
  gAltAlone = false;
  return alone;
}

void ResetKeyboard() {
  std::memset(gKeys, 0, sizeof gKeys);
  std::memset(gWithheld, 0, sizeof gWithheld);
  gAltAlone = false;
}

BOOL GetKeyboardState(BYTE keyState[256]) {
  if (keyState == nullptr) {
    return FALSE;
  }
  std::memcpy(keyState, gKeys, sizeof gKeys);
  const bool focused = FocusWindow() != nullptr;
  for (int i = 0; i < 256; ++i) {
    if (!focused || gWithheld[i]) {
      keyState[i] &= static_cast<BYTE>(~0x80);
    }
  }
  return TRUE;
}

}  // namespace platform
