// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a replay being watched stands: the next tick's raw flag words, the menu commands due
// before it, and how much faster or slower than recorded it plays.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/Replay.h"

namespace pv {

class ReplayPlayback {
 public:
  // Speed steps: each one doubles or halves, from a quarter to eight times.
  static constexpr int32_t kSlowestStep = -2;
  static constexpr int32_t kFastestStep = 3;

  explicit ReplayPlayback(Replay replay);

  const ReplayHeader& Header() const { return replay_.header; }
  // The commands to run before the next tick, in their order; each is handed out once.
  std::vector<uint32_t> TakeDueCommands();
  // The raw flag words of the next tick; false once every tick has run.
  bool NextTick(std::array<uint32_t, 2>* flags);
  bool Ended() const { return nextTick_ >= replay_.ticks.size(); }
  uint32_t TicksRun() const { return static_cast<uint32_t>(nextTick_); }
  uint32_t TickCount() const { return static_cast<uint32_t>(replay_.ticks.size()); }

  // False (and no change) at the fastest or slowest step.
  bool Faster();
  bool Slower();
  int32_t SpeedStep() const { return speedStep_; }
  // The recorded interval of this moment at the chosen speed, never under 1 ms.
  uint32_t Interval(uint32_t recordedInterval) const;
  // "", " x2", " x1/4" and so on, for the caption.
  std::string SpeedLabel() const;

 private:
  Replay replay_;
  size_t nextTick_ = 0;
  size_t nextCommand_ = 0;
  int32_t speedStep_ = 0;
};

}  // namespace pv
