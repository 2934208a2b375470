// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a key of the page's keyboard events becomes the Windows virtual-key code, scan code and
// extended flag that the window system's key messages carry.
#include <cstdint>
#include <string_view>

namespace platform {

struct WebKey {
  uint8_t vk = 0;  // 0: a key the game has no code for
  uint16_t scanCode = 0;
  bool extended = false;
};

// `code` is the event's physical key ("KeyZ", "Numpad8", "ArrowLeft"), `key` what the layout
// prints on it ("z", "w"). Letters follow the layout, as virtual keys do; every other key, the
// keypad above all, goes by its place, so keypad 8 is VK_NUMPAD8 whether NumLock is on or off.
WebKey TranslateWebKey(std::string_view code, std::string_view key);

}  // namespace platform
