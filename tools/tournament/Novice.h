// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The novice the levels are measured against: a player who walks under where the ball was
// 300 ms ago, jumps now and then at random and never power-hits. It sees only the ball's
// position, as anyone watching does.
#include <array>
#include <cstdint>
#include <random>

#include "core/PlayerInput.h"

namespace tools::tournament {

class Novice {
 public:
  static constexpr int32_t kDelayFrames = 8;  // 300 ms at 40 ms a frame, rounded up
  static constexpr int32_t kJumpPercent = 5;

  explicit Novice(uint32_t seed) : random_(seed) {}

  // This frame's record for a puffin at `playerX`, with the ball now at `ballX`.
  pv::PlayerInput Decide(int32_t playerX, int32_t ballX);

 private:
  std::array<int32_t, kDelayFrames> seen_{};  // the ball's x in the last frames, oldest next
  int32_t frames_ = 0;
  std::mt19937 random_;
};

}  // namespace tools::tournament
