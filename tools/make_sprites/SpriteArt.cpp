// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_sprites/SpriteArt.h"

#include "make_sprites/BallArt.h"
#include "make_sprites/Puffin.h"
#include "resources/ResourceIds.h"

namespace sprites {
namespace {

constexpr uint8_t kInk = 1;
constexpr int kFrame = 64;
constexpr uint8_t kShadowCore = 123;  // the sand's own pale yellow, two and three steps down
constexpr uint8_t kShadowRim = 124;
constexpr int kTileLight = 128 + 118;
constexpr int kTileDark = 128 + 117;

void DrawPose(tools::IndexedImage* sheet, int column, int row, const PuffinPose& pose) {
  RenderParts(BuildPuffin(pose), sheet, column * kFrame, row * kFrame, kFrame, kFrame,
              {static_cast<double>(column * kFrame), static_cast<double>(row * kFrame)}, 1.0, 0,
              kInk);
}

// Standing and running: a springy bob with the wings swinging; the game plays the columns
// back and forth, so 0 and 4 are the two ends of the swing.
PuffinPose Normal(int c) {
  PuffinPose p;
  const double t = c / 4.0;
  p.squash = -0.06 + 0.12 * t;
  p.hip.x = 30 + t;
  p.lean = -3 + 8 * t;
  p.headTilt = 2 - 6 * t;
  p.frontWing = 125 - 50 * t;
  p.backWing = 115 - 35 * t;
  p.frontSpread = 0.15 * t;
  return p;
}

// In the air: stretched tall, feet tucked, wings beating. The game loops columns 0, 1, 2.
PuffinPose Jump(int c) {
  static constexpr double kFront[5] = {-120, 175, 120, 175, -120};
  static constexpr double kBack[5] = {-100, 190, 112, 190, -100};
  static constexpr double kSpread[5] = {1.0, 1.0, 0.7, 1.0, 1.0};
  PuffinPose p;
  p.hip = {30, 52};
  p.squash = -0.1;
  p.lean = -6;
  p.headTilt = -6;
  p.frontWing = kFront[c];
  p.backWing = kBack[c];
  p.frontSpread = kSpread[c];
  p.backSpread = kSpread[c];
  p.frontFoot = {31, 54};
  p.backFoot = {25, 53};
  p.frontToe = 55;
  p.backToe = 65;
  p.eye = Eye::kWide;
  return p;
}

// The smash: column 0 is the wind-up the game holds, 1 to 4 the swing and follow-through.
PuffinPose PowerHit(int c) {
  static constexpr double kLean[5] = {-16, -6, 10, 18, 8};
  static constexpr double kWing[5] = {-150, -110, -55, 25, 80};
  static constexpr double kBeak[5] = {6, 10, 16, 12, 4};
  PuffinPose p = Jump(1);
  p.lean = kLean[c];
  p.hip.x -= kLean[c] > 5 ? 3 : 0;  // keep the beak inside the frame as it swings
  p.headTilt = -kLean[c] * 0.6;
  p.frontWing = kWing[c];
  p.frontSpread = 1.0;
  p.backWing = c == 0 ? -120 : 170;
  p.squash = c == 0 ? -0.04 : -0.1;
  p.beakOpen = kBeak[c];
  return p;
}

// The belly slide, flat out towards the ball with the wings swept back.
PuffinPose Dive(int c) {
  PuffinPose p;
  p.hip = {13, 43};
  p.lean = 72;
  p.squash = -0.1;
  p.headTilt = -64;
  p.headRaise = -6;
  p.beakOpen = 7;
  p.frontWing = c == 0 ? 108 : 135;
  p.backWing = c == 0 ? 125 : 150;
  p.frontSpread = 1.0;
  p.backSpread = 1.0;
  p.frontFoot = {11, 42};
  p.backFoot = {10, 48};
  p.frontToe = c == 0 ? 175 : 160;
  p.backToe = c == 0 ? 190 : 200;
  p.eye = Eye::kWide;
  return p;
}

// Flat on the sand after a dive; column 1 pushes up again.
PuffinPose Lying(int c) {
  PuffinPose p;
  p.hip = {15, 48 - 1.0 * c};
  p.lean = 84 - 8 * c;
  p.squash = -0.05;
  p.headTilt = -70 + 8 * c;
  p.headRaise = -6;
  p.frontWing = c == 0 ? 92 : 40;
  p.backWing = 160;
  p.showBackWing = false;
  p.frontSpread = 0.6;
  p.frontFoot = {12, 52};
  p.backFoot = {10, 56};
  p.frontToe = 200;
  p.backToe = 190;
  p.eye = c == 0 ? Eye::kClosed : Eye::kOpen;
  return p;
}

// The winner's cheer, building up from standing to a hop with both wings high.
PuffinPose WinPose(int c) {
  static constexpr double kSquash[5] = {0.0, 0.04, 0.1, -0.1, -0.14};
  static constexpr double kFront[5] = {105, 165, -165, -135, -120};
  static constexpr double kBack[5] = {100, 20, -35, -55, -62};
  static constexpr double kHop[5] = {0, 0, 0, 2, 4};
  PuffinPose p;
  p.squash = kSquash[c];
  p.lean = -3.0 * c;
  p.headTilt = -4.0 * c;
  p.frontWing = kFront[c];
  p.backWing = kBack[c];
  p.frontSpread = c * 0.25;
  p.backSpread = c * 0.25;
  p.hip.y -= kHop[c];
  p.frontFoot.y -= kHop[c];
  p.backFoot.y -= kHop[c];
  if (c >= 3) {
    p.frontToe = 20;
    p.backToe = 25;
  }
  p.eye = c == 0 ? Eye::kOpen : Eye::kHappy;
  p.beakOpen = c * 4.5;
  return p;
}

// The loser's slump: the head drops, the wings hang, and it sits down.
PuffinPose Lose(int c) {
  static constexpr double kSquash[5] = {0.0, 0.02, 0.06, 0.1, 0.16};
  static constexpr double kTilt[5] = {0, 16, 24, 30, 30};
  static constexpr Eye kEyes[5] = {Eye::kOpen, Eye::kSad, Eye::kSad, Eye::kClosed, Eye::kSad};
  PuffinPose p;
  p.squash = kSquash[c];
  p.lean = 4.0 * c;
  p.headTilt = kTilt[c];
  p.headRaise = -1.5 * c;
  p.frontWing = 100 - 6.0 * c;
  p.backWing = 95;
  p.eye = kEyes[c];
  if (c == 4) {
    // Sat down on the sand, feet stuck out in front.
    p.hip = {29, 59};
    p.frontFoot = {40, 61};
    p.backFoot = {35, 61};
    p.frontToe = -20;
    p.backToe = -15;
  }
  return p;
}

}  // namespace

PuffinPose SheetPose(int row, int column) {
  switch (row) {
    case 0:
      return Normal(column);
    case 1:
      return Jump(column);
    case 2:
      return PowerHit(column);
    case 3:
      return column < 2 ? Dive(column) : Lying(column - 2);
    case 4:
      return WinPose(column);
    default:
      return Lose(column);
  }
}

tools::IndexedImage MakeCharacterSheet() {
  tools::IndexedImage sheet(320, 464, 0);
  for (int row = 0; row < 6; ++row) {
    for (int c = 0; c < (row == 3 ? 4 : 5); ++c) {
      DrawPose(&sheet, c, row, SheetPose(row, c));
    }
  }
  return sheet;
}

tools::IndexedImage MakeShadow() {
  // Darker sand, deepest under the middle; no outline, so it lies flat on the beach.
  tools::IndexedImage shadow(32, 8, 0);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 32; ++i) {
      const double u = (i + 0.5 - 16.0) / 15.2;
      const double v = (j + 0.5 - 4.0) / 3.2;
      const double d = u * u + v * v;
      if (d <= 1.0) {
        shadow.Set(i, j, d < 0.45 ? kShadowCore : kShadowRim);
      }
    }
  }
  return shadow;
}

