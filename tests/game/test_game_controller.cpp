// SPDX-License-Identifier: GPL-3.0-or-later
// The controller between the window and the game: which sides the computer plays for each mode
// the title reports, the points to win, the fades, the tune and the notices to the window.
#include "game/GameController.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/CourtConstants.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/resources/resources.h"
#include "ui/FrameWindow.h"
#include "ui/Window.h"

namespace {

using namespace platform;
using pv::ControllerState;
using pv::PlayerInput;

// A main window that only writes down the controller's notices, and what the controller was
// doing when each one arrived.
class NoticeWindow final : public pv::FrameWindow {
 public:
  struct Notice {
    WPARAM active;
    ControllerState stateWhenSent;
  };
  const pv::GameController* controller = nullptr;
  std::vector<Notice> notices;

  LRESULT HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == platform::WM_MATCH_ACTIVE) {
      notices.push_back({wParam, controller->State()});
    }
    return FrameWindow::HandleMessage(handle, message, wParam, lParam);
  }
};

// One frame's input: which side presses the power button and which direction each side holds.
struct Frame {
  int32_t leftPower = 0;
  int32_t rightPower = 0;
  int32_t leftVertical = 0;
  int32_t rightVertical = 0;
};

class GameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Install();
    pv::SetProgramInstance(GetModuleHandleA(nullptr));
    ASSERT_TRUE(window_.Create(0, "ControllerTest", "test", WS_OVERLAPPEDWINDOW,
                               pv::Rect{0, 0, 432, 304}, nullptr, nullptr, nullptr, nullptr,
                               nullptr, true));
    window_.controller = &controller_;
    ASSERT_EQ(controller_.Init(window_.Handle()), 1);
  }

  void Tick(const Frame& frame = {}) {
    PlayerInput inputs[2];
    inputs[0].powerHit = frame.leftPower;
    inputs[1].powerHit = frame.rightPower;
    inputs[0].vertical = frame.leftVertical;
    inputs[1].vertical = frame.rightVertical;
    controller_.Step(inputs);
    controller_.Present(nullptr, &screen_);
  }

  // Presses through the intro and the logo, then runs `choose` until a match starts.
  void ReachMatch(const std::function<Frame(int32_t)>& choose) {
    for (int32_t k = 0; k < 1000 && controller_.State() == ControllerState::InTitle; ++k) {
      Tick(choose(k));
    }
    ASSERT_EQ(controller_.State(), ControllerState::InMatch);
  }

  // A press every other frame from the left or right side, moving down to the two-player item
  // first when asked.
  static std::function<Frame(int32_t)> Confirm(bool right, bool twoPlayers) {
    return [=](int32_t k) {
      Frame frame;
      const bool press = k % 2 == 0;
      if (k == 3 && twoPlayers) {
        (right ? frame.rightVertical : frame.leftVertical) = 1;
      }
      (right ? frame.rightPower : frame.leftPower) = press ? 1 : 0;
      return frame;
    };
  }

  pv::Rect screen_{0, 0, 432, 304};
  NoticeWindow window_;
  pv::GameController controller_;
};

TEST_F(GameControllerTest, StartsInTheTitleFadingInByTen) {
  EXPECT_EQ(controller_.State(), ControllerState::InTitle);
  EXPECT_EQ(controller_.PointsToWin(), 15);
  for (int32_t range = 0; range < 2; ++range) {
    EXPECT_EQ(controller_.Front().Range(range).level, 0);
    EXPECT_EQ(controller_.Front().Range(range).step, 10);
  }
  EXPECT_EQ(controller_.Front().Range(0).first, 0);
  EXPECT_EQ(controller_.Front().Range(0).last, 127);
  EXPECT_EQ(controller_.Front().Range(1).first, 128);
  EXPECT_EQ(controller_.Front().Range(1).last, 255);
  EXPECT_EQ(controller_.Present(nullptr, nullptr), 0);
}

struct ModeCase {
  const char* name;
  bool right;
  bool twoPlayers;
  int32_t leftIsComputer;
  int32_t rightIsComputer;
};

