// The whole program on the headless desktop: the real entry after the backend, driven through
// its menu with scripted keys at set moments of the virtual clock.
#include "app/Program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "app/GameWindow.h"
#include "app/resource_ids.h"
#include "game/GameController.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/resources/resource_table.h"
#include "platform/sound/midi.h"
#include "platform/window/window_system.h"

namespace {

using namespace platform;

using app_testing::ScriptedDesk;

class ProgramTest : public app_testing::ProgramFixture<ScriptedDesk> {
 protected:
  void SetUp() override {
    InstallDesk();
    desk_->TakeMidiLog();
  }

  static uint32_t Brightness(const std::vector<uint32_t>& picture) {
    uint64_t sum = 0;
    for (const uint32_t p : picture) {
      sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
    return static_cast<uint32_t>(sum / picture.size());
  }

  void ChoosePause() { Keys({'G', VK_RETURN}); }

  void ClickCloseButton(NativeWindowId dialog) {
    for (const HWND control : WindowFromNative(dialog)->controls) {
      if (control->controlId == pv::IDC_KEY_HELP_CLOSE) {
        const RECT& r = control->controlRect;
        desk_->Click(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return;
      }
    }
    ADD_FAILURE() << "the dialog has no close button";
  }

  bool PointsGrey() const {
    return Grey(pv::ID_POINTS_5) && Grey(pv::ID_POINTS_10) && Grey(pv::ID_POINTS_15);
  }
  bool PointsEnabled() const {
    return !Grey(pv::ID_POINTS_5) && !Grey(pv::ID_POINTS_10) && !Grey(pv::ID_POINTS_15);
  }
  static const pv::GameController& Controller() { return Game().Controller(); }

  // Z held over two frames from `at`: the left side's power button seen down once.
  static std::vector<ScriptedDesk::Step> PressZ(uint32_t at, ScriptedDesk* desk) {
    return {{at, [desk] { desk->PressKey('Z'); }}, {at + 80, [desk] { desk->ReleaseKey('Z'); }}};
  }
  // The three presses that end the intro, skip the animation and confirm the one-player item;
  // the match starts 15 frames after the third.
  std::vector<ScriptedDesk::Step> ThreeZ() const {
    std::vector<ScriptedDesk::Step> steps;
    for (const uint32_t at : {200u, 400u, 600u}) {
      for (ScriptedDesk::Step& step : PressZ(at, desk_)) {
        steps.push_back(std::move(step));
      }
    }
    return steps;
  }
  std::vector<uint32_t> PresentTimes(uint32_t from, uint32_t to) const {
    std::vector<uint32_t> times;
    for (const ScriptedDesk::Present& p : desk_->presents) {
      if (p.window == Main() && p.time >= from && p.time < to) {
        times.push_back(p.time);
      }
    }
    return times;
  }
};

std::vector<ScriptedDesk::Step> Join(std::vector<ScriptedDesk::Step> a,
                                     std::vector<ScriptedDesk::Step> b) {
  for (ScriptedDesk::Step& step : b) {
    a.push_back(std::move(step));
  }
  std::stable_sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.at < y.at; });
  return a;
}

TEST_F(ProgramTest, StartsWithTheDefaultSettingsAndRestsBetweenFrames) {
  std::vector<uint32_t> early, faded;
  desk_->Script({
      {0,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 1u);
         const headless::WindowRecord* record = desk_->Window(Main());
         EXPECT_TRUE(record->visible);
         EXPECT_EQ(record->title, pv::kGameTitle);
         // 432 x 304 under our menu bar, the corner at the screen centre less half the court.
         EXPECT_EQ(record->width, 432);
         EXPECT_EQ(record->height, 304 + kMenuBarHeight);
         EXPECT_EQ(record->x, 1280 / 2 - 216);
         EXPECT_FALSE(record->icon.empty());
         RECT client;
         ASSERT_TRUE(GetClientRect(MainHandle(), &client));
         EXPECT_EQ(client.right, 432);
         EXPECT_EQ(client.bottom, 304);
         EXPECT_TRUE(Checked(pv::ID_SPEED_MEDIUM));
         EXPECT_FALSE(Checked(pv::ID_SPEED_SLOW));
         EXPECT_TRUE(Checked(pv::ID_POINTS_15));
         EXPECT_FALSE(Checked(pv::ID_POINTS_5));
         EXPECT_FALSE(Checked(pv::ID_GAME_PAUSE));
         EXPECT_TRUE(PointsEnabled());
         EXPECT_FALSE(Game().IsPaused());
         EXPECT_EQ(Game().FrameInterval(), 40u);
         EXPECT_EQ(Controller().PointsToWin(), 15);
         EXPECT_EQ(Controller().State(), pv::ControllerState::InTitle);
         early = Picture();
       }},
      {1200, [&] { faded = Picture(); }},
      {1600, [&] { ChooseExit(); }},
  });
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_EQ(pv::RunningGameWindow(), nullptr);

  // The intro picture fades in from black.
  EXPECT_LT(Brightness(early), Brightness(faded) / 4);
  const std::vector<uint32_t> frameTimes = PresentTimes(0, 1600);
  ASSERT_GE(frameTimes.size(), 38u);
  for (size_t i = 2; i < frameTimes.size(); ++i) {
    EXPECT_EQ(frameTimes[i] - frameTimes[i - 1], 40u) << "frame " << i;
  }
  // Between two frames the program waits once for the rest of the interval; it never polls.
  size_t restingWaits = 0;
  for (const uint32_t w : desk_->waits) {
    restingWaits += (w > 0 && w <= 40) ? 1 : 0;
  }
  EXPECT_GE(restingWaits, frameTimes.size() - 2);
  EXPECT_LE(desk_->waits.size(), frameTimes.size() + 20);
}

