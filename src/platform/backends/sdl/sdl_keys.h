// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a key of the SDL keyboard becomes the Windows virtual-key code, scan code and extended
// flag that the window system's key messages carry.
#include <cstdint>

namespace platform {

struct TranslatedKey {
  uint8_t vk = 0;  // 0: a key the game has no code for
  uint16_t scanCode = 0;
  bool extended = false;
};

// `scancode` is the SDL_Scancode (the key's place on the keyboard), `keycode` the SDL_Keycode
// (what the current layout prints on it). Letters follow the layout, as virtual keys do; every
// other key, the keypad above all, goes by its place, so keypad 8 is VK_NUMPAD8 whether NumLock
// is on or off.
TranslatedKey TranslateSdlKey(int32_t scancode, int32_t keycode);

}  // namespace platform
