// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu's game commands: restart, speed, points to win, the computer's level, and a replay's
// repaint. The
// window runs them as the player chooses them and as a replay gives them; the headless runner
// runs a script's and a replay's through the same object, so the traces hold this code down.
// The check marks and the greyed points and level items they leave go to the window's menu.
#include <cstdint>

#include "core/ComputerLevel.h"
#include "core/MenuCommands.h"
#include "game/GameController.h"
#include "platform/wintypes.h"

namespace pv {

class ReplayRecorder;

class GameCommands {
 public:
  // `window`'s menu shows the checks; a window without one shows nothing.
  GameCommands(GameController* controller, platform::HWND window);

  // A command the player chose from the menu: false, and nothing done, while its item is grey;
  // else it runs and goes to the recording.
  bool Choose(uint32_t id);
  // A command as it comes, greyed or not: a replay's, or the settings' at start-up.
  void Run(uint32_t id);
  // The game is being recorded there from now on; null for none.
  void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }

  // A match runs (the controller's notice): its points to win and the computer's level, read
  // when it started, are no longer to be changed.
  void LockPoints(bool lock);
  // A replay or an online game: the points and level items stay grey whatever happens.
  void KeepPointsLocked();
  bool PointsLocked() const { return pointsLocked_ || keepLocked_; }

  // The game starts at this interval and points to win (a replay's as recorded), each checked
  // where an item gives it, none checked where none does.
  void Use(uint32_t interval, int32_t pointsToWin);
  // Each side's computer level (a replay's as recorded): the item checked where both are the
  // same, none where they differ.
  void UseLevels(ComputerLevel left, ComputerLevel right);

  // The interval the speed commands set.
  uint32_t FrameInterval() const { return frameInterval_; }

  // The points command of 5, 10 or 15 points; 0 for any other number.
  static uint32_t PointsCommandOf(int32_t points);
  static uint32_t LevelCommandOf(ComputerLevel level) {
    return ID_COMPUTER_BEGINNER + static_cast<uint32_t>(level);
  }

 private:
  // The check mark of a speed or a points item (0: none), the one before taken away.
  void Check(uint32_t* checked, uint32_t id);

  GameController* controller_;
  platform::HWND window_;
  ReplayRecorder* recorder_ = nullptr;
  uint32_t frameInterval_;
  uint32_t checkedSpeed_ = 0;
  uint32_t checkedPoints_ = 0;
  uint32_t checkedLevel_ = 0;
  bool pointsLocked_ = false;
  bool keepLocked_ = false;
};

}  // namespace pv