tools::IndexedImage MakeTitleTile() {
  // Soft sea-green diagonal bands with a cheering puffin; the bands run at 45 degrees with a
  // period that divides the side, so the tile repeats without a seam.
  constexpr int kSide = 104;
  tools::IndexedImage tile(kSide, kSide, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int band = ((x + y) % 26) < 13 ? kTileLight : kTileDark;
      tile.Set(x, y, static_cast<uint8_t>(band));
    }
  }
  // A ball tucked into the corner, split over the four corners so it joins across tiles.
  tools::IndexedImage ball = MakeBallSheet().Crop(0, 0, 40, 40);
  tools::IndexedImage corner(kSide, kSide, 0);
  for (int dy : {-20, kSide - 20}) {
    for (int dx : {-20, kSide - 20}) {
      corner.Paste(ball, dx, dy, 0);
    }
  }
  tools::IndexedImage bird(kSide, kSide, 0);
  // Waving hello with the beak open in a grin.
  PuffinPose wave;
  wave.frontWing = -150;
  wave.frontSpread = 1.0;
  wave.backWing = -40;
  wave.backSpread = 0.6;
  wave.beakOpen = 10;
  wave.lean = -4;
  wave.squash = -0.04;
  RenderParts(BuildPuffin(wave), &bird, 0, 0, kSide, kSide, {8.0, 4.0}, 1.38, 0, kInk);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint8_t v = bird.At(x, y) != 0 ? bird.At(x, y) : corner.At(x, y);
      if (v != 0) {
        tile.Set(x, y, static_cast<uint8_t>(v + 128));  // the title pictures use the upper half
      }
    }
  }
  return tile;
}

tools::IndexedImage MakeIcon() {
  return MakeIconAt(64);
}

tools::IndexedImage MakeIconAt(int side) {
  tools::IndexedImage icon(side, side, 0);
  const double k = side / 64.0;
  RenderParts(BuildPuffinHead({0, 0}, -4, Eye::kOpen, 0), &icon, 0, 0, side, side,
              {22.0 * k, 33.0 * k}, 1.85 * k, 0, kInk);
  return icon;
}

std::vector<SpriteResource> SpriteResources() {
  std::vector<SpriteResource> out;
  out.push_back({"BITMAP", pv::IDB_PUFFIN_SHEET, "bitmap/103.bmp", MakeCharacterSheet(), {}});
  out.push_back({"BITMAP", pv::IDB_BALL, "bitmap/104.bmp", MakeBallSheet(), {}});
  out.push_back({"BITMAP", pv::IDB_SHADOW, "bitmap/114.bmp", MakeShadow(), {}});
  tools::BmpOptions tile;
  tile.zeroImageSize = true;  // the loader must work the size out itself
  out.push_back({"BITMAP", pv::IDB_TITLE_TILE, "bitmap/120.bmp", MakeTitleTile(), tile});
  out.push_back({"ICON", pv::IDI_GAME_ICON, "icon/102.bmp", MakeIcon(), {}});
  return out;
}

}  // namespace sprites
