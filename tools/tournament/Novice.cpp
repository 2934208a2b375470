// SPDX-License-Identifier: GPL-3.0-or-later
#include "tournament/Novice.h"

#include <cstdlib>

namespace tools::tournament {

pv::PlayerInput Novice::Decide(int32_t playerX, int32_t ballX) {
  const size_t slot = static_cast<size_t>(frames_ % kDelayFrames);
  // Until it has watched for the delay it stands still.
  const bool seenLongEnough = frames_ >= kDelayFrames;
  const int32_t target = seen_[slot];
  seen_[slot] = ballX;
  ++frames_;
  pv::PlayerInput input;
  // Half a step either way is under the ball.
  if (seenLongEnough && std::abs(playerX - target) > 3) {
    input.horizontal = playerX < target ? 1 : -1;
  }
  if (std::uniform_int_distribution<int32_t>(0, 99)(random_) < kJumpPercent) {
    input.vertical = -1;
  }
  return input;
}

}  // namespace tools::tournament
