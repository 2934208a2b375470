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
#include "app/Program.h"
#include "game/GameController.h"
#include "input/KeyLayouts.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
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

}  // namespace
