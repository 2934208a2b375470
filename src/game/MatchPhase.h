// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a match stands; the numbers are part of the runner's trace.
#include <cstdint>

namespace pv {

enum class MatchPhase : int32_t {
  Opening = 0,
  Ready = 1,
  Rally = 2,
  PointPause = 3,
  GameSet = 4,
  Over = 10,
};

}  // namespace pv