TEST_F(ProgramTest, ThreePressesOfZStartAOnePlayerMatchOnTheLeft) {
  size_t tuneMessages = 0;
  desk_->Script(Join(ThreeZ(), {
                                   {1600,
                                    [&] {
                                      ASSERT_EQ(Controller().State(), pv::ControllerState::InMatch);
                                      const pv::Match& match = Controller().GetMatch();
                                      EXPECT_EQ(match.GetPlayer(0).IsComputer(), 0);
                                      EXPECT_EQ(match.GetPlayer(1).IsComputer(), 1);
                                      EXPECT_EQ(match.DemoTimer(), 0);
                                      EXPECT_TRUE(PointsGrey());
                                      EXPECT_TRUE(Checked(pv::ID_POINTS_15));
                                      tuneMessages = desk_->TakeMidiLog().size();
                                      ChooseFast();
                                    }},
                                   {2400, [&] { ChooseExit(); }},
                               }));
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_GT(tuneMessages, 0u) << "the tune starts with the match";
  // The new speed holds from the next tick, measured from the start of the last frame.
  // (The menu's own pictures are presented at 1600, when it is used.)
  const std::vector<uint32_t> fast = PresentTimes(1601, 2400);
  ASSERT_GE(fast.size(), 10u);
  EXPECT_LE(fast[0] - 1600, 40u);
  for (size_t i = 1; i < fast.size(); ++i) {
    EXPECT_EQ(fast[i] - fast[i - 1], 33u) << "frame " << i;
  }
}

TEST_F(ProgramTest, EscapePausesAndRestartWhilePausedReturnsToTheTitle) {
  int32_t pausedAt = -1;
  desk_->Script(Join(
      ThreeZ(), {
                    {1600,
                     [&] {
                       ASSERT_EQ(Controller().State(), pv::ControllerState::InMatch);
                       desk_->GiveFocus(Main());
                       desk_->TypeKey(VK_ESCAPE);
                     }},
                    {1640,
                     [&] {
                       EXPECT_EQ(Caption(), std::string(pv::kGameTitle) + " ( PAUSED! )");
                       EXPECT_TRUE(Checked(pv::ID_GAME_PAUSE));
                       EXPECT_TRUE(Game().IsPaused());
                       pausedAt = Controller().GetMatch().PhaseTimer();
                     }},
                    {3000,
                     [&] {
                       EXPECT_EQ(Controller().GetMatch().PhaseTimer(), pausedAt)
                           << "no tick while paused";
                       // Held down, Escape repeats, and every repeat toggles the pause.
                       desk_->PressKey(VK_ESCAPE);
                       desk_->PressKey(VK_ESCAPE);
                       desk_->PressKey(VK_ESCAPE);
                       desk_->ReleaseKey(VK_ESCAPE);
                     }},
                    {3100,
                     [&] {
                       EXPECT_FALSE(Game().IsPaused());
                       EXPECT_EQ(Caption(), pv::kGameTitle);
                       EXPECT_GT(Controller().GetMatch().PhaseTimer(), pausedAt) << "ticks resume";
                       desk_->TypeKey(VK_ESCAPE);
                     }},
                    {3200,
                     [&] {
                       EXPECT_TRUE(Game().IsPaused());
                       EXPECT_TRUE(PointsGrey());
                       ChooseRestart();
                     }},
                    {3300,
                     [&] {
                       EXPECT_EQ(Controller().State(), pv::ControllerState::InTitle);
                       EXPECT_FALSE(Game().IsPaused());
                       EXPECT_FALSE(Checked(pv::ID_GAME_PAUSE));
                       EXPECT_EQ(Caption(), pv::kGameTitle);
                       EXPECT_TRUE(PointsEnabled());
                       ChooseExit();
                     }},
                }));
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
}

