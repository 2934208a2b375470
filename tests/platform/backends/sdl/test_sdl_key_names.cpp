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

TEST_F(SdlKeyNames, EveryKeyWithACodeIsNamedAsSdlNamesIt) {
  int named = 0;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const SDL_Keycode keycode = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    const uint8_t vk = platform::TranslateSdlKey(scancode, keycode).vk;
    const std::string name = SDL_GetKeyName(keycode);
    if (vk == 0 || name.empty()) {
      continue;  // no code, or a place SDL gives no name on this layout
    }
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::VirtualKeyFromName(name), vk);
    ++named;
  }
  EXPECT_EQ(static_cast<size_t>(named), platform::KeyNames().size())
      << "a name of ours that SDL does not give";
}

TEST_F(SdlKeyNames, EveryNameGivesTheCodeOfItsKey) {
  for (const platform::KeyName& key : platform::KeyNames()) {
    SCOPED_TRACE(key.name);
    const SDL_Keycode keycode = SDL_GetKeyFromName(key.name);
    ASSERT_NE(keycode, SDLK_UNKNOWN);
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(keycode);
    EXPECT_EQ(platform::TranslateSdlKey(scancode, keycode).vk, key.vk);
  }
}

}  // namespace
