// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer at every level but Normal (which is ComputerPlayer, the player the game has
// always had). Like it, a level presses for its puffin only what a human would and reads only
// what a player sees: where the ball is and how it moves, and where the other puffin stands.
// Weaker levels take in a new flight later, misjudge where it comes down, and jump and smash
// less often; Hard reads each flight exactly, waits for the return in the middle and smashes
// where the other puffin is not. What a level draws comes from a generator of its own in the
// puffin's memory, never from the game's.
#include <cstdint>

#include "core/BallSnapshot.h"
#include "core/ComputerLevel.h"
#include "core/PlayerInput.h"
#include "core/Point.h"

namespace pv {

class Player;

// What the computer remembers of the rally from one frame to the next, part of the puffin's
// tick state so snapshots, replays and rollbacks hold it.
struct ComputerMemory {
  ComputerLevel level = ComputerLevel::Normal;
  uint32_t random = 0;       // the level's own generator
  int32_t seenLanding = 0;   // where the flight it saw last frame was coming down
  int32_t knownLanding = 0;  // where it believes the ball comes down
  int32_t misjudged = 0;     // how far off its belief is, for this flight
  int32_t wait = 0;          // frames until it takes in the flight it saw change
  int32_t jumps = 0;         // 1: it jumps for this flight
  int32_t smashes = 0;       // 1: it smashes this flight
  int32_t dives = 0;         // 1: it dives for this flight
};

class LevelPlayer {
 public:
  LevelPlayer() = delete;

  // A fresh memory for a match at `level`, its generator started at `seed`.
  static ComputerMemory Start(ComputerLevel level, int32_t side, uint32_t seed);
  // Overwrites the whole input record for a level other than Normal.
  static void Decide(const Player& player, ComputerMemory* memory, const Point& other,
                     const BallSnapshot& ball, PlayerInput* input);
  // The level's own generator: 0 to n - 1, moving its state on.
  static int32_t Draw(ComputerMemory* memory, int32_t n);
};

}  // namespace pv
