// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The computer's side of a match: every frame it presses, for its puffin, the directions and the
// power button a human would, so the puffin obeys it exactly as it obeys a player.
#include <cstdint>

#include "core/BallSnapshot.h"
#include "core/PlayerInput.h"
#include "core/Point.h"

namespace pv {

class Player;

class ComputerPlayer {
 public:
  ComputerPlayer() = delete;

  // Overwrites the whole input record; may change the player's chase flag.
  static void Decide(Player& player, const Point& other, const BallSnapshot& ball,
                     PlayerInput* input);
  // 1, with `horizontal` and `vertical` written, when some smash direction lands the ball
  // outside the own half and away from the other player; 0, writing nothing, otherwise.
  static int32_t Aim(const Player& player, const Point& other, const BallSnapshot& ball,
                     PlayerInput* input);
  // Where a smash with these directions would meet the sand.
  static int32_t SimulateLanding(const Player& player, int32_t horizontal, int32_t vertical,
                                 const BallSnapshot& ball);
};

}  // namespace pv
