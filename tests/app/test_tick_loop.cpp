// SPDX-License-Identifier: GPL-3.0-or-later
// The wait of the slow frames after a point is the loop's, not the step's: the whole program on
// the headless desktop handles its messages during it (a speed chosen, a repaint, a pause) and
// each takes effect before the next tick, while the ticks keep their 200 ms.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ProgramFixture.h"
#include "app/GameWindow.h"
#include "app/Program.h"
#include "app/TickLoop.h"
#include "core/FrameSpeeds.h"
#include "game/GameController.h"
#include "game/MatchPhase.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// A desk that also tells each wait of the program, before the script's steps run in it, and
// notes what the game stood at with every present of the main window.
class WatchingDesk : public app_testing::ScriptedDesk {
 public:
  struct Shown {
    uint32_t time;
    uint32_t ticks;
    bool inPointPause;
    int32_t phaseTimer;
    uint32_t interval;
  };

  void WaitForEvent(uint32_t timeoutMs) override {
    if (onWait) {
      onWait();
    }
    ScriptedDesk::WaitForEvent(timeoutMs);
  }
  void PresentNativeWindow(NativeWindowId window, const WindowImage& image) override {
    ScriptedDesk::PresentNativeWindow(window, image);
    const pv::GameWindow* game = pv::RunningGameWindow();
    if (game == nullptr || window != Windows().front()) {
      return;
    }
    const pv::GameController& controller = game->Controller();
    const bool pause = controller.State() == pv::ControllerState::InMatch &&
                       controller.GetMatch().Phase() == pv::MatchPhase::PointPause;
    shown.push_back({Milliseconds(), game->TicksRun(), pause, controller.GetMatch().PhaseTimer(),
                     game->FrameInterval()});
  }

  std::function<void()> onWait;
  std::vector<Shown> shown;
};

class TickLoopTest : public app_testing::ProgramFixture<WatchingDesk> {
 protected:
  void SetUp() override { InstallDesk(); }
  void ChoosePause() { Keys({'G', VK_RETURN}); }

  // The first present of each tick, from `ticks` ticks on.
  std::vector<WatchingDesk::Shown> TicksFrom(uint32_t ticks) const {
    std::vector<WatchingDesk::Shown> firsts;
    for (const WatchingDesk::Shown& s : desk_->shown) {
      if (s.ticks >= ticks && (firsts.empty() || s.ticks != firsts.back().ticks)) {
        firsts.push_back(s);
      }
    }
    return firsts;
  }
  size_t PresentsOfTick(uint32_t ticks) const {
    size_t n = 0;
    for (const WatchingDesk::Shown& s : desk_->shown) {
      n += s.ticks == ticks ? 1 : 0;
    }
    return n;
  }
};

