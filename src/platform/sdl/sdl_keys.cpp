/*
 * Turns an SDL key press into the virtual-key code, PC scan code and extended flag that
 * Windows-style key messages carry. A fixed table, searched by SDL scancode, gives all three from
 * the key's physical place. The keycode, which depends on the keyboard layout, may then replace
 * the virtual-key code, but only for letter keys and for keys the table lacks. No state is kept
 * between calls, so the same pair of inputs gives the same answer whatever modifiers or locks are
 * on.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

namespace platform {
namespace {

// The few virtual-key codes this table names; the rest appear as their character codes.
constexpr uint8_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                  kVkControl = 0x11, kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14,
                  kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
                  kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
                  kVkInsert = 0x2D, kVkDelete = 0x2E, kVkNumpad0 = 0x60, kVkMultiply = 0x6A,
                  kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F,
                  kVkF1 = 0x70, kVkNumLock = 0x90, kVkScroll = 0x91, kVkLwin = 0x5B, kVkRwin = 0x5C,
                  kVkApps = 0x5D, kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC,
                  kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0,
                  kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE, kVkOem102 = 0xE2;

// One physical key. Each SDL scancode appears in a single row, so the order of the rows does not
// affect the result, and a new row must not reuse a scancode because the search stops at the first
// match.
struct KeyEntry {
  SDL_Scancode scancode;
  // Not unique: both Enter keys share 0x0D, and left and right Shift, Control and Alt share one
  // code per pair. No row uses 0, which the lookup takes to mean that nothing was found.
  uint8_t vk;
  uint16_t scanCode;  // the PC keyboard's own code for the key
  // Tells apart keys that share a scan code. 0x47 is Home when set and keypad 7 when clear; 0x1C
  // is keypad Enter when set and the main Enter when clear. The two Shift keys need no flag, as
  // their scan codes differ (0x2A and 0x36). Together, scan code and flag identify one row.
  bool extended;
};

// Letters and digits by place (US positions); the layout's letter replaces the code below.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, kVkReturn, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, kVkEscape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, kVkBack, 0x0E, false},
    {SDL_SCANCODE_TAB, kVkTab, 0x0F, false},
    {SDL_SCANCODE_SPACE, kVkSpace, 0x39, false},
    {SDL_SCANCODE_MINUS, kVkOemMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, kVkOemPlus, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, kVkOem4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, kVkOem6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, kVkOem5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, kVkOem1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, kVkOem7, 0x28, false},
    {SDL_SCANCODE_GRAVE, kVkOem3, 0x29, false},
    {SDL_SCANCODE_COMMA, kVkOemComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, kVkOemPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, kVkOem2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, kVkOem102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital, 0x3A, false},
    {SDL_SCANCODE_F1, kVkF1 + 0, 0x3B, false},
    {SDL_SCANCODE_F2, kVkF1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, kVkF1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, kVkF1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, kVkF1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, kVkF1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, kVkF1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, kVkF1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, kVkF1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, kVkF1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, kVkF1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, kVkF1 + 11, 0x58, false},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll, 0x46, false},
    {SDL_SCANCODE_PAUSE, kVkPause, 0x45, false},
    {SDL_SCANCODE_INSERT, kVkInsert, 0x52, true},
    {SDL_SCANCODE_HOME, kVkHome, 0x47, true},
    {SDL_SCANCODE_PAGEUP, kVkPrior, 0x49, true},
    {SDL_SCANCODE_DELETE, kVkDelete, 0x53, true},
    {SDL_SCANCODE_END, kVkEnd, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, kVkNext, 0x51, true},
    {SDL_SCANCODE_RIGHT, kVkRight, 0x4D, true},
    {SDL_SCANCODE_LEFT, kVkLeft, 0x4B, true},
    {SDL_SCANCODE_DOWN, kVkDown, 0x50, true},
    {SDL_SCANCODE_UP, kVkUp, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, kVkAdd, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, kVkReturn, 0x1C, true},
    {SDL_SCANCODE_KP_1, kVkNumpad0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, kVkNumpad0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, kVkNumpad0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, kVkNumpad0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, kVkNumpad0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, kVkNumpad0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, kVkNumpad0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, kVkNumpad0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, kVkNumpad0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, kVkNumpad0 + 0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal, 0x53, false},
    {SDL_SCANCODE_APPLICATION, kVkApps, 0x5D, true},
    {SDL_SCANCODE_LCTRL, kVkControl, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, kVkShift, 0x2A, false},
    {SDL_SCANCODE_LALT, kVkMenu, 0x38, false},
    {SDL_SCANCODE_LGUI, kVkLwin, 0x5B, true},
    {SDL_SCANCODE_RCTRL, kVkControl, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, kVkShift, 0x36, false},
    {SDL_SCANCODE_RALT, kVkMenu, 0x38, true},
    {SDL_SCANCODE_RGUI, kVkRwin, 0x5C, true},
};

}  // namespace

// Looks the key up by place first, then lets the layout correct the letter. The scan code and the
// extended flag come from the table alone, so they keep describing the physical key even when the
// virtual-key code changes.
TranslatedKey TranslateSdlKey(int32_t scancode, int32_t keycode) {
  TranslatedKey key;
  for (const KeyEntry& e : kKeys) {
    // Keypad digits match here as numpad codes (0x60 to 0x69), whatever the state of Num Lock,
    // which is not consulted.
    if (e.scancode == scancode) {
      key = {e.vk, e.scanCode, e.extended};
      break;
    }
  }
  // Virtual-key codes of letters equal their capital ASCII codes, 0x41 to 0x5A. No other row falls
  // in that range; the nearest is the left Windows key at 0x5B.
  const bool isLetterKey = key.vk >= 'A' && key.vk <= 'Z';
  // Digits and punctuation stay tied to their US places: the key in the place of 1 remains '1'
  // even if the layout types '&' there. A letter key whose layout gives something outside a to z,
  // such as a Cyrillic letter, also keeps its US letter, so shortcuts still work.
  if (key.vk == 0 || isLetterKey) {
    // A letter key takes the letter the layout puts on it (AZERTY's A key is VK 'A'); a key
    // without a place in the table still counts when the layout makes it a Latin letter.
    if (keycode >= 'a' && keycode <= 'z') {
      // SDL reports letter keys in lower case even with Shift held, hence the shift to capitals.
      // On a German layout the key in the US place of Y sends keycode 'z': 122 - 97 + 65 = 90, so
      // the virtual-key code becomes 'Z' while the scan code stays 0x15.
      key.vk = static_cast<uint8_t>(keycode - 'a' + 'A');
    }
  }
  return key;
}

}  // namespace platform
