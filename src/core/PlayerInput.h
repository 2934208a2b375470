// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One side's input for one game step; element 0 of a pair is the left side, element 1 the right.
#include <cstdint>

namespace pv {

struct PlayerInput {
  int32_t horizontal = 0;    // -1 left, 0, +1 right
  int32_t vertical = 0;      // -1 up (jump), 0, +1 down
  int32_t powerHit = 0;      // 1 only on the step the button went down
  int32_t secondButton = 0;  // read by no game logic
};

}  // namespace pv
