// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/backends/web/web_keys.h"

#include "platform/window/keyboard.h"

namespace platform {
namespace {

// Turns a browser key event into the key code, scan code and extended flag of a PC keyboard.
// TranslateWebKey searches the constant table for the physical key's name and copies the entry it
// finds, then lets the character the layout produced replace the code of a letter key or supply
// one for a key that has none. The scan code and extended flag come from the table alone, so they
// keep describing the place of the key whatever the layout. No state is kept between calls.
struct KeyEntry {
  std::string_view code;
  // Letters and digits use their ASCII capital or digit as the code, which the range test and the
  // letter arithmetic below rely on. Left and right Shift, Control and Alt share one code each.
  uint8_t vk;
  // Not unique by itself: ArrowUp and Numpad8 both have 0x48, and only the extended flag tells
  // them apart.
  uint16_t scanCode;  // the PC keyboard's own code for the key
  // Also separates NumpadEnter from Enter, and the right Control and Alt from the left ones. The
  // two Shift keys differ by scan code instead.
  bool extended;
};

// Letters and digits by place (US positions); the layout's letter replaces the code below.
constexpr KeyEntry kKeys[] = {
    {"KeyA", 'A', 0x1E, false},
    {"KeyB", 'B', 0x30, false},
    {"KeyC", 'C', 0x2E, false},
    {"KeyD", 'D', 0x20, false},
    {"KeyE", 'E', 0x12, false},
    {"KeyF", 'F', 0x21, false},
    {"KeyG", 'G', 0x22, false},
    {"KeyH", 'H', 0x23, false},
    {"KeyI", 'I', 0x17, false},
    {"KeyJ", 'J', 0x24, false},
    {"KeyK", 'K', 0x25, false},
    {"KeyL", 'L', 0x26, false},
    {"KeyM", 'M', 0x32, false},
    {"KeyN", 'N', 0x31, false},
    {"KeyO", 'O', 0x18, false},
    {"KeyP", 'P', 0x19, false},
    {"KeyQ", 'Q', 0x10, false},
    {"KeyR", 'R', 0x13, false},
    {"KeyS", 'S', 0x1F, false},
    {"KeyT", 'T', 0x14, false},
    {"KeyU", 'U', 0x16, false},
    {"KeyV", 'V', 0x2F, false},
    {"KeyW", 'W', 0x11, false},
    {"KeyX", 'X', 0x2D, false},
    {"KeyY", 'Y', 0x15, false},
    {"KeyZ", 'Z', 0x2C, false},
    {"Digit1", '1', 0x02, false},
    {"Digit2", '2', 0x03, false},
    {"Digit3", '3', 0x04, false},
    {"Digit4", '4', 0x05, false},
    {"Digit5", '5', 0x06, false},
    {"Digit6", '6', 0x07, false},
    {"Digit7", '7', 0x08, false},
    {"Digit8", '8', 0x09, false},
    {"Digit9", '9', 0x0A, false},
    {"Digit0", '0', 0x0B, false},
    {"Enter", VK_RETURN, 0x1C, false},
    {"Escape", VK_ESCAPE, 0x01, false},
    {"Backspace", VK_BACK, 0x0E, false},
    {"Tab", VK_TAB, 0x0F, false},
    {"Space", VK_SPACE, 0x39, false},
    {"Minus", VK_OEM_MINUS, 0x0C, false},
    {"Equal", VK_OEM_PLUS, 0x0D, false},
    {"BracketLeft", VK_OEM_4, 0x1A, false},
    {"BracketRight", VK_OEM_6, 0x1B, false},
    {"Backslash", VK_OEM_5, 0x2B, false},
    {"Semicolon", VK_OEM_1, 0x27, false},
    {"Quote", VK_OEM_7, 0x28, false},
    {"Backquote", VK_OEM_3, 0x29, false},
    {"Comma", VK_OEM_COMMA, 0x33, false},
    {"Period", VK_OEM_PERIOD, 0x34, false},
    {"Slash", VK_OEM_2, 0x35, false},
    {"IntlBackslash", VK_OEM_102, 0x56, false},
    {"CapsLock", VK_CAPITAL, 0x3A, false},
    {"F1", VK_F1, 0x3B, false},
    {"F2", VK_F2, 0x3C, false},
    {"F3", VK_F3, 0x3D, false},
    {"F4", VK_F4, 0x3E, false},
    {"F5", VK_F5, 0x3F, false},
    {"F6", VK_F6, 0x40, false},
    {"F7", VK_F7, 0x41, false},
    {"F8", VK_F8, 0x42, false},
    {"F9", VK_F9, 0x43, false},
    {"F10", VK_F10, 0x44, false},
    {"F11", VK_F11, 0x57, false},
    {"F12", VK_F12, 0x58, false},
    {"ScrollLock", VK_SCROLL, 0x46, false},
    {"Pause", VK_PAUSE, 0x45, false},
    {"Insert", VK_INSERT, 0x52, true},
    {"Home", VK_HOME, 0x47, true},
    {"PageUp", VK_PRIOR, 0x49, true},
    {"Delete", VK_DELETE, 0x53, true},
    {"End", VK_END, 0x4F, true},
    {"PageDown", VK_NEXT, 0x51, true},
    {"ArrowRight", VK_RIGHT, 0x4D, true},
    {"ArrowLeft", VK_LEFT, 0x4B, true},
    {"ArrowDown", VK_DOWN, 0x50, true},
    {"ArrowUp", VK_UP, 0x48, true},
    {"NumLock", VK_NUMLOCK, 0x45, true},
    {"NumpadDivide", VK_DIVIDE, 0x35, true},
    {"NumpadMultiply", VK_MULTIPLY, 0x37, false},
    {"NumpadSubtract", VK_SUBTRACT, 0x4A, false},
    {"NumpadAdd", VK_ADD, 0x4E, false},
    {"NumpadEnter", VK_RETURN, 0x1C, true},
    {"Numpad1", VK_NUMPAD1, 0x4F, false},
    {"Numpad2", VK_NUMPAD2, 0x50, false},
    {"Numpad3", VK_NUMPAD3, 0x51, false},
    {"Numpad4", VK_NUMPAD4, 0x4B, false},
    {"Numpad5", VK_NUMPAD5, 0x4C, false},
    {"Numpad6", VK_NUMPAD6, 0x4D, false},
    {"Numpad7", VK_NUMPAD7, 0x47, false},
    {"Numpad8", VK_NUMPAD8, 0x48, false},
    {"Numpad9", VK_NUMPAD9, 0x49, false},
    {"Numpad0", VK_NUMPAD0, 0x52, false},
    {"NumpadDecimal", VK_DECIMAL, 0x53, false},
    {"ContextMenu", VK_APPS, 0x5D, true},
    {"ControlLeft", VK_CONTROL, 0x1D, false},
    {"ShiftLeft", VK_SHIFT, 0x2A, false},
    {"AltLeft", VK_MENU, 0x38, false},
    {"MetaLeft", VK_LWIN, 0x5B, true},
    {"ControlRight", VK_CONTROL, 0x1D, true},
    {"ShiftRight", VK_SHIFT, 0x36, false},
    {"AltRight", VK_MENU, 0x38, true},
    {"MetaRight", VK_RWIN, 0x5C, true},
};

}  // namespace

WebKey TranslateWebKey(std::string_view code, std::string_view key) {
  // Starts as all zeros, so a name that the table lacks leaves vk at 0 for the test below.
  WebKey result;
  for (const KeyEntry& e : kKeys) {
    if (e.code == code) {
      result = {e.vk, e.scanCode, e.extended};
      break;
    }
  }
  // Digits, at 0x30 to 0x39, fall outside this range, so Digit1 stays '1' even where the layout
  // prints "&" on it.
  const bool isLetterKey = result.vk >= 'A' && result.vk <= 'Z';
  if (result.vk == 0 || isLetterKey) {
    // A letter key takes the letter the layout puts on it (AZERTY's A key is VK 'A'); a key
    // without a place in the table still counts when the layout makes it a Latin letter.
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
      // For KeyY printing "z", 'z' - 'a' is 25 and the code becomes 'Z', while the scan code stays
      // 0x15.
      result.vk = static_cast<uint8_t>(key[0] - 'a' + 'A');
    } else if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
      // With Shift or Caps Lock the character is already a capital, which is the code itself.
      // Anything else, such as "é" with its two UTF-8 bytes, leaves the table's letter in place.
      result.vk = static_cast<uint8_t>(key[0]);
    }
  }
  // vk is still 0 here when neither the table nor a Latin letter gave a code.
  return result;
}

}  // namespace platform
