// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one puffin behind every picture of the character: a round body with squash and stretch,
// a head with a white face, the striped beak, an eye with its dark stripe, two wings and two
// orange feet, each placed by a few pose numbers so all the poses come from the same bird.
#include <vector>

#include "make_sprites/Shapes.h"

namespace sprites {

enum class Eye { kOpen, kWide, kHappy, kClosed, kSad };

// Positions are in the coordinates of a 64 x 64 frame; the bird faces right.
struct PuffinPose {
  Vec2 hip{30, 56};        // bottom middle of the body, where the legs start
  double lean = 0;         // degrees; positive tips the body forward, towards the beak
  double squash = 0;       // positive: wider and lower; negative: taller and thinner
  double headTilt = 0;     // degrees, relative to the body; positive nods forward
  double headRaise = 0;    // pixels the head sits above (positive) or sinks into the body
  double frontWing = 105;  // wing direction in degrees in the body's frame: 90 hangs down,
  double backWing = 105;   // 0 points forward, -90 straight up, 180 backwards
  double frontSpread = 0;  // 0 folded against the body, 1 opened wide
  double backSpread = 0;
  Vec2 frontFoot{35, 61};  // heel of each foot, where it meets the sand
  Vec2 backFoot{25, 61};
  double frontToe = 0;  // degrees the toes point below the forward direction
  double backToe = 0;
  Eye eye = Eye::kOpen;
  double beakOpen = 0;  // degrees the lower half of the beak drops
  bool showBackWing = true;
};

// The pieces of the bird in the pose, back to front, in frame coordinates.
std::vector<Part> BuildPuffin(const PuffinPose& pose);

// Just the head (with beak and eye) at the given centre, for the icon.
std::vector<Part> BuildPuffinHead(Vec2 centre, double tilt, Eye eye, double beakOpen);

}  // namespace sprites
