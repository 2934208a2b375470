// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on the headless desktop: the real entry after the backend, driven through
// its menu with scripted keys at set moments of the virtual clock.
#include "app/Program.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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
#include "core/FrameSpeeds.h"
#include "game/GameController.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/resources/resource_table.h"
#include "platform/sound/midi.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace {

using namespace platform;

using app_testing::ScriptedDesk;

// Most tests here follow one pattern: desk_->Script takes steps with a virtual time in
// milliseconds, then RunProgram runs the whole program on this thread and fires the steps on the
// way, and a last step ends it, mostly through ChooseExit. What has to be read from the running
// game is therefore read inside a step and kept in a local captured by reference. What the desk
// recorded, such as presents, waits and the MIDI log, is examined after RunProgram returns.
class ProgramTest : public app_testing::ProgramFixture<ScriptedDesk> {
 protected:
  void SetUp() override {
    InstallDesk();
    // The log is emptied so that a later TakeMidiLog holds only what the program itself sent.
    desk_->TakeMidiLog();
  }

  // Averages the sum of red, green and blue over the pixels, so the result runs from 0 for black
  // to 765 for white. The top byte is ignored: 0xFF102030 counts 16 + 32 + 48 = 96. The picture
  // must not be empty, as its size is the divisor.
  static uint32_t Brightness(const std::vector<uint32_t>& picture) {
    uint64_t sum = 0;
    for (const uint32_t p : picture) {
      sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
    return static_cast<uint32_t>(sum / picture.size());
  }

  void ChoosePause() { Keys({'G', VK_RETURN}); }

  // Finds the button by its control id and clicks the middle of its rectangle, so the test doesn't
  // depend on the dialog's layout: edges at 10 and 60 give 35. Without such a button nothing is
  // clicked and the test is marked failed, but it goes on.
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

  // This is not the opposite of PointsEnabled. If the three items disagree, both functions return
  // false, so a test expecting either one also catches an item that was left behind.
  bool PointsGrey() const {
    return Grey(pv::ID_POINTS_5) && Grey(pv::ID_POINTS_10) && Grey(pv::ID_POINTS_15);
  }
  bool PointsEnabled() const {
    return !Grey(pv::ID_POINTS_5) && !Grey(pv::ID_POINTS_10) && !Grey(pv::ID_POINTS_15);
  }
  // Every use is inside a script step, while the game window exists; once RunProgram has returned,
  // RunningGameWindow gives null.
  static const pv::GameController& Controller() { return Game().Controller(); }

  // Z held over two frames from `at`: the left side's power button seen down once.
  static std::vector<ScriptedDesk::Step> PressZ(uint32_t at, ScriptedDesk* desk) {
    // 80 ms is two frames of the default 40 ms: a press at 200 is released at 280. The desk
    // pointer is copied into both steps, because they run long after this function has returned.
    // They act on the desk passed here, so call it after the last change of desk_.
    return {{at, [desk] { desk->PressKey('Z'); }}, {at + 80, [desk] { desk->ReleaseKey('Z'); }}};
  }
  // The three presses that end the intro, skip the animation and confirm the one-player item;
  // the match starts 15 frames after the third.
  std::vector<ScriptedDesk::Step> ThreeZ() const {
    // The steps fall at 200, 280, 400, 480, 600 and 680. Fifteen frames of 40 ms after the press
    // at 600 put the start of the match near 1200, which is why tests look at the running match
    // from 1600 on.
    std::vector<ScriptedDesk::Step> steps;
    for (const uint32_t at : {200u, 400u, 600u}) {
      for (ScriptedDesk::Step& step : PressZ(at, desk_)) {
        steps.push_back(std::move(step));
      }
    }
    return steps;
  }
  // The range includes from and leaves out to, so two neighbouring ranges never count a present
  // twice. Presents of other windows, such as the key help, are skipped because they don't follow
  // the frame rhythm under test.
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

// Merges two scripts into one ordered by time, so callers may pass them in either order. The sort
// is stable: among steps with the same time those of a come first, and each script keeps its own
// order.
std::vector<ScriptedDesk::Step> Join(std::vector<ScriptedDesk::Step> a,
                                     std::vector<ScriptedDesk::Step> b) {
  for (ScriptedDesk::Step& step : b) {
    a.push_back(std::move(step));
  }
  // Without the sort a script added behind ThreeZ would stand after the step at 680 even if its
  // own time were 100.
  std::stable_sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.at < y.at; });
  return a;
}

