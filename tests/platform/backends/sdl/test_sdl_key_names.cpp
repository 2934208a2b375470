// SPDX-License-Identifier: GPL-3.0-or-later
// The key names players write agree with the real backend: every key it has a code for can be
// named by SDL's own name for it, and every name gives the code that key's events carry.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/backends/sdl/sdl_keys.h"
#include "platform/window/key_names.h"

namespace {

class SdlKeyNames : public ::testing::Test {
 protected:
  // The key map (the keycode of each place) is set up with the video subsystem.
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// Whether SDL's own layout here (the dummy driver's) has a place for the key called `name`.
bool PlacedHere(const char* name) {
  return SDL_GetScancodeFromKey(SDL_GetKeyFromName(name)) != SDL_SCANCODE_UNKNOWN;
}

TEST_F(SdlKeyNames, EveryKeyWithACodeHasANameAndItIsSdlsWhereSdlNamesIt) {
  int named = 0;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const SDL_Keycode keycode = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    const uint8_t vk = platform::TranslateSdlKey(scancode, keycode).vk;
    if (vk == 0) {
      continue;  // no code: the game never sees the key
    }
    // Every key the game sees can be written to a key file and the settings, and read back.
    EXPECT_NE(platform::NameOfVirtualKey(vk), nullptr)
        << "scancode " << scancode << " ("
        << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)) << ") gives code " << int{vk}
        << ", which has no name";
    const std::string name = SDL_GetKeyName(keycode);
    if (name.empty()) {
      continue;  // a place SDL gives no name on this layout
    }
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::VirtualKeyFromName(name), vk);
    ++named;
  }
  int placed = 0;
  for (const platform::KeyName& key : platform::KeyNames()) {
    placed += PlacedHere(key.name) ? 1 : 0;
  }
  EXPECT_EQ(named, placed) << "a name of ours that SDL does not give";
}

TEST_F(SdlKeyNames, EveryNameGivesTheCodeOfItsKey) {
  for (const platform::KeyName& key : platform::KeyNames()) {
    SCOPED_TRACE(key.name);
    if (!PlacedHere(key.name)) {
      continue;
    }
    const SDL_Keycode keycode = SDL_GetKeyFromName(key.name);
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(keycode);
    EXPECT_EQ(platform::TranslateSdlKey(scancode, keycode).vk, key.vk);
  }
  // The key beside left Shift on ISO keyboards, which the dummy layout leaves out: X calls it
  // "<" on most layouts, and it goes by its place whatever it prints.
  EXPECT_EQ(platform::VirtualKeyFromName("<"),
            platform::TranslateSdlKey(SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS).vk);
  EXPECT_NE(platform::VirtualKeyFromName("<"), 0);
}

}  // namespace
