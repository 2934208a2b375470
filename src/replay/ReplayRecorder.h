// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects a replay while the game runs: the raw flag words of each tick and the menu commands
// that change the game, written out once when the game ends.
#include <cstdint>
#include <string>

#include "replay/Replay.h"

namespace pv {

class ReplayRecorder {
 public:
  // `frameInterval`, `pointsToWin` and the two sides' computer levels are the game's at
  // start-up.
  ReplayRecorder(uint32_t frameInterval, int32_t pointsToWin,
                 ComputerLevel leftLevel = ComputerLevel::Normal,
                 ComputerLevel rightLevel = ComputerLevel::Normal);

  // The two raw flag words the devices read for this tick, before the game steps with them.
  void RecordTick(uint32_t left, uint32_t right);
  // A menu command that just ran, before the next tick; false (and nothing kept) for a command
  // that does not change the game.
  bool RecordCommand(uint32_t command);

  uint32_t Ticks() const { return static_cast<uint32_t>(replay_.ticks.size()); }
  // True once the game ran longer than a replay holds; later ticks and commands are dropped and
  // Finish reports it.
  bool Overflowed() const { return overflowed_; }
  const Replay& Recorded() const { return replay_; }

  // Writes the replay to "<path>.tmp-<pid>" and renames it to `path`. False with one line in
  // `error` when it cannot (no file is left under `path` then, nor the temporary one).
  bool Finish(const std::string& path, std::string* error) const;

 private:
  Replay replay_;
  bool overflowed_ = false;
};

}  // namespace pv
