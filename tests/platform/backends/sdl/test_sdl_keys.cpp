// SPDX-License-Identifier: GPL-3.0-or-later
// SDL keys to the virtual-key codes the game's key layouts name.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/backends/sdl/sdl_keys.h"

namespace {

// Checks TranslateSdlKey, which turns a key's place (scancode) and what the layout prints there
// (keycode) into a virtual-key code, a scan code and an extended flag. A table covers keys that
// have a code, and a second test covers keys whose code must be 0.
TEST(SdlKeys, GameKeysGetTheirVirtualKeyCodes) {
  struct Case {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint8_t vk;
    bool extended;
  };
  // Neither input decides alone. Place A printing q gives 'Q', but place F printing Cyrillic 0x430
  // falls back to 'F'. Keypad keys go by place: keypad 8 stays 0x68 even when the keycode says Up.
  // The extended flag tells apart keys that share a code, such as the two Enters (0x0D).
  const Case cases[] = {
      {"letter", SDL_SCANCODE_R, SDLK_r, 'R', false},
      {"digit", SDL_SCANCODE_7, SDLK_7, '7', false},
      {"up arrow", SDL_SCANCODE_UP, SDLK_UP, 0x26, true},
      {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25, true},
      {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D, false},
      {"keypad enter is Enter, extended", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D, true},
      {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, 0x68, false},
      {"keypad 8, NumLock off (the layout says Up)", SDL_SCANCODE_KP_8, SDLK_UP, 0x68, false},
      {"keypad 0, NumLock off", SDL_SCANCODE_KP_0, SDLK_INSERT, 0x60, false},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x6B, false},
      {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0x6F, true},
      {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B, false},
      {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, 0x12, false},
      {"right alt", SDL_SCANCODE_RALT, SDLK_RALT, 0x12, true},
      {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11, true},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0x7B, false},
      {"AZERTY: the key left of Z prints q", SDL_SCANCODE_A, SDLK_q, 'Q', false},
      {"AZERTY: the digit row prints symbols", SDL_SCANCODE_1, SDLK_AMPERSAND, '1', false},
      {"Cyrillic layout keeps the place's letter", SDL_SCANCODE_F, 0x430, 'F', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::TranslatedKey key = platform::TranslateSdlKey(c.scancode, c.keycode);
    EXPECT_EQ(key.vk, c.vk);
    EXPECT_EQ(key.extended, c.extended);
    // The table names no scan codes; a key with a code must only have some scan code.
    EXPECT_NE(key.scanCode, 0);
  }
}

TEST(SdlKeys, KeysWithoutACodeAreDropped) {
  EXPECT_EQ(platform::TranslateSdlKey(SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY).vk, 0);
  EXPECT_EQ(platform::TranslateSdlKey(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN).vk, 0);
}

}  // namespace
