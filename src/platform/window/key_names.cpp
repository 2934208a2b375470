// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/key_names.h"

#include "platform/window/keyboard.h"

namespace platform {
namespace {

// The spellings are SDL's for a US layout. Letter keys follow the layout, as their codes do.
constexpr KeyName kKeyNames[] = {
    {"A", 'A'},
    {"B", 'B'},
    {"C", 'C'},
    {"D", 'D'},
    {"E", 'E'},
    {"F", 'F'},
    {"G", 'G'},
    {"H", 'H'},
    {"I", 'I'},
    {"J", 'J'},
    {"K", 'K'},
    {"L", 'L'},
    {"M", 'M'},
    {"N", 'N'},
    {"O", 'O'},
    {"P", 'P'},
    {"Q", 'Q'},
    {"R", 'R'},
    {"S", 'S'},
    {"T", 'T'},
    {"U", 'U'},
    {"V", 'V'},
    {"W", 'W'},
    {"X", 'X'},
    {"Y", 'Y'},
    {"Z", 'Z'},
    {"1", '1'},
    {"2", '2'},
    {"3", '3'},
    {"4", '4'},
    {"5", '5'},
    {"6", '6'},
    {"7", '7'},
    {"8", '8'},
    {"9", '9'},
    {"0", '0'},
    {"Return", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Space", VK_SPACE},
    {"-", VK_OEM_MINUS},
    {"=", VK_OEM_PLUS},
    {"[", VK_OEM_4},
    {"]", VK_OEM_6},
    {"\\", VK_OEM_5},
    {";", VK_OEM_1},
    {"'", VK_OEM_7},
    {"`", VK_OEM_3},
    {",", VK_OEM_COMMA},
    {".", VK_OEM_PERIOD},
    {"/", VK_OEM_2},
    // The key beside left Shift on ISO keyboards, by what most of their layouts print on it.
    {"<", VK_OEM_102},
    {"CapsLock", VK_CAPITAL},
    {"F1", VK_F1},
    {"F2", VK_F2},
    {"F3", VK_F3},
    {"F4", VK_F4},
    {"F5", VK_F5},
    {"F6", VK_F6},
    {"F7", VK_F7},
    {"F8", VK_F8},
    {"F9", VK_F9},
    {"F10", VK_F10},
    {"F11", VK_F11},
    {"F12", VK_F12},
    {"ScrollLock", VK_SCROLL},
    {"Pause", VK_PAUSE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"PageUp", VK_PRIOR},
    {"Delete", VK_DELETE},
    {"End", VK_END},
    {"PageDown", VK_NEXT},
    {"Right", VK_RIGHT},
    {"Left", VK_LEFT},
    {"Down", VK_DOWN},
    {"Up", VK_UP},
    {"Numlock", VK_NUMLOCK},
    {"Keypad /", VK_DIVIDE},
    {"Keypad *", VK_MULTIPLY},
    {"Keypad -", VK_SUBTRACT},
    {"Keypad +", VK_ADD},
    {"Keypad Enter", VK_RETURN},
    {"Keypad 1", VK_NUMPAD1},
    {"Keypad 2", VK_NUMPAD2},
    {"Keypad 3", VK_NUMPAD3},
    {"Keypad 4", VK_NUMPAD4},
    {"Keypad 5", VK_NUMPAD5},
    {"Keypad 6", VK_NUMPAD6},
    {"Keypad 7", VK_NUMPAD7},
    {"Keypad 8", VK_NUMPAD8},
    {"Keypad 9", VK_NUMPAD9},
    {"Keypad 0", VK_NUMPAD0},
    {"Keypad .", VK_DECIMAL},
    {"Application", VK_APPS},
    {"Left Ctrl", VK_CONTROL},
    {"Left Shift", VK_SHIFT},
    {"Left Alt", VK_MENU},
    {"Left GUI", VK_LWIN},
    {"Right Ctrl", VK_CONTROL},
    {"Right Shift", VK_SHIFT},
    {"Right Alt", VK_MENU},
    {"Right GUI", VK_RWIN},
};

// Plain ASCII arithmetic, independent of the locale: 'Q' is 16 past 'A' and becomes 'q', 16 past
// 'a'. Digits, punctuation and bytes beyond ASCII come back unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Comparing lengths first rules out prefix matches, so "F1" is not taken for "F12", and it keeps
// b[i] in range in the loop below.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

// A view of the static table, not a copy, so it stays valid for the whole run of the program.
std::span<const KeyName> KeyNames() {
  return kKeyNames;
}

// The table's order decides between names that share a code: VK_RETURN gives "Return" because that
// entry stands before "Keypad Enter", and VK_SHIFT gives "Left Shift". Reordering the entries
// would change the names given back here.
const char* NameOfVirtualKey(BYTE vk) {
  for (const KeyName& key : kKeyNames) {
    if (key.vk == vk) {
      return key.name;
    }
  }
  return nullptr;
}

// The whole name must match, with no trimming of spaces. Going to a code and back can change the
// name: "keypad enter" gives VK_RETURN, which NameOfVirtualKey turns into "Return".
BYTE VirtualKeyFromName(std::string_view name) {
  for (const KeyName& key : kKeyNames) {
    if (SameName(name, key.name)) {
      return key.vk;
    }
  }
  // 0 can stand for an unknown name because no entry in the table has that code; an empty name
  // ends up here too.
  return 0;
}

}  // namespace platform