TEST_F(GameControllerTest, TheModeDecidesWhichSidesTheComputerPlays) {
  const ModeCase cases[] = {
      {"left confirms one player", false, false, 0, 1},
      {"right confirms one player", true, false, 1, 0},
      {"left confirms two players", false, true, 0, 0},
      {"right confirms two players", true, true, 0, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.Restart();
    ReachMatch(Confirm(c.right, c.twoPlayers));
    const pv::Match& match = controller_.GetMatch();
    EXPECT_EQ(match.GetPlayer(0).IsComputer(), c.leftIsComputer);
    EXPECT_EQ(match.GetPlayer(1).IsComputer(), c.rightIsComputer);
    EXPECT_EQ(match.DemoTimer(), 0);
    EXPECT_EQ(match.Phase(), pv::MatchPhase::Opening);
    EXPECT_EQ(controller_.Front().Range(0).step, 15);
    EXPECT_EQ(controller_.Front().Range(1).step, 15);
  }
}

TEST_F(GameControllerTest, NobodyChoosingStartsTheDemonstration) {
  ReachMatch([](int32_t) { return Frame{}; });
  EXPECT_EQ(controller_.GetMatch().GetPlayer(0).IsComputer(), 1);
  EXPECT_EQ(controller_.GetMatch().GetPlayer(1).IsComputer(), 1);
  EXPECT_EQ(controller_.GetMatch().DemoTimer(), 900);
  ASSERT_EQ(window_.notices.size(), 1u);
  EXPECT_EQ(window_.notices[0].active, 1u);
  EXPECT_EQ(window_.notices[0].stateWhenSent, ControllerState::InMatch);
}

TEST_F(GameControllerTest, PointsToWinAreReadAtTheNextMatchStart) {
  EXPECT_EQ(controller_.SetPointsToWin(-1), 0);
  EXPECT_EQ(controller_.PointsToWin(), 15);
  EXPECT_EQ(controller_.SetPointsToWin(5), 1);
  ReachMatch(Confirm(false, true));
  EXPECT_EQ(controller_.GetMatch().PointsToWin(), 5);
  // A running match keeps the value it started with.
  EXPECT_EQ(controller_.SetPointsToWin(10), 1);
  EXPECT_EQ(controller_.GetMatch().PointsToWin(), 5);
}

TEST_F(GameControllerTest, TheTickThatEndsAMatchReturnsToTheTitleAndTellsTheWindow) {
  // With 0 points to win the first point ends the match.
  ASSERT_EQ(controller_.SetPointsToWin(0), 1);
  ReachMatch(Confirm(false, true));
  int32_t ticks = 0;
  while (controller_.State() == ControllerState::InMatch && ticks < 2000) {
    Tick();
    ++ticks;
  }
  ASSERT_EQ(controller_.State(), ControllerState::InTitle);
  EXPECT_EQ(controller_.GetMatch().Phase(), pv::MatchPhase::Over);
  EXPECT_EQ(controller_.GetMatch().LeftScore() + controller_.GetMatch().RightScore(), 1);
  ASSERT_EQ(window_.notices.size(), 2u);
  EXPECT_EQ(window_.notices[1].active, 0u);
  // The notice comes after the restart, in the same tick.
  EXPECT_EQ(window_.notices[1].stateWhenSent, ControllerState::InTitle);
  EXPECT_EQ(controller_.GetTitle().Phase(), 0);
  EXPECT_EQ(controller_.Front().Range(0).step, 10);
}

TEST_F(GameControllerTest, RestartDuringAMatchGoesBackToTheTitleWithoutANotice) {
  ReachMatch(Confirm(true, false));
  for (int32_t k = 0; k < 20; ++k) {
    Tick();
  }
  ASSERT_EQ(controller_.Restart(), 1);
  EXPECT_EQ(controller_.State(), ControllerState::InTitle);
  EXPECT_EQ(controller_.GetTitle().Phase(), 0);
  EXPECT_EQ(controller_.Front().Range(0).level, 0);
  EXPECT_EQ(controller_.Front().Range(1).step, 10);
  EXPECT_EQ(window_.notices.size(), 1u);
}

}  // namespace
