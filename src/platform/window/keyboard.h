// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard as the window system reports it: the virtual-key codes, the bits of a key
// message's lParam, and the key-state table.
#include "platform/wintypes.h"

namespace platform {

// WM_KEYDOWN/WM_KEYUP lParam: repeat count in bits 0-15, scan code in 16-23, extended key in
// 24, Alt held in 29, previous state in 30 (set on repeats and on key-up), transition in 31
// (set on key-up).
inline constexpr LPARAM kKeyExtendedBit = LPARAM{1} << 24;
inline constexpr LPARAM kKeyAltBit = LPARAM{1} << 29;
inline constexpr LPARAM kKeyPreviousBit = LPARAM{1} << 30;
inline constexpr LPARAM kKeyTransitionBit = static_cast<LPARAM>(uint32_t{1} << 31);

// Virtual-key codes; letters and digits are their upper-case character codes.
inline constexpr BYTE VK_LBUTTON = 0x01;
inline constexpr BYTE VK_RBUTTON = 0x02;
inline constexpr BYTE VK_MBUTTON = 0x04;
inline constexpr BYTE VK_BACK = 0x08;
inline constexpr BYTE VK_TAB = 0x09;
inline constexpr BYTE VK_RETURN = 0x0D;
inline constexpr BYTE VK_SHIFT = 0x10;
inline constexpr BYTE VK_CONTROL = 0x11;
inline constexpr BYTE VK_MENU = 0x12;
inline constexpr BYTE VK_PAUSE = 0x13;
inline constexpr BYTE VK_CAPITAL = 0x14;
inline constexpr BYTE VK_ESCAPE = 0x1B;
inline constexpr BYTE VK_SPACE = 0x20;
inline constexpr BYTE VK_PRIOR = 0x21;
inline constexpr BYTE VK_NEXT = 0x22;
inline constexpr BYTE VK_END = 0x23;
inline constexpr BYTE VK_HOME = 0x24;
inline constexpr BYTE VK_LEFT = 0x25;
inline constexpr BYTE VK_UP = 0x26;
inline constexpr BYTE VK_RIGHT = 0x27;
inline constexpr BYTE VK_DOWN = 0x28;
inline constexpr BYTE VK_INSERT = 0x2D;
inline constexpr BYTE VK_DELETE = 0x2E;
inline constexpr BYTE VK_LWIN = 0x5B;
inline constexpr BYTE VK_RWIN = 0x5C;
inline constexpr BYTE VK_APPS = 0x5D;
inline constexpr BYTE VK_NUMPAD0 = 0x60;
inline constexpr BYTE VK_NUMPAD1 = 0x61;
inline constexpr BYTE VK_NUMPAD2 = 0x62;
inline constexpr BYTE VK_NUMPAD3 = 0x63;
inline constexpr BYTE VK_NUMPAD4 = 0x64;
inline constexpr BYTE VK_NUMPAD5 = 0x65;
inline constexpr BYTE VK_NUMPAD6 = 0x66;
inline constexpr BYTE VK_NUMPAD7 = 0x67;
inline constexpr BYTE VK_NUMPAD8 = 0x68;
inline constexpr BYTE VK_NUMPAD9 = 0x69;
inline constexpr BYTE VK_MULTIPLY = 0x6A;
inline constexpr BYTE VK_ADD = 0x6B;
inline constexpr BYTE VK_SUBTRACT = 0x6D;
inline constexpr BYTE VK_DECIMAL = 0x6E;
inline constexpr BYTE VK_DIVIDE = 0x6F;
inline constexpr BYTE VK_F1 = 0x70;
inline constexpr BYTE VK_F2 = 0x71;
inline constexpr BYTE VK_F3 = 0x72;
inline constexpr BYTE VK_F4 = 0x73;
inline constexpr BYTE VK_F5 = 0x74;
inline constexpr BYTE VK_F6 = 0x75;
inline constexpr BYTE VK_F7 = 0x76;
inline constexpr BYTE VK_F8 = 0x77;
inline constexpr BYTE VK_F9 = 0x78;
inline constexpr BYTE VK_F10 = 0x79;
inline constexpr BYTE VK_F11 = 0x7A;
inline constexpr BYTE VK_F12 = 0x7B;
inline constexpr BYTE VK_NUMLOCK = 0x90;
inline constexpr BYTE VK_SCROLL = 0x91;
inline constexpr BYTE VK_LSHIFT = 0xA0;
inline constexpr BYTE VK_RSHIFT = 0xA1;
inline constexpr BYTE VK_LCONTROL = 0xA2;
inline constexpr BYTE VK_RCONTROL = 0xA3;
inline constexpr BYTE VK_LMENU = 0xA4;
inline constexpr BYTE VK_RMENU = 0xA5;
// The punctuation keys, named by their US places.
inline constexpr BYTE VK_OEM_1 = 0xBA;  // ;:
inline constexpr BYTE VK_OEM_PLUS = 0xBB;
inline constexpr BYTE VK_OEM_COMMA = 0xBC;
inline constexpr BYTE VK_OEM_MINUS = 0xBD;
inline constexpr BYTE VK_OEM_PERIOD = 0xBE;
inline constexpr BYTE VK_OEM_2 = 0xBF;    // /?
inline constexpr BYTE VK_OEM_3 = 0xC0;    // `~
inline constexpr BYTE VK_OEM_4 = 0xDB;    // [{
inline constexpr BYTE VK_OEM_5 = 0xDC;    // \|
inline constexpr BYTE VK_OEM_6 = 0xDD;    // ]}
inline constexpr BYTE VK_OEM_7 = 0xDE;    // '"
inline constexpr BYTE VK_OEM_102 = 0xE2;  // the extra key beside the left Shift

// The key states as far as the retrieved key messages tell them: bit 7 set while down, bit 0
// toggled by each press. While no window of ours has the keyboard focus, every key is up.
BOOL GetKeyboardState(BYTE keyState[256]);

}  // namespace platform
