// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/ReplayRecorder.h"

namespace pv {

ReplayRecorder::ReplayRecorder(uint32_t frameInterval, int32_t pointsToWin, ComputerLevel leftLevel,
                               ComputerLevel rightLevel) {
  replay_.header.frameInterval = frameInterval;
  replay_.header.pointsToWin = pointsToWin;
  replay_.header.leftLevel = leftLevel;
  replay_.header.rightLevel = rightLevel;
}

// Overflow is sticky: once a tick or a command has been dropped, nothing later is kept either, so
// the recording stays an unbroken run from start-up.
void ReplayRecorder::RecordTick(uint32_t left, uint32_t right) {
  if (overflowed_ || replay_.ticks.size() >= kReplayMaxTicks) {
    overflowed_ = true;
    return;
  }
  // EncodeReplay refuses a flag word with bits beyond the mask, so they are cut off here.
  replay_.ticks.push_back({left & kReplayFlagMask, right & kReplayFlagMask});
}

bool ReplayRecorder::RecordCommand(uint32_t command) {
  if (!IsReplayCommand(command)) {
    return false;
  }
  if (overflowed_ || replay_.commands.size() >= kReplayMaxCommands) {
    overflowed_ = true;
    return false;
  }
  // After three recorded ticks Ticks() is 3, so the command is played back just before the fourth.
  replay_.commands.push_back({Ticks(), command});
  return true;
}

bool ReplayRecorder::Finish(const std::string& path, std::string* error) const {
  if (overflowed_) {
    *error = "cannot write the replay " + path + ": the game ran longer than a replay holds";
    return false;
  }
  return WriteReplayFile(path, replay_, error);
}

}  // namespace pv
