// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReplayPlayback.h"

#include <utility>

namespace pv {

ReplayPlayback::ReplayPlayback(Replay replay) : replay_(std::move(replay)) {}

// Relies on commands being in tick order, since the scan stops at the first later one. Call it
// before NextTick(), which moves nextTick_ on: with commands at ticks 0, 0 and 5, the first call
// returns two and the third waits until five ticks have run.
std::vector<uint32_t> ReplayPlayback::TakeDueCommands() {
  std::vector<uint32_t> due;
  while (nextCommand_ < replay_.commands.size() &&
         replay_.commands[nextCommand_].tick <= nextTick_) {
    due.push_back(replay_.commands[nextCommand_++].command);
  }
  return due;
}

bool ReplayPlayback::NextTick(std::array<uint32_t, 2>* flags) {
  if (Ended()) {
    return false;
  }
  *flags = replay_.ticks[nextTick_++];
  return true;
}

bool ReplayPlayback::Faster() {
  if (speedStep_ >= kFastestStep) {
    return false;
  }
  ++speedStep_;
  return true;
}

bool ReplayPlayback::Slower() {
  if (speedStep_ <= kSlowestStep) {
    return false;
  }
  --speedStep_;
  return true;
}

uint32_t ReplayPlayback::Interval(uint32_t recordedInterval) const {
  // A recorded 40 ms becomes 10 at step 2 and 160 at step -2.
  const uint32_t interval =
      speedStep_ >= 0 ? recordedInterval >> speedStep_ : recordedInterval << -speedStep_;
  // The shift can reach zero, as 7 >> 3 does; 1 ms is the floor.
  return interval == 0 ? 1 : interval;
}

std::string ReplayPlayback::SpeedLabel() const {
  if (speedStep_ == 0) {
    return "";
  }
  if (speedStep_ > 0) {
    return " x" + std::to_string(1 << speedStep_);
  }
  return " x1/" + std::to_string(1 << -speedStep_);
}

}  // namespace pv
