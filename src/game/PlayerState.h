// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a puffin is doing; the numbers are part of the runner's trace.
#include <cstdint>

namespace pv {

enum class PlayerState : int32_t {
  Normal = 0,
  Jump = 1,
  PowerHit = 2,
  Dive = 3,
  Lying = 4,
  Win = 5,
  Lose = 6,
};

}  // namespace pv