TEST_F(ProgramTest, KeyHelpOpensOnceAndAgainAfterClosing) {
  NativeWindowId dialog = 0;
  int32_t counter = 0;
  desk_->Script({
      {1000, [&] { ChooseHelpKeys(); }},
      {1100,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 2u);
         dialog = desk_->Windows().back();
         EXPECT_TRUE(desk_->Window(dialog)->visible);
         EXPECT_EQ(desk_->Window(dialog)->params.owner, Main());
         // Escape in the dialog does not pause the game, which runs on behind it.
         desk_->TypeKey(VK_ESCAPE);
         counter = Controller().GetTitle().IntroCounter();
         ChooseHelpKeys();
       }},
      {1300,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 2u) << "a second choice shows the same dialog";
         EXPECT_FALSE(Game().IsPaused());
         EXPECT_GT(Controller().GetTitle().IntroCounter(), counter);
         desk_->PressCloseBox(dialog);
       }},
      {1400,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 1u);
         ChooseHelpKeys();
       }},
      {1500,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 2u) << "after closing, the command opens it again";
         ClickCloseButton(desk_->Windows().back());
       }},
      {1600,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 1u) << "the close button closes it";
         ChooseHelpKeys();
       }},
      {1650, [&] { ChoosePause(); }},
      {1700,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 2u);
         EXPECT_TRUE(Checked(pv::ID_GAME_PAUSE));
         ChooseExit();  // while paused, with the dialog open
       }},
  });
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
}

TEST_F(ProgramTest, ADemonstrationStartsWhenNobodyChoosesAndEndsAtAPress) {
  // 166 intro frames and 302 untouched title frames, 40 ms each.
  constexpr uint32_t kDemoBy = (166 + 302 + 2) * 40;
  desk_->Script(Join(PressZ(kDemoBy + 400, desk_),
                     {
                         {kDemoBy,
                          [&] {
                            ASSERT_EQ(Controller().State(), pv::ControllerState::InMatch);
                            EXPECT_EQ(Controller().GetMatch().GetPlayer(0).IsComputer(), 1);
                            EXPECT_EQ(Controller().GetMatch().GetPlayer(1).IsComputer(), 1);
                            EXPECT_TRUE(PointsGrey());
                          }},
                         {kDemoBy + 600,
                          [&] {
                            EXPECT_EQ(Controller().State(), pv::ControllerState::InTitle);
                            EXPECT_TRUE(PointsEnabled());
                            ChooseExit();
                          }},
                     }));
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
}

TEST_F(ProgramTest, AMissingPictureEndsStartUpWithOneLineAndNoWindow) {
  std::vector<EmbeddedResource> table;
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (!(std::string(resource.type) == "BITMAP" && resource.id == 103)) {
      table.push_back(resource);
    }
  }
  SetResourceTableForTesting(table);
  testing::internal::CaptureStderr();
  const int result = pv::RunProgram();
  const std::string said = testing::internal::GetCapturedStderr();
  SetResourceTableForTesting({});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(said, "puffin-volley: a picture of the game is missing or damaged\n");
  for (const NativeWindowId window : desk_->Windows()) {
    EXPECT_FALSE(desk_->Window(window)->visible);
  }
  EXPECT_TRUE(desk_->presents.empty());
}

// A machine without a sound device.
class SilentDesk : public ScriptedDesk {
 public:
  bool OpenAudio(const AudioFormat&, AudioCallback, void*, AudioFormat*) override { return false; }
};

TEST_F(ProgramTest, WithoutASoundDeviceOrJoystickTheGamePlays) {
  auto desk = std::make_unique<SilentDesk>();
  desk_ = desk.get();
  InstallBackend(std::move(desk));
  ResetWindowSystem();
  desk_->Script(Join(ThreeZ(), {{2000, [&] {
                                   EXPECT_EQ(Controller().State(), pv::ControllerState::InMatch);
                                   EXPECT_GT(Controller().GetMatch().PhaseTimer(), 10);
                                   ChooseExit();
                                 }}}));
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_GE(PresentTimes(0, 2000).size(), 45u);
}

TEST_F(ProgramTest, ADamagedBgmFileLeavesTheMatchRunningSilently) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pv-bgm-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    // A header that lies about its size; written whole, as << would stop at the first zero.
    const char header[] = "RIFF\x40\0\0\0MIDSfmt \xff\xff\xff\x7f";
    std::ofstream bgm(dir / "bgm", std::ios::binary);
    bgm.write(header, sizeof header - 1);
  }
  std::filesystem::current_path(dir);
  desk_->Script(Join(ThreeZ(), {{2000, [&] {
                                   EXPECT_EQ(Controller().State(), pv::ControllerState::InMatch);
                                   ChooseExit();
                                 }}}));
  EXPECT_EQ(pv::RunProgram(), 0);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(desk_->ScriptDone());
  EXPECT_GE(PresentTimes(1200, 2000).size(), 15u) << "the match runs";
  EXPECT_TRUE(desk_->TakeMidiLog().empty()) << "the file replaces the tune, so there is none";
}

TEST_F(ProgramTest, SignalQuitEndsTheProgram) {
  desk_->Script({{500, [&] { desk_->RequestQuit(); }}});
  EXPECT_EQ(pv::RunProgram(), 0);
  EXPECT_TRUE(desk_->ScriptDone());
  EXPECT_LT(desk_->Milliseconds(), 600u);
}

}  // namespace
