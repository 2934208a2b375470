// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ball as a player sees it in one frame of play.
#include <cstdint>

namespace pv {

struct BallSnapshot {
  int32_t x = 0;
  int32_t y = 0;
  int32_t vx = 0;
  int32_t vy = 0;
  int32_t landingX = 0;  // where the current flight was predicted to meet the sand
};

}  // namespace pv