TEST_F(ProgramTest, StartsWithTheDefaultSettingsAndRestsBetweenFrames) {
  std::vector<uint32_t> early, faded;
  desk_->Script({
      {0,
       [&] {
         // An ASSERT inside a step returns from that step's lambda only. The program keeps running
         // and later steps still fire.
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
  // Expectations inside a step that never ran can't fail, so this check is what makes them count.
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_EQ(pv::RunningGameWindow(), nullptr);

  // The intro picture fades in from black.
  EXPECT_LT(Brightness(early), Brightness(faded) / 4);
  const std::vector<uint32_t> frameTimes = PresentTimes(0, 1600);
  // 1600 ms at 40 ms a frame make 40 frames; the bound leaves two to spare.
  ASSERT_GE(frameTimes.size(), 38u);
  // Starts at 2, so the gap between the first two presents isn't checked; from there on each gap
  // must be exactly one interval.
  for (size_t i = 2; i < frameTimes.size(); ++i) {
    EXPECT_EQ(frameTimes[i] - frameTimes[i - 1], 40u) << "frame " << i;
  }
  // Between two frames the program waits once for the rest of the interval; it never polls.
  size_t restingWaits = 0;
  for (const uint32_t w : desk_->waits) {
    // Counts only waits that can be the rest of a frame. A wait of 0 or one longer than 40 ms is
    // left out here, but still counts towards the total below.
    restingWaits += (w > 0 && w <= 40) ? 1 : 0;
  }
  EXPECT_GE(restingWaits, frameTimes.size() - 2);
  // The upper bound is what rules out polling: with 40 frames it allows 60 waits, while a loop
  // that woke twice a frame would need about 80.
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
                                      // SetUp emptied the log, so this counts every message from
                                      // the start of the program to 1600. It is taken before the
                                      // speed changes.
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
  // 800 ms at 33 ms a frame make about 24 presents. The bound only makes sure that the loop below
  // has enough gaps to check.
  ASSERT_GE(fast.size(), 10u);
  // The frame already being waited for may still use the old interval, so the first present may
  // come up to 40 ms after the choice, not 33.
  EXPECT_LE(fast[0] - 1600, 40u);
  for (size_t i = 1; i < fast.size(); ++i) {
    EXPECT_EQ(fast[i] - fast[i - 1], 33u) << "frame " << i;
  }
}

// The Return that chose "10 points" at the title is still held when the menu closes: it is the
// menu's until it is let go, not the right player's power hit choosing a one-player match. Once
// released, it plays again.
TEST_F(ProgramTest, AKeyThatChoseAMenuItemCountsForPlayOnlyAfterItsRelease) {
  // Only two presses here: they end the intro and skip the animation, but nothing confirms the
  // one-player item. The title then waits for a choice, the state in which a stray Return would
  // start a match.
  std::vector<ScriptedDesk::Step> steps;
  for (const uint32_t at : {200u, 400u}) {
    for (ScriptedDesk::Step& step : PressZ(at, desk_)) {
      steps.push_back(std::move(step));
    }
  }
  desk_->Script(
      Join(std::move(steps), {
                                 {600,
                                  [&] {
                                    desk_->GiveFocus(Main());
                                    desk_->PressKey(VK_MENU);
                                    desk_->TypeKey('C');
                                    desk_->ReleaseKey(VK_MENU);
                                    desk_->TypeKey(VK_DOWN);
                                    desk_->TypeKey(VK_RETURN);
                                    desk_->TypeKey(VK_DOWN);
                                    // Only this last key stays down after the step; the keys
                                    // before it are typed, that is, pressed and let go.
                                    desk_->PressKey(VK_RETURN);  // held
                                  }},
                                 {1400,
                                  [&] {
                                    EXPECT_TRUE(Checked(pv::ID_POINTS_10));
                                    // 800 ms have passed since the choice. Had the held Return
                                    // counted as a power hit at 600, the match would have begun 15
                                    // frames later, near 1200, and would show here.
                                    EXPECT_EQ(Controller().State(), pv::ControllerState::InTitle)
                                        << "the held Return started a match";
                                    desk_->ReleaseKey(VK_RETURN);
                                  }},
                                 {1480, [&] { desk_->PressKey(VK_RETURN); }},
                                 {1560, [&] { desk_->ReleaseKey(VK_RETURN); }},
                                 {2400,
                                  [&] {
                                    // The new press at 1480 starts the match near 2080 (15 frames
                                    // of 40 ms), well before this step.
                                    EXPECT_EQ(Controller().State(), pv::ControllerState::InMatch)
                                        << "a new press of Return is the right player's again";
                                    ChooseExit();
                                  }},
                             }));
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
}

TEST_F(ProgramTest, EscapePausesAndRestartWhilePausedReturnsToTheTitle) {
  // Shared by the steps below: set once the pause has taken hold, then compared while paused and
  // after resuming.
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
                       // Looked at 40 ms after the key, so the caption and the menu check must
                       // follow the pause within one frame.
                       EXPECT_EQ(Caption(), std::string(pv::kGameTitle) + " ( PAUSED! )");
                       EXPECT_TRUE(Checked(pv::ID_GAME_PAUSE));
                       EXPECT_TRUE(Game().IsPaused());
                       pausedAt = Controller().GetMatch().PhaseTimer();
                     }},
                    {3000,
                     [&] {
                       // From 1640 to 3000 the match would have run 34 frames at 40 ms, so an
                       // unchanged timer can't be a matter of chance.
                       EXPECT_EQ(Controller().GetMatch().PhaseTimer(), pausedAt)
                           << "no tick while paused";
                       // Held down, Escape repeats, and every repeat toggles the pause.
                       desk_->PressKey(VK_ESCAPE);
                       // Three presses with no release between them act as repeats. From paused
                       // they give running, paused, running; an even number would leave the game
                       // paused and break the next step.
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
                       // Restart is chosen while the pause is on, so the next step can check that
                       // it clears the pause, its menu check and the caption along with the match.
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

// Runs the program once per case: the first step takes the window's attention away, the step 200
// ms later checks the pause and brings the window back, and the one at 600 ms checks that coming
// back left the pause as it was.
TEST_F(ProgramTest, LookingAwayPausesAMatchPlayedHereAndComingBackDoesNotUnpause) {
  enum class Scene { Match, Title, Demonstration };
  enum class Away { Minimise, OtherProgram, KeyHelp, KeyHelpThenOtherProgram };
  struct Case {
    const char* what;
    Scene scene;
    Away away;
    bool wantPaused;
  };
  // A pause is wanted only when a person is playing a match and the keyboard leaves the program or
  // the window is minimised. The program's own key help doesn't count as looking away, and neither
  // the title nor a demonstration has a player who would miss anything.
  const Case cases[] = {
      {"minimised in a match", Scene::Match, Away::Minimise, true},
      {"another program takes the keyboard in a match", Scene::Match, Away::OtherProgram, true},
      {"the key help takes the keyboard in a match", Scene::Match, Away::KeyHelp, false},
      {"another program takes it from the key help", Scene::Match, Away::KeyHelpThenOtherProgram,
       true},
      {"another program takes the keyboard at the title", Scene::Title, Away::OtherProgram, false},
      {"minimised in the demonstration", Scene::Demonstration, Away::Minimise, false},
      {"another program takes it in the demonstration", Scene::Demonstration, Away::OtherProgram,
       false},
  };
  // 470 frames of 40 ms are 18800 ms: the 468 frames until the demonstration begins, and two to
  // spare.
  constexpr uint32_t kDemoBy = (166 + 302 + 2) * 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a desk of its own, since its script counts from the start of a new run. This
    // must come before ThreeZ and the steps below, which use the desk_ of the moment.
    InstallDesk();
    const uint32_t at = c.scene == Scene::Match ? 1600 : c.scene == Scene::Title ? 1000 : kDemoBy;
    int32_t stillAt = -1;
    // Gives one number that changes as the game goes on, only ever compared for equality. In a
    // match the points are mixed in, so that a timer that started again after a point doesn't look
    // like one that stood still: 40 at 0-0 gives 40, but 40 at 1-0 gives 1040.
    auto ticks = [&] {
      return c.scene == Scene::Title ? Controller().GetTitle().IntroCounter()
                                     : Controller().GetMatch().PhaseTimer() +
                                           1000 * Controller().GetMatch().LeftScore() +
                                           1000 * Controller().GetMatch().RightScore();
    };
    std::vector<ScriptedDesk::Step> steps = {
        {at,
         [&] {
           ASSERT_EQ(Controller().State(), c.scene == Scene::Title ? pv::ControllerState::InTitle
                                                                   : pv::ControllerState::InMatch);
           // The window must have the keyboard first, or there would be no focus to lose.
           desk_->GiveFocus(Main());
           if (c.away == Away::Minimise) {
             desk_->MinimizeByUser(Main());
           } else if (c.away == Away::OtherProgram) {
             desk_->LoseFocus();
           } else {
             ChooseHelpKeys();
           }
         }},
        {at + 100,
         [&] {
           // The second half of a two-stage case: the first step only moved the keyboard to the
           // dialog, which must not pause. Now it leaves the dialog for another program, and that
           // must.
           if (c.away == Away::KeyHelpThenOtherProgram) {
             ASSERT_EQ(desk_->Windows().size(), 2u);
             EXPECT_FALSE(Game().IsPaused());
             desk_->LoseFocus();
           }
         }},
        {at + 200,
         [&] {
           EXPECT_EQ(Game().IsPaused(), c.wantPaused);
           EXPECT_EQ(Checked(pv::ID_GAME_PAUSE), c.wantPaused);
           // Recorded before the window comes back, so the last step covers the time after the
           // return as well.
           stillAt = ticks();
           if (c.away == Away::Minimise) {
             desk_->RestoreByUser(Main());
           }
           desk_->GiveFocus(Main());
         }},
        {at + 600,
         [&] {
           EXPECT_EQ(Game().IsPaused(), c.wantPaused) << "coming back changes nothing";
           if (c.wantPaused) {
             EXPECT_EQ(ticks(), stillAt) << "no tick while paused";
           } else {
             EXPECT_NE(ticks(), stillAt) << "the game goes on";
           }
           ChooseExit();
         }},
    };
    // Only a match needs the presses of Z. The demonstration starts only if nobody touches a key,
    // and the title case must stay at the title.
    desk_->Script(c.scene == Scene::Match ? Join(ThreeZ(), steps) : steps);
    EXPECT_EQ(pv::RunProgram(), 0);
    EXPECT_TRUE(desk_->ScriptDone());
  }
}

TEST_F(ProgramTest, KeyHelpOpensOnceAndAgainAfterClosing) {
  NativeWindowId dialog = 0;
  int32_t counter = 0;
  desk_->Script({
      {1000, [&] { ChooseHelpKeys(); }},
      {1100,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 2u);
         // The newest window is the last in the list, here the dialog. Its id is kept for the
         // close box in the next step.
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
         // This way of closing goes through the window frame, the later one through the button
         // inside the dialog. After both the command must be able to open the dialog again.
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
  // The press is passed first but comes later: Join puts the check at 18800 ahead of the press at
  // 19200 and its release at 19280. The step at 19400 then finds the title.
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

// The router's answer comes from another thread while the host waits; the caption then says
// what to pass on, and the mapping goes with the game.
TEST_F(ProgramTest, AWaitingHostSaysWhatItsRouterForwardsAndTakesItBackAtTheEnd) {
  // The answer is in place before the program starts, so it is there whenever the host asks.
  net::RouterMapping answer;
  answer.forwarded = true;
  answer.external = net::Address{0xC6336407u, 7345};  // 198.51.100.7
  desk_->FakeNet().SetRouter(answer);
  std::string caption;
  std::string code;
  desk_->Script({
      {500,
       [&] {
         // The answer is made in real time by another thread, so this step sleeps for real, up to
         // about 2 s in steps of 1 ms. If the answer still hasn't come, the loop just ends and the
         // checks on the next step's results fail.
         for (int32_t i = 0;
              i < 2000 && Game().Mapping()->GetState() == pv::net::PortMapping::State::Asking;
              ++i) {
           usleep(1000);
         }
       }},
      {600,
       [&] {
         // Caption, code and mapping are read 100 ms after the answer, which gives the game's own
         // loop time to take it up. The strings are copied out because the game is gone by the
         // time they are compared.
         caption = Caption();
         code = Game().Online()->GetSession().Code();
         EXPECT_TRUE(desk_->FakeNet().RouterForwards());
         ChooseExit();
       }},
  });
  EXPECT_EQ(pv::RunProgram(Options({"--host"})), 0);
  // Checked first, because the expected caption is built from this code.
  ASSERT_EQ(code.size(), 6u);
  const std::string waiting = " - online, waiting for an opponent on port 7345, code " + code +
                              "; tell the other player: 198.51.100.7:7345 code " + code;
  EXPECT_TRUE(caption.ends_with(waiting)) << caption;
  // The same question was true while the game ran, so the mapping was taken back by the end of the
  // program.
  EXPECT_FALSE(desk_->FakeNet().RouterForwards());
}

// Finding the router can take seconds: meanwhile the window goes on (its clock moves only
// while the loop runs) and says what it is doing.
TEST_F(ProgramTest, AHostWaitingForItsRouterStaysResponsive) {
  // Set before the start, so that the host's first request already finds no answer.
  desk_->FakeNet().HoldRouter(true);
  std::string caption;
  std::string code;
  size_t presents = 0;
  desk_->Script({
      {1500,
       [&] {
         caption = Caption();
         code = Game().Online()->GetSession().Code();
         presents = desk_->presents.size();
         // The hold is lifted before the exit, so the program doesn't have to end with its request
         // still withheld.
         desk_->FakeNet().HoldRouter(false);
         ChooseExit();
       }},
  });
  EXPECT_EQ(pv::RunProgram(Options({"--host"})), 0);
  // This also proves that the step ran: otherwise the caption would still be empty.
  EXPECT_TRUE(caption.ends_with(" - online, waiting for an opponent on port 7345, code " + code +
                                "; asking the router to forward port 7345"))
      << caption;
  EXPECT_GT(presents, 0u);
}

TEST_F(ProgramTest, AMissingPictureEndsStartUpWithOneLineAndNoWindow) {
  std::vector<EmbeddedResource> table;
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    // Copies the whole table except for one bitmap, so the start fails for the missing picture
    // alone.
    if (!(std::string(resource.type) == "BITMAP" && resource.id == 103)) {
      table.push_back(resource);
    }
  }
  SetResourceTableForTesting(table);
  testing::internal::CaptureStderr();
  const int result = pv::RunProgram();
  const std::string said = testing::internal::GetCapturedStderr();
  // The table is put back right after the run, as later tests in the same process need all the
  // pictures.
  SetResourceTableForTesting({});
  // A missing picture still returns 0, whereas a failed option of the player's, as in the next
  // test, returns 2.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(said, "puffin-volley: a picture of the game is missing or damaged\n");
  // Windows may already have been created when the start fails; what matters is that none of them
  // was ever shown.
  for (const NativeWindowId window : desk_->Windows()) {
    EXPECT_FALSE(desk_->Window(window)->visible);
  }
  EXPECT_TRUE(desk_->presents.empty());
}

// A failure of one of the player's own options is no success: a host port taken by another
// program ends the start with exit code 2 and one line.
TEST_F(ProgramTest, AHostPortInUseEndsTheStartWithExitCodeTwo) {
  const int taken = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(taken, 0);
  // Zeroed, so the port is 0 and the system picks a free one, which getsockname then reports. A
  // fixed number could already be in use on the machine running the test.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  // The host must meet the real socket bound above; on the desk's own network that port would not
  // be taken.
  desk_->UseSystemNetwork(true);
  testing::internal::CaptureStderr();
  const int result = pv::RunProgram(Options({"--host", port.c_str()}));
  const std::string said = testing::internal::GetCapturedStderr();
  // Closed only after the run, so the port stays taken during the whole start.
  close(taken);
  EXPECT_EQ(result, 2);
  // rfind with position 0 looks at the beginning only, so 0 means that the line starts with the
  // program's name.
  EXPECT_EQ(said.rfind("puffin-volley: ", 0), 0u) << said;
  EXPECT_NE(said.find(port), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// The settings file of a temporary XDG_CONFIG_HOME, as the entry point finds it.
class SettingsProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("pv-config-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    file_ = dir_ / "puffin-volley" / "settings.ini";
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir_);
  }
  // Does what happens between the command line and RunProgram: it reads the arguments, then lets
  // the settings file fill in the rest, and expects no complaint about the file. The file is read
  // on each call, so a second call in a test sees what the first run wrote.
  static pv::ProgramOptions Prepared(std::vector<const char*> args) {
    pv::ProgramOptions options = Options(std::move(args));
    std::string line;
    pv::PrepareSettings(&options, &line);
    EXPECT_EQ(line, "");
    return options;
  }
  // A missing file gives an empty string, so a search in it fails like any other expectation.
  std::string FileText() const {
    std::ifstream in(file_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  std::filesystem::path file_;
};

TEST_F(SettingsProgramTest, AGameStartedAgainKeepsItsSpeedPointsAndPlace) {
  desk_->Script({{300, [&] { ChooseFast(); }},
                 {400, [&] { ChoosePoints10(); }},
                 {500, [&] { MoveWindow(MainHandle(), 70, 90, 480, 360, TRUE); }},
                 {600, [&] { ChooseExit(); }}});
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  const std::string text = FileText();
  EXPECT_NE(text.find("speed = fast\n"), std::string::npos) << text;
  EXPECT_NE(text.find("points = 10\n"), std::string::npos) << text;

  // A new desk and a new run: the choices made above can reach it only through the file.
  InstallDesk();
  desk_->Script({{100, [&] {
                    EXPECT_EQ(Game().FrameInterval(), pv::kFastInterval);
                    EXPECT_TRUE(Checked(pv::ID_SPEED_FAST));
                    EXPECT_FALSE(Checked(pv::ID_SPEED_MEDIUM));
                    EXPECT_TRUE(Checked(pv::ID_POINTS_10));
                    EXPECT_EQ(Controller().PointsToWin(), 10);
                    RECT outer{};
                    GetWindowRect(MainHandle(), &outer);
                    EXPECT_EQ(outer.left, 70);
                    EXPECT_EQ(outer.top, 90);
                    EXPECT_EQ(outer.right - outer.left, 480);
                    ChooseExit();
                  }}});
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  ASSERT_TRUE(desk_->ScriptDone());
}

// The Computer menu: the level chosen plays the next match, is kept for the next game and
// named in the key help; --computer wins over the file for one run.
TEST_F(SettingsProgramTest, AComputerLevelChosenInTheMenuPlaysTheNextMatchAndIsKept) {
  // Walks the menu with arrow keys, so the number of Downs depends on the order of the items. An
  // item added above the target means one more Down.
  const auto chooseHard = [&] {
    Keys(
        {'C', VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  };
  // The level is chosen at 100, before the first press of Z at 200, because the items turn grey
  // once the match has started.
  desk_->Script(Join({{100,
                       [&] {
                         EXPECT_TRUE(Checked(pv::ID_COMPUTER_NORMAL));
                         chooseHard();
                       }}},
                     Join(ThreeZ(), {{1600, [&] {
                                        EXPECT_TRUE(Checked(pv::ID_COMPUTER_HARD));
                                        EXPECT_FALSE(Checked(pv::ID_COMPUTER_NORMAL));
                                        EXPECT_TRUE(Grey(pv::ID_COMPUTER_EASY))
                                            << "read at the start, like the points";
                                        const pv::Match& match = Controller().GetMatch();
                                        ASSERT_EQ(match.GetPlayer(1).IsComputer(), 1);
                                        EXPECT_EQ(match.GetPlayer(1).Level(),
                                                  pv::ComputerLevel::Hard);
                                        ChooseExit();
                                      }}})));
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_NE(FileText().find("computer = hard\n"), std::string::npos) << FileText();

  InstallDesk();
  desk_->Script({{100,
                  [&] {
                    EXPECT_TRUE(Checked(pv::ID_COMPUTER_HARD));
                    EXPECT_EQ(Controller().ComputerLevelOf(0), pv::ComputerLevel::Hard);
                    ChooseHelpKeys();
                  }},
                 {300, [&] {
                    ASSERT_EQ(desk_->Windows().size(), 2u);
                    const HWND help = platform::WindowFromNative(desk_->Windows().back());
                    const std::string text =
                        platform::GetWindowTextUtf8(GetDlgItem(help, pv::IDC_KEY_HELP_KEYS));
                    // The help is shown in Chinese here; the text looked for says that the
                    // computer opponent is hard.
                    EXPECT_NE(text.find("电脑对手：困难"), std::string::npos) << text;
                    ChooseExit();
                  }}});
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  ASSERT_TRUE(desk_->ScriptDone());

  InstallDesk();
  desk_->Script({{100, [&] {
                    EXPECT_TRUE(Checked(pv::ID_COMPUTER_EASY));
                    EXPECT_FALSE(Checked(pv::ID_COMPUTER_HARD));
                    EXPECT_EQ(Controller().ComputerLevelOf(1), pv::ComputerLevel::Easy);
                    ChooseExit();
                  }}});
  pv::ProgramOptions easy = Prepared({"--computer", "easy"});
  EXPECT_EQ(pv::RunProgram(easy), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  // The run with --computer easy played at easy, yet the file still holds the level chosen in the
  // menu of the first run.
  EXPECT_NE(FileText().find("computer = hard\n"), std::string::npos) << "the file keeps its own";
}

TEST_F(SettingsProgramTest, TheCommandLineWinsAndNoSettingsLeavesTheFileAlone) {
  std::filesystem::create_directories(file_.parent_path());
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // Prepared reads it.
  std::ofstream(file_) << "language = en\nfullscreen = yes\nleft.power = Space\n";
  // Read: the file's language, fullscreen and keys, where the command line says nothing.
  const pv::ProgramOptions kept = Prepared({});
  EXPECT_EQ(kept.language, "en");
  EXPECT_TRUE(kept.fullscreen);
  ASSERT_TRUE(kept.ownKeys.has_value());
  // This is the place where left.power ends up; the same index is used below for the key from the
  // command line.
  EXPECT_EQ((*kept.ownKeys)[0][0][4], VK_SPACE);
  // The command line's language and keys win, for this run.
  const std::string keys = (dir_ / "keys.txt").string();
  std::ofstream(keys) << "left.power = Q\n";
  pv::ProgramOptions given = Prepared({"--lang", "zh", "--keys", keys.c_str()});
  std::string error;
  // Prepared doesn't read the file named by --keys; this call does, and after it the power key is
  // Q and not the Space of the settings.
  ASSERT_TRUE(pv::ReadOptionFiles(&given, &error)) << error;
  EXPECT_EQ(given.language, "zh");
  EXPECT_EQ((*given.ownKeys)[0][0][4], 'Q');

  // A game that changes nothing writes nothing.
  std::filesystem::remove(file_);
  desk_->Script({{300, [&] { ChooseExit(); }}});
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  EXPECT_FALSE(std::filesystem::exists(file_));

  // --no-settings reads nothing (the locale decides the language) and writes nothing.
  setenv("LC_ALL", "C", 1);
  const pv::ProgramOptions none = Prepared({"--no-settings"});
  unsetenv("LC_ALL");
  EXPECT_EQ(none.language, "zh");
  EXPECT_FALSE(none.fullscreen);
  EXPECT_FALSE(none.ownKeys.has_value());
  InstallDesk();
  // Choosing a speed normally writes the file, as the first settings test shows, so its absence
  // afterwards is due to --no-settings.
  desk_->Script({{300, [&] { ChooseFast(); }}, {400, [&] { ChooseExit(); }}});
  EXPECT_EQ(pv::RunProgram(none), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_FALSE(std::filesystem::exists(file_));
}

// What the command line gave for one run stays out of the file: a change made through the menu
// writes itself alone, and the file keeps its own fullscreen, language and keys.
TEST_F(SettingsProgramTest, TheCommandLinesOptionsAreNeverWrittenBack) {
  std::filesystem::create_directories(file_.parent_path());
  const std::string kept = "language = en\nfullscreen = no\nleft.power = Space\n";
  std::ofstream(file_) << kept;
  const std::string keys = (dir_ / "keys.txt").string();
  std::ofstream(keys) << "left.power = Q\n";
  desk_->Script({{300,
                  [&] {
                    EXPECT_TRUE(Game().IsFullscreen());
                    ChooseFast();
                  }},
                 {400, [&] { ChooseExit(); }}});
  EXPECT_EQ(pv::RunProgram(Prepared({"--fullscreen", "--lang", "zh", "--keys", keys.c_str()})), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  // Compares the whole text, not just parts: the header and the speed line are new, and the three
  // old lines follow unchanged. A fullscreen = yes, language = zh or Q from this run would show up
  // as a difference.
  EXPECT_EQ(FileText(), "# Puffin Volley settings, written by the game\nspeed = fast\n" + kept);
}

// A kept window is a wish: one larger than any window can be, or far off every screen, opens on
// the screen there is, and the file is read, not set aside.
TEST_F(SettingsProgramTest, AKeptWindowOpensOnTheScreenWhateverItsSizeAndPlace) {
  struct Case {
    const char* window;
    int32_t width, height;
  };
  // The first window has to shrink to the 1280 x 720 screen, the second fits and only has to move,
  // and the third needs both.
  const Case cases[] = {
      {"100 50 20000 20000", 1280, 720},
      {"-100000 -100000 432 324", 432, 324},
      {"100000 100000 100000 100000", 1280, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    InstallDesk();
    std::filesystem::create_directories(file_.parent_path());
    // Opening the stream cuts the file to nothing first, so nothing from the case before remains.
    std::ofstream(file_) << "window = " << c.window << "\n";
    RECT outer{};
    desk_->Script({{100, [&] {
                      GetWindowRect(MainHandle(), &outer);
                      ChooseExit();
                    }}});
    EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
    ASSERT_TRUE(desk_->ScriptDone());
    EXPECT_EQ(outer.right - outer.left, c.width);
    EXPECT_EQ(outer.bottom - outer.top, c.height);
    // Together with the sizes above this pins down the large windows: one 1280 x 720 in size can
    // lie within these bounds only at 0, 0.
    EXPECT_GE(outer.left, 0);
    EXPECT_GE(outer.top, 0);
    EXPECT_LE(outer.right, 1280);
    EXPECT_LE(outer.bottom, 720);
    EXPECT_FALSE(std::filesystem::exists(file_.string() + ".bad"));
  }
}

// Music off: the tune goes on, but no note reaches the synthesizer, so nothing is synthesized;
// normal again, the notes come back. Both the checked item and the file keep the choice.
TEST_F(SettingsProgramTest, MusicOffStartsNoNoteAndIsKept) {
  // Counts the MIDI messages that start a note: three bytes, with 9 in the upper half of the first
  // on any channel. A velocity of 0 means note off, so 90 3C 40 counts and 90 3C 00 doesn't.
  const auto notes = [](const std::vector<headless::MidiLogEntry>& log) {
    return std::count_if(log.begin(), log.end(), [](const headless::MidiLogEntry& e) {
      return e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] != 0;
    });
  };
  // Starts at -1, so that a step that never ran can't pass for "no notes".
  std::ptrdiff_t whileOff = -1;
  std::ptrdiff_t whileOn = -1;
  desk_->Script(Join(ThreeZ(), {
                                   {1600,
                                    [&] {
                                      Keys({'C', 'U', 'O'});
                                    }},
                                   {1700,
                                    [&] {
                                      EXPECT_TRUE(Checked(pv::ID_MUSIC_OFF));
                                      EXPECT_FALSE(Checked(pv::ID_MUSIC_NORMAL));
                                      // Drops what was sent up to here, including notes from
                                      // before the choice. The next count then covers only 1700 to
                                      // 5600, with the music off throughout.
                                      desk_->TakeMidiLog();
                                    }},
                                   {5600,
                                    [&] {
                                      whileOff = notes(desk_->TakeMidiLog());
                                      Keys({'C', 'U', 'N'});
                                    }},
                                   {9600,
                                    [&] {
                                      whileOn = notes(desk_->TakeMidiLog());
                                      Keys({'C', 'E', 'Q'});
                                    }},
                                   {9700,
                                    [&] {
                                      EXPECT_TRUE(Checked(pv::ID_EFFECTS_QUIET));
                                      // Music is switched off once more, so that the file and the
                                      // second run have a choice to keep that isn't the normal
                                      // one.
                                      Keys({'C', 'U', 'O'});
                                    }},
                                   {9800, [&] { ChooseExit(); }},
                               }));
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_EQ(whileOff, 0);
  EXPECT_GT(whileOn, 0);
  const std::string text = FileText();
  EXPECT_NE(text.find("music = off\n"), std::string::npos) << text;
  EXPECT_NE(text.find("effects = quiet\n"), std::string::npos) << text;

  InstallDesk();
  desk_->Script({{100, [&] {
                    EXPECT_TRUE(Checked(pv::ID_MUSIC_OFF));
                    EXPECT_TRUE(Checked(pv::ID_EFFECTS_QUIET));
                    EXPECT_FALSE(Checked(pv::ID_EFFECTS_NORMAL));
                    ChooseExit();
                  }}});
  EXPECT_EQ(pv::RunProgram(Prepared({})), 0);
  ASSERT_TRUE(desk_->ScriptDone());
}

// A machine without a sound device.
class SilentDesk : public ScriptedDesk {
 public:
  // Reports failure and leaves the format it was given untouched; everything else is the ordinary
  // scripted desk.
  bool OpenAudio(const AudioFormat&, AudioCallback, void*, AudioFormat*) override { return false; }
};

TEST_F(ProgramTest, WithoutASoundDeviceOrJoystickTheGamePlays) {
  // Replaces the desk that SetUp installed. The plain pointer is taken before the move, which
  // leaves the local empty, and the backend is in place before the window system is reset. ThreeZ
  // comes after that, so its steps press keys on the new desk.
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
  // 2000 ms at 40 ms a frame make 50 presents; the bound leaves five to spare.
  EXPECT_GE(PresentTimes(0, 2000).size(), 45u);
}

TEST_F(ProgramTest, ADamagedBgmFileLeavesTheMatchRunningSilently) {
  // The program is run from a folder holding a file named bgm. The old working directory is kept
  // so it can be restored before that folder is deleted.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pv-bgm-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    // A header that lies about its size; written whole, as << would stop at the first zero.
    const char header[] = "RIFF\x40\0\0\0MIDSfmt \xff\xff\xff\x7f";
    // The inner block closes the stream, so the whole header is on disk before the program looks
    // for it.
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
  // The match starts near 1200, so up to 2000 there are about 20 frames, of which 15 are asked
  // for.
  EXPECT_GE(PresentTimes(1200, 2000).size(), 15u) << "the match runs";
  EXPECT_TRUE(desk_->TakeMidiLog().empty()) << "the file replaces the tune, so there is none";
}

TEST_F(ProgramTest, SignalQuitEndsTheProgram) {
  // No menu is used here: the request to quit alone must end the loop.
  desk_->Script({{500, [&] { desk_->RequestQuit(); }}});
  EXPECT_EQ(pv::RunProgram(), 0);
  EXPECT_TRUE(desk_->ScriptDone());
  // The virtual clock must stop less than 100 ms after the request, so the program ends within a
  // few frames.
  EXPECT_LT(desk_->Milliseconds(), 600u);
}

}  // namespace
