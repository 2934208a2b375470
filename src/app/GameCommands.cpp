// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GameCommands.h"

#include "core/FrameSpeeds.h"
#include "core/MenuCommands.h"
#include "platform/platform.h"
#include "replay/Replay.h"
#include "replay/ReplayRecorder.h"

namespace pv {

// The interval starts at medium, but no item is checked until Run or Use checks one.
GameCommands::GameCommands(GameController* controller, platform::HWND window)
    : controller_(controller), window_(window), frameInterval_(kMediumInterval) {}

namespace {

// The commands read when a match starts, greyed while one runs.
constexpr uint32_t kMatchStartItems[] = {ID_POINTS_5,          ID_POINTS_10,     ID_POINTS_15,
                                         ID_COMPUTER_BEGINNER, ID_COMPUTER_EASY, ID_COMPUTER_NORMAL,
                                         ID_COMPUTER_HARD};

bool IsMatchStartItem(uint32_t id) {
  for (const uint32_t item : kMatchStartItems) {
    if (item == id) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool GameCommands::Choose(uint32_t id) {
  if (IsMatchStartItem(id) && PointsLocked()) {
    return false;
  }
  Run(id);
  // Reached only once the command has run; one refused because its item is grey has already
  // returned, so it never enters the recording.
  if (recorder_ != nullptr) {
    recorder_->RecordCommand(id);
  }
  return true;
}

void GameCommands::Run(uint32_t id) {
  switch (id) {
    case ID_GAME_RESTART:
      controller_->Restart();
      // Clears the match's own lock only: after KeepPointsLocked the items stay grey.
      LockPoints(false);
      break;
    case ID_SPEED_SLOW:
    case ID_SPEED_MEDIUM:
    case ID_SPEED_FAST:
      frameInterval_ = IntervalOfSpeedCommand(id);
      Check(&checkedSpeed_, id);
      break;
    case ID_POINTS_5:
    case ID_POINTS_10:
    case ID_POINTS_15:
      Check(&checkedPoints_, id);
      controller_->SetPointsToWin(id == ID_POINTS_5 ? 5 : id == ID_POINTS_10 ? 10 : 15);
      break;
    case ID_COMPUTER_BEGINNER:
    case ID_COMPUTER_EASY:
    case ID_COMPUTER_NORMAL:
    case ID_COMPUTER_HARD:
      Check(&checkedLevel_, id);
      // The reverse of LevelCommandOf: the distance from the beginner's id is the level, so the
      // four ids must stay consecutive and in the order of ComputerLevel.
      controller_->SetComputerLevel(static_cast<ComputerLevel>(id - ID_COMPUTER_BEGINNER));
      break;
    case kReplayRepaint:
      // The window showed its picture between two ticks: one fade step.
      controller_->AdvanceFades();
      break;
    default:
      break;
  }
}

void GameCommands::LockPoints(bool lock) {
  pointsLocked_ = lock;
  const platform::HMENU menu = platform::GetMenu(window_);
  for (const uint32_t id : kMatchStartItems) {
    // Asks PointsLocked() rather than `lock`, so that an unlock cannot enable the items of a
    // replay or an online game.
    platform::EnableMenuItem(menu, id, PointsLocked() ? platform::MF_GRAYED : platform::MF_ENABLED);
  }
}

void GameCommands::KeepPointsLocked() {
  keepLocked_ = true;
  // Passes the match's lock back unchanged, just to grey the items at once now that keepLocked_ is
  // set.
  LockPoints(pointsLocked_);
}

void GameCommands::Use(uint32_t interval, int32_t pointsToWin) {
  frameInterval_ = interval;
  Check(&checkedSpeed_, SpeedCommandOf(interval));
  // With 7 points PointsCommandOf gives 0, so no item is checked, yet the controller below still
  // gets the 7.
  Check(&checkedPoints_, PointsCommandOf(pointsToWin));
  controller_->SetPointsToWin(pointsToWin);
}

void GameCommands::UseLevels(ComputerLevel left, ComputerLevel right) {
  // The 0 for differing levels also takes away the mark left from before.
  Check(&checkedLevel_, left == right ? LevelCommandOf(left) : 0);
  controller_->SetComputerLevel(0, left);
  controller_->SetComputerLevel(1, right);
}

uint32_t GameCommands::PointsCommandOf(int32_t points) {
  return points == 5 ? ID_POINTS_5 : points == 10 ? ID_POINTS_10 : points == 15 ? ID_POINTS_15 : 0;
}

void GameCommands::Check(uint32_t* checked, uint32_t id) {
  const platform::HMENU menu = platform::GetMenu(window_);
  // The old mark goes before the new one is set: when the same item is chosen twice, the other
  // order would leave it unchecked.
  if (*checked != 0) {
    platform::CheckMenuItem(menu, *checked, platform::MF_UNCHECKED);
  }
  if (id != 0) {
    platform::CheckMenuItem(menu, id, platform::MF_CHECKED);
  }
  *checked = id;
}

}  // namespace pv