TEST_F(TickLoopTest, ASpeedARepaintAndAPauseChosenDuringTheWaitAfterAPointTakeEffectAtOnce) {
  // Three presses of Z start a one-player match on the left; its player never moves, so the
  // right side scores. Each act comes in the wait after a slow frame, which the loop keeps.
  struct Act {
    int32_t afterSlowFrame;  // the phase timer the slow frame leaves
    uint32_t ticks = 0;      // the ticks run when it came
    uint32_t at = 0;
  };
  Act fast{1}, repaint{2}, pause{3};
  desk_->onWait = [&] {
    const pv::GameWindow* game = pv::RunningGameWindow();
    if (game == nullptr || game->Controller().State() != pv::ControllerState::InMatch ||
        game->Controller().GetMatch().Phase() != pv::MatchPhase::PointPause || game->IsPaused()) {
      return;
    }
    const int32_t timer = game->Controller().GetMatch().PhaseTimer();
    for (Act* act : {&fast, &repaint, &pause}) {
      if (act->ticks == 0 && timer == act->afterSlowFrame) {
        act->ticks = game->TicksRun();
        act->at = desk_->Milliseconds();
        if (act == &fast) {
          ChooseFast();
        } else if (act == &repaint) {
          desk_->Expose(Main());
        } else {
          ChoosePause();
        }
      }
    }
  };
  std::vector<app_testing::ScriptedDesk::Step> steps;
  for (const uint32_t at : {200u, 400u, 600u}) {
    steps.push_back({at, [this] { desk_->PressKey('Z'); }});
    steps.push_back({at + 80, [this] { desk_->ReleaseKey('Z'); }});
  }
  uint32_t ticksWhilePaused = 0;
  steps.push_back({20000, [&] {
                     ticksWhilePaused = Game().TicksRun() - pause.ticks;
                     EXPECT_TRUE(Game().IsPaused());
                     ChoosePause();
                   }});
  steps.push_back({22000, [&] { ChooseExit(); }});
  desk_->Script(steps);
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());

  // Each act came while its slow frame's wait still ran.
  for (const Act* act : {&fast, &repaint, &pause}) {
    SCOPED_TRACE(act->afterSlowFrame);
    ASSERT_NE(act->ticks, 0u) << "no wait after that slow frame";
    const std::vector<WatchingDesk::Shown> ticks = TicksFrom(act->ticks);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_LT(act->at - ticks[0].time, 200u);
  }
  // The speed counts from the very next tick, the repaint showed the picture once more before
  // it, and the pause let no tick run until it was taken away.
  const std::vector<WatchingDesk::Shown> ticks = TicksFrom(fast.ticks);
  EXPECT_EQ(ticks[1].interval, pv::kFastInterval);
  EXPECT_EQ(PresentsOfTick(repaint.ticks), 2u) << "the tick's picture and the repaint";
  EXPECT_EQ(ticksWhilePaused, 0u);

  // The six slow frames keep their 200 ms whatever the speed, the pause aside; then the fast
  // speed. ticks[0] is the first slow frame's.
  constexpr int32_t kSlowFrames = 6;
  ASSERT_GE(ticks.size(), 9u);
  for (size_t i = 0; i + 1 < 9; ++i) {
    SCOPED_TRACE(i);
    const int32_t timer = ticks[i].phaseTimer;
    if (timer == pause.afterSlowFrame) {
      EXPECT_EQ(ticks[i + 1].time, 20000u) << "the tick after the pause runs when it ends";
    } else if (timer <= kSlowFrames) {
      EXPECT_TRUE(ticks[i].inPointPause);
      EXPECT_EQ(ticks[i + 1].time - ticks[i].time, 200u) << "timer " << timer;
    } else {
      EXPECT_EQ(ticks[i + 1].time - ticks[i].time, pv::kFastInterval) << "timer " << timer;
    }
  }
}

// The pace alone, across the clock's wrap: the next tick is due the longer of the interval and
// the wait after the last tick began, and what is left of the wait shrinks with the clock.
TEST(TickLoopPace, TheLongerOfIntervalAndWaitCountsFromTheLastTicksStart) {
  headless::Install();
  pv::GameController controller;
  const uint32_t start = 0xFFFFFFFFu - 100;
  pv::TickLoop loop(&controller, start);
  EXPECT_FALSE(loop.Due(start + 39, 40));
  EXPECT_TRUE(loop.Due(start + 40, 40));
  loop.Began(start + 40, 200);  // a slow frame after a point
  EXPECT_EQ(loop.DueAt(pv::kFastInterval), start + 240);
  EXPECT_FALSE(loop.Due(start + 239, pv::kFastInterval));
  EXPECT_TRUE(loop.Due(start + 240, pv::kFastInterval));
  EXPECT_EQ(loop.WaitLeft(start + 40), 200u);
  EXPECT_EQ(loop.WaitLeft(start + 140), 100u);
  EXPECT_EQ(loop.WaitLeft(start + 300), 0u);
  loop.Began(start + 240, 0);
  EXPECT_EQ(loop.DueAt(pv::kSlowInterval), start + 290);
}

}  // namespace
