// SPDX-License-Identifier: GPL-3.0-or-later
// The players' own keys in the whole program on the headless desktop: a file's keys act for
// their side in place of the default ones, no file leaves the default layouts exactly, and a
// bad file stops the start before any window opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "app/GameWindow.h"
#include "app/KeyHelpDialog.h"
#include "app/KeysDialog.h"
#include "app/Program.h"
#include "app/Settings.h"
#include "app/resource_ids.h"
#include "game/GameController.h"
#include "input/KeyLayouts.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/templates.h"
#include "platform/window/text.h"
#include "platform/window/window_system.h"

namespace {

using namespace platform;

using app_testing::ScriptedDesk;

class OwnKeysTest : public app_testing::ProgramFixture<ScriptedDesk> {
 protected:
  void SetUp() override {
    InstallDesk();
    dir_ = std::filesystem::temp_directory_path() / ("pv-own-keys-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string KeyFile(const std::string& text) {
    std::string path = (dir_ / "keys.txt").string();
    std::ofstream(path) << text;
    return path;
  }
  void Close() { desk_->PressCloseBox(Main()); }
  // A key held for two frames from `at`.
  void Tap(std::vector<ScriptedDesk::Step>* steps, uint32_t at, uint8_t vk) {
    steps->push_back({at, [this, vk] { desk_->PressKey(vk); }});
    steps->push_back({at + 80, [this, vk] { desk_->ReleaseKey(vk); }});
  }

  std::filesystem::path dir_;
};

TEST_F(OwnKeysTest, AFilesKeysActForTheirSideInPlaceOfTheDefaultOnes) {
  pv::ProgramOptions options;
  options.keys = KeyFile(
      "left.power = Space\n"
      "left.left = J\n"
      "right.jump = W\n");
  int32_t phaseAfterZ = -1;
  std::vector<ScriptedDesk::Step> steps;
  // Z, the default power key of the left side, no longer ends the intro.
  Tap(&steps, 100, 'Z');
  steps.push_back({300, [&] { phaseAfterZ = Game().Controller().GetTitle().Phase(); }});
  // Space ends the intro, skips the title's animation and picks one player for the left side.
  for (const uint32_t at : {400u, 600u, 800u}) {
    Tap(&steps, at, VK_SPACE);
  }
  pv::PlayerInput withJ{}, withD{}, withW{}, withUp{}, withLeftArrow{};
  const auto hold = [&](uint32_t at, uint8_t vk, pv::PlayerInput* seen, int32_t side) {
    steps.push_back({at, [this, vk] { desk_->PressKey(vk); }});
    steps.push_back({at + 80, [this, vk, seen, side] {
                       *seen = Game().Inputs()[side];
                       desk_->ReleaseKey(vk);
                     }});
  };
  steps.push_back({1800, [&] {
                     ASSERT_EQ(Game().Controller().State(), pv::ControllerState::InMatch);
                     EXPECT_EQ(Game().Controller().GetMatch().GetPlayer(0).IsComputer(), 0);
                     EXPECT_EQ(Game().Controller().GetMatch().GetPlayer(1).IsComputer(), 1);
                   }});
  hold(1900, 'J', &withJ, 0);
  hold(2100, 'D', &withD, 0);
  hold(2300, 'W', &withW, 1);
  hold(2500, VK_UP, &withUp, 1);
  hold(2700, VK_LEFT, &withLeftArrow, 1);
  steps.push_back({2900, [this] { Close(); }});
  desk_->Script(std::move(steps));

  EXPECT_EQ(pv::RunProgram(options), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_EQ(phaseAfterZ, 0) << "Z ended the intro";
  EXPECT_EQ(withJ.horizontal, -1) << "J moves the left puffin left";
  EXPECT_EQ(withD.horizontal, 0) << "D is no longer the left side's key";
  EXPECT_EQ(withW.vertical, -1) << "W makes the right puffin jump";
  EXPECT_EQ(withUp.vertical, 0) << "the up arrow is no longer the right side's jump";
  EXPECT_EQ(withLeftArrow.horizontal, -1) << "the right side's unnamed keys stay";
}

// The key help lists the keys in use, by name, and the pad's buttons; with the default keys it
// reads as its template does.
TEST_F(OwnKeysTest, TheKeyHelpShowsTheKeysInUse) {
  pv::ProgramOptions options;
  options.language = "en";
  options.keys = KeyFile("left.power = Space\nleft.power = Q\nright.second = none\n");
  std::string shown;
  desk_->Script({{300, [&] { ChooseHelpKeys(); }},
                 {400, [&] {
                    ASSERT_EQ(desk_->Windows().size(), 2u);
                    const HWND dialog = WindowFromNative(desk_->Windows().back());
                    shown = GetWindowTextUtf8(GetDlgItem(dialog, pv::IDC_KEY_HELP_KEYS));
                    Close();
                  }}});
  EXPECT_EQ(pv::RunProgram(options), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_EQ(shown,
            "Keys\nLeft: R up  F/V down  D left  G/F right  Space/Q spike  X second\n"
            "Right: Up/Keypad 8 up  Down/Keypad 2 down  Left/Keypad 4 left  Right/Keypad 6 right  "
            "N/Return spike  - second\n"
            "Gamepad: d-pad or left stick moves  south button (A) spike  east button (B) second\n"
            "Computer: Normal");

  // The default keys in either language give the template's own text, whose characters all
  // have their glyphs; the touch screen's key help lists the same keys.
  for (const int32_t id : {pv::IDD_KEY_HELP, pv::IDD_KEY_HELP_ENGLISH, pv::IDD_KEY_HELP_TOUCH,
                           pv::IDD_KEY_HELP_TOUCH_ENGLISH}) {
    const bool english = id == pv::IDD_KEY_HELP_ENGLISH || id == pv::IDD_KEY_HELP_TOUCH_ENGLISH;
    SCOPED_TRACE(id);
    platform::DialogTemplate dialog;
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const std::string_view resource(
        static_cast<const char*>(LockResource(LoadResource(module, found))),
        SizeofResource(module, found));
    ASSERT_TRUE(platform::ParseDialogTemplate(resource, &dialog));
    std::string text;
    for (const auto& control : dialog.controls) {
      if (control.id == pv::IDC_KEY_HELP_KEYS) {
        text = control.text;
      }
    }
    EXPECT_EQ(pv::KeyHelpDialog::KeysText(pv::DefaultKeyAssignment(), english), text);
  }
}

// On a screen with the backend's touch controls the key help is the taller one that names them
// too; without, the desktop's.
TEST_F(OwnKeysTest, TheKeyHelpNamesTheTouchControlsWhereThereAreSome) {
  int32_t heights[2] = {};
  for (const int32_t points : {0, 5}) {
    SCOPED_TRACE(points);
    InstallDesk();
    desk_->SetTouchPoints(points);
    pv::ProgramOptions options;
    options.language = "en";
    std::string title;
    desk_->Script({{300, [&] { ChooseHelpKeys(); }},
                   {400, [&] {
                      ASSERT_EQ(desk_->Windows().size(), 2u);
                      heights[points > 0] = desk_->Window(desk_->Windows().back())->height;
                      title = desk_->Window(desk_->Windows().back())->title;
                      Close();
                    }}});
    EXPECT_EQ(pv::RunProgram(options), 0);
    ASSERT_TRUE(desk_->ScriptDone());
    EXPECT_EQ(title, "Key help");
  }
  EXPECT_GT(heights[1], heights[0] + 40) << "the touch screen's key help has its touch lines";
}

// Configure > Keys...: a button takes the next key for its action, which then plays and is
// kept; a key another action has, or one the window keeps, is refused with why; Escape first
// cancels the wait, then closes the dialog.
TEST_F(OwnKeysTest, TheKeysDialogTakesAKeyByPressingIt) {
  const std::filesystem::path config = dir_ / "config";
  pv::ProgramOptions options;
  options.language = "en";
  options.settingsPath = (config / "settings.ini").string();
  options.settingsWritable = true;
  const auto dialog = [&] { return WindowFromNative(desk_->Windows().back()); };
  const auto text = [&](int32_t id) { return GetWindowTextUtf8(GetDlgItem(dialog(), id)); };
  const auto click = [&](int32_t id) {
    const RECT& r = GetDlgItem(dialog(), id)->controlRect;
    desk_->Click(desk_->Windows().back(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const int32_t leftJump = pv::IDC_KEYS_FIRST;
  const int32_t leftDown = pv::IDC_KEYS_FIRST + 1;
  std::vector<std::string> seen;
  pv::PlayerInput withW{}, withR{};
  std::vector<ScriptedDesk::Step> steps = {
      {300,
       [&] {
         Keys({'C', 'K'});
       }},
      {400,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 2u);
         seen.push_back(text(leftJump));
         click(leftJump);
       }},
      {500,
       [&] {
         seen.push_back(text(leftJump));
         desk_->TypeKey('W');
       }},
      {600,
       [&] {
         seen.push_back(text(leftJump));
         click(leftDown);
       }},
      {700, [&] { desk_->TypeKey(VK_UP); }},
      {800,
       [&] {
         seen.push_back(text(pv::IDC_KEYS_STATUS));
         seen.push_back(text(leftDown));
         click(leftDown);
       }},
      {900, [&] { desk_->TypeKey(VK_F11); }},
      {1000,
       [&] {
         seen.push_back(text(pv::IDC_KEYS_STATUS));
         click(leftDown);
       }},
      {1100, [&] { desk_->TypeKey(VK_ESCAPE); }},
      {1200,
       [&] {
         seen.push_back(text(leftDown));
         EXPECT_EQ(desk_->Windows().size(), 2u) << "the first Escape only cancels the wait";
         desk_->TypeKey(VK_ESCAPE);
       }},
      {1300,
       [&] {
         EXPECT_FALSE(Game().KeysWindow().IsOpen());
         desk_->GiveFocus(Main());
       }},
  };
  // The new key moves the left puffin in the match; the old one no longer does.
  for (const uint32_t at : {1400u, 1600u, 1800u}) {
    Tap(&steps, at, 'Z');
  }
  steps.push_back({2900, [&] { desk_->PressKey('W'); }});
  steps.push_back({2980, [&] {
                     withW = Game().Inputs()[0];
                     desk_->ReleaseKey('W');
                   }});
  steps.push_back({3100, [&] { desk_->PressKey('R'); }});
  steps.push_back({3180, [&] {
                     withR = Game().Inputs()[0];
                     desk_->ReleaseKey('R');
                     Close();
                   }});
  desk_->Script(std::move(steps));
  EXPECT_EQ(pv::RunProgram(options), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  const std::vector<std::string> want = {"up: R",     "up: ...",
                                         "up: W",     "Up is taken by right up",
                                         "down: F/V", "F11 switches fullscreen",
                                         "down: F/V"};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(withW.vertical, -1) << "W makes the left puffin jump";
  EXPECT_EQ(withR.vertical, 0) << "R no longer does";
  std::ifstream in(config / "settings.ini");
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(kept.find("left.jump = W\n"), std::string::npos) << kept;
}

// Every refusal the keys dialog can say has its glyphs, in either language.
TEST(KeysDialogText, EveryRefusalCanBeDrawn) {
  const pv::KeyAssignment keys = pv::DefaultKeyAssignment();
  for (const bool english : {false, true}) {
    // 0x07 is a code no key has a name for.
    for (const uint8_t vk : {VK_UP, VK_ESCAPE, VK_F10, VK_MENU, VK_F11, uint8_t{'M'}, uint8_t{7}}) {
      const std::string why = pv::KeysDialog::Refusal(keys, 0, vk, english);
      EXPECT_FALSE(why.empty()) << int{vk};
      EXPECT_TRUE(platform::HasGlyphs(why)) << why;
    }
    EXPECT_EQ(pv::KeysDialog::Refusal(keys, 0, 'R', english), "") << "its own key";
    EXPECT_EQ(pv::KeysDialog::Refusal(keys, 0, 'Q', english), "") << "a free key";
  }
}

// Every key the dialog takes comes back from the settings file as that key: none is kept as
// "none", so no puffin loses an action at the next start.
TEST(KeysDialogText, EveryKeyItTakesIsKeptByTheSettings) {
  const pv::KeyAssignment defaults = pv::DefaultKeyAssignment();
  int32_t taken = 0;
  for (int32_t code = 1; code < 256; ++code) {
    const uint8_t vk = static_cast<uint8_t>(code);
    if (!pv::KeysDialog::Refusal(defaults, 0, vk, true).empty()) {
      continue;
    }
    SCOPED_TRACE(code);
    ++taken;
    // As the dialog gives it: that key alone for left jump.
    pv::Settings settings;
    settings.keys = defaults;
    for (pv::KeyLayout& layout : (*settings.keys)[0]) {
      layout[0] = 0;
    }
    (*settings.keys)[0][0][0] = vk;
    pv::Settings back;
    std::string error;
    ASSERT_TRUE(pv::ParseSettings(pv::FormatSettings(settings), &back, &error)) << error;
    const char* name = NameOfVirtualKey(vk);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(pv::ActionKeyNames(back.keys.value_or(defaults), 0, 0), name)
        << pv::FormatSettings(settings);
  }
  EXPECT_TRUE(pv::KeysDialog::Refusal(defaults, 0, VK_OEM_102, true).empty())
      << "the key beside left Shift on ISO keyboards is a key like any other";
}

TEST_F(OwnKeysTest, WithoutAFileTheDefaultLayoutsAreInstalledExactly) {
  struct Case {
    const char* what;
    bool withFile;
  };
  for (const Case& c : {Case{"no --keys", false}, Case{"a file of comments", true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    pv::ProgramOptions options;
    if (c.withFile) {
      options.keys = KeyFile("# the default keys, please\n");
    }
    desk_->Script({{0, [this] {
                      for (int32_t side = 0; side < 2; ++side) {
                        const pv::KeyLayouts& layouts = Game().Device(side).Layouts();
                        for (int32_t i = 0; i < pv::KeyLayouts::kLayoutCount; ++i) {
                          const pv::KeyLayout want =
                              i < 2 ? pv::KeyLayouts::GameLayout(side, i) : pv::KeyLayout{};
                          EXPECT_EQ(layouts.Layout(i), want) << "side " << side << " layout " << i;
                        }
                      }
                      Close();
                    }}});
    EXPECT_EQ(pv::RunProgram(options), 0);
    EXPECT_TRUE(desk_->ScriptDone());
  }
}

TEST_F(OwnKeysTest, ABadFileStopsTheStartWithOneLineAndNoWindow) {
  struct Case {
    const char* what;
    std::string path;
    std::string line;
  };
  const std::string bad = KeyFile("left.jump = W\nleft.power = Spacebar\n");
  const std::string missing = (dir_ / "missing.txt").string();
  const Case cases[] = {
      {"a bad line", bad, "puffin-volley: " + bad + " line 2: unknown key \"Spacebar\"\n"},
      {"no such file", missing,
       "puffin-volley: cannot read " + missing + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pv::ProgramOptions options;
    options.keys = c.path;
    testing::internal::CaptureStderr();
    const int result = pv::RunProgram(options);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(desk_->Windows().empty());
  }
}

// The same for a soundfont the synthesizer could not read: the player learns it at once rather
// than hearing a game without its tune.
TEST_F(OwnKeysTest, ASoundFontTheSynthesizerCannotReadStopsTheStart) {
  const std::string notAFont = KeyFile("left.jump = W\n");
  const std::string missing = (dir_ / "missing.sf2").string();
  for (const std::string& path : {notAFont, missing}) {
    SCOPED_TRACE(path);
    pv::ProgramOptions options;
    options.soundFont = path;
    testing::internal::CaptureStderr();
    const int result = pv::RunProgram(options);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "puffin-volley: " + path + " is no soundfont the synthesizer can read\n");
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(desk_->Windows().empty());
  }
}

}  // namespace
