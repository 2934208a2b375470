// SPDX-License-Identifier: GPL-3.0-or-later
// The ball: its flight, landing, spin, answers to a touch, landing guess and pictures.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "PlayFixtures.h"
#include "core/Random.h"
#include "game/Ball.h"
#include "gfx/Surface.h"
#include "platform/resources/resource_table.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

// An 8-bit BITMAP resource whose picture pixel (x, y) is 1 + x / 40 + 5 * (y / 40): every 40 x
// 40 cell of the ball picture has a value of its own and none is transparent.
std::vector<uint8_t> CellBitmap(int32_t width, int32_t height) {
  // Rows are padded to a multiple of 4 bytes, exactly as in BlankBitmap, which sized the buffer; a
  // width of 197 would take 200 bytes a row. If the two formulas drift apart, the pixels land in
  // the wrong places.
  const int32_t stride = (width + 3) / 4 * 4;
  std::vector<uint8_t> b = test::BlankBitmap(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The pixels start at 1064, after the 40-byte header and 256 colours of 4 bytes, and the
      // rows are stored bottom-up. Picture pixel (80, 40) gets 1 + 2 + 5 = 8.
      b[1064 + static_cast<size_t>((height - 1 - y) * stride + x)] =
          static_cast<uint8_t>(1 + x / 40 + 5 * (y / 40));
    }
  }
  return b;
}

// Values of the cells in CellBitmap.
constexpr uint8_t kRotationCell0 = 1;
// These follow from the CellBitmap formula. Spin frames 0 to 4 fill the top row with values 1 to
// 5, so a pixel's value tells which cell was drawn there.
constexpr uint8_t kBurstCell = 6;       // (0, 40)
constexpr uint8_t kNewerTrailCell = 7;  // (40, 40)
constexpr uint8_t kOlderTrailCell = 8;  // (80, 40)

// Counts y from the top and checks no bounds, so callers must stay inside the 432 x 304 surface.
uint8_t PixelAt(const Surface& s, int32_t x, int32_t y) {
  return test::PixelAt(s.View(), x, y);
}

// PlayTest::SetUp loads the palette from the program's own resources, so it has to run before a
// test swaps the resource table.
class BallPictures : public test::PlayTest {
 protected:
  // The table entry points into a vector owned by the test body, which is gone by now. An empty
  // table brings back the program's own resources for the next test.
  void TearDown() override { platform::SetResourceTableForTesting({}); }

  // Loads the ball picture from `bytes` instead of the program's own.
  int32_t InitWith(Ball& ball, const std::vector<uint8_t>& bytes) {
    // The entry keeps only a pointer to the bytes. A temporary passed by the caller lives until
    // InitWith returns, which covers the Init call below.
    table_[0] = {"BITMAP", IDB_BALL, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size())};
    platform::SetResourceTableForTesting(table_);
    return ball.Init(&front_, &background_);
  }

  std::array<platform::EmbeddedResource, 1> table_{};
};

// Each step moves by the current speed, then gravity adds 1 to it. From speed 1 the heights run 1,
// 3, 6 and so on up to 21 * 22 / 2 = 231.
TEST(BallStep, ServeFallsStraightDownAndLandsAt252) {
  Ball ball;
  ball.Reset(56, 0, 0, 1);
  EXPECT_EQ(ball.LandingX(), 56);
  for (int32_t n = 1; n <= 21; ++n) {
    ASSERT_EQ(ball.Step(), 0) << "frame " << n;
    EXPECT_EQ(ball.Y(), n * (n + 1) / 2);
  }
  EXPECT_EQ(ball.Y(), 231);
  EXPECT_EQ(ball.Vy(), 22);
  // 231 + 22 = 253 is past 252, so this step returns 1 and sets y to 252 instead of moving the
  // full distance.
  EXPECT_EQ(ball.Step(), 1);
  EXPECT_EQ(ball.X(), 56);
  EXPECT_EQ(ball.Y(), 252);
  EXPECT_EQ(ball.Vy(), -22) << "bounces up with the speed it came down, no gravity that frame";
  EXPECT_EQ(ball.BurstSize(), Ball::kBurstStart);
  EXPECT_EQ(ball.BurstX(), 56);
  // The burst is centred 20 below the ball's centre, at the lower edge of its 40 x 40 picture.
  EXPECT_EQ(ball.BurstY(), 272);
}

TEST(BallStep, BouncesOffWallsCeilingAndNetThenMoves) {
  struct Case {
    const char* what;
    int32_t x, y, vx, vy;
    int32_t wantX, wantY, wantVx, wantVy;
  };
  // The wanted values show the order within a step: a bounce corrects the speed, the ball moves
  // with the corrected speed, then gravity adds 1. Left wall: 25 - 10 = 15 is below 20, so vx
  // becomes 10 and x 35. Ceiling: 5 - 10 is negative, so vy becomes 1, y 6, and vy ends as 2.
  // Beside the net, vx is pointed away from the centre line at 216; on its top, vy is turned
  // upward.
  const Case cases[] = {
      {"left wall", 25, 100, -10, 0, 35, 100, 10, 1},
      {"the left edge stops at 20", 30, 100, -10, 0, 20, 100, -10, 1},
      {"right wall at 432, not 412", 420, 100, 15, 0, 405, 100, -15, 1},
      {"centre may reach the right edge", 420, 100, 12, 0, 432, 100, 12, 1},
      {"ceiling", 100, 5, 0, -10, 100, 6, 0, 2},
      {"beside the net, right half", 230, 200, -7, 0, 237, 200, 7, 1},
      {"beside the net, left half", 200, 200, 7, 0, 193, 200, -7, 1},
      {"beside the net at its centre line goes right", 216, 230, -3, 0, 219, 230, 3, 1},
      {"on top of the net, falling", 230, 185, 3, 4, 233, 181, 3, -3},
      {"on top of the net, rising", 230, 185, 3, -4, 233, 181, 3, -3},
      {"exactly 192 counts as the top", 220, 192, -5, 3, 215, 189, -5, -2},
      {"at 176 it is above the net", 230, 176, 3, 4, 233, 180, 3, 5},
      {"24 from the centre line is still the net", 240, 200, -7, 0, 247, 200, 7, 1},
      {"25 from it is not", 241, 200, -7, 0, 234, 200, -7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ball ball;
    ball.Reset(c.x, c.y, c.vx, c.vy);
    EXPECT_EQ(ball.Step(), 0);
    EXPECT_EQ(ball.X(), c.wantX);
    EXPECT_EQ(ball.Y(), c.wantY);
    EXPECT_EQ(ball.Vx(), c.wantVx);
    EXPECT_EQ(ball.Vy(), c.wantVy);
  }
}

TEST(BallStep, LandingBouncesWithoutMovingAndStartsABurst) {
  Ball ball;
  // 250 + 5 = 255 passes 252, so the landing frame sets y, reverses vy and leaves x at 100 despite
  // a vx of 3.
  ball.Reset(100, 250, 3, 5);
  EXPECT_EQ(ball.Step(), 1);
  EXPECT_EQ(ball.X(), 100);
  EXPECT_EQ(ball.Y(), 252);
  EXPECT_EQ(ball.Vx(), 3);
  EXPECT_EQ(ball.Vy(), -5);
  EXPECT_EQ(ball.BurstSize(), 20);
  EXPECT_EQ(ball.BurstX(), 100);
  EXPECT_EQ(ball.BurstY(), 272);
  // It flies on: up again with the same speed.
  EXPECT_EQ(ball.Step(), 0);
  EXPECT_EQ(ball.Y(), 247);
  EXPECT_EQ(ball.X(), 103);

  // y + vy = 252 exactly is not yet the sand.
  ball.Reset(100, 247, 0, 5);
  EXPECT_EQ(ball.Step(), 0);
  EXPECT_EQ(ball.Y(), 252);
}

// Half of vx is added to an accumulator kept within 0 to 49, and the frame is a tenth of it,
// rounded down: 30 + 19 / 2 = 39 gives frame 3.
TEST(BallStep, SpinWrapsAndTruncatesTowardZero) {
  struct Case {
    int32_t accumulator, vx;
    int32_t wantAccumulator, wantFrame;
  };
  const Case cases[] = {
      {45, 10, 0, 0},   // 50 wraps to 0
      {3, -9, 49, 4},   // 3 + (-4) = -1 wraps to 49
      {20, -3, 19, 1},  // -3 / 2 is -1, not -2
      {10, 3, 11, 1},  {49, 0, 49, 4}, {30, 19, 39, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accumulator << " + " << c.vx << " / 2");
    Ball ball;
    // At (200, 100) the ball is clear of the walls and above the net, so no bounce changes vx
    // before the spin uses it.
    ball.Reset(200, 100, c.vx, 0);
    ASSERT_EQ(ball.SetRotationAccumulator(c.accumulator), 1);
    ball.Step();
    EXPECT_EQ(ball.RotationAccumulator(), c.wantAccumulator);
    EXPECT_EQ(ball.Rotation(), c.wantFrame);
  }
  Ball ball;
  // Values outside 0 to 49 are refused and leave the accumulator as it was; accepting 50 would ask
  // for a sixth frame.
  EXPECT_EQ(ball.SetRotationAccumulator(50), 0);
  EXPECT_EQ(ball.SetRotationAccumulator(-1), 0);
  EXPECT_EQ(ball.RotationAccumulator(), 0);
}

TEST(BallTouches, WithinThirtyTwoOnBothAxes) {
  struct Case {
    int32_t ballX, ballY;
    int32_t want;
  };
  // The limit is inclusive: 132 is 32 away from 100 and touches, 133 does not. On the y axis the
  // reach around 244 runs from 212 to 276.
  const Case cases[] = {
      {132, 212, 1}, {133, 212, 0}, {68, 212, 1},  {67, 212, 0},
      {132, 276, 1}, {132, 211, 0}, {100, 277, 0}, {100, 244, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ball at " << c.ballX << ", " << c.ballY);
    Ball ball;
    ball.Reset(c.ballX, c.ballY, 0, 0);
    EXPECT_EQ(ball.Touches(100, 244), c.want);
  }
}

TEST(BallHit, NormalAndPowerHitSpeeds) {
  struct Case {
    const char* what;
    int32_t x, vx, vy;  // the ball
    int32_t px, horizontal, vertical;
    PlayerState state;
    int32_t wantVx, wantVy, wantTrail;
  };
  // A normal touch sets vx to the horizontal offset / 3, so 20 gives 6, and sends the ball up at
  // its old speed or 15, whichever is greater. A smash has a vx of 10, or 20 when horizontal is
  // not 0, to the right if the ball's x is below 216 and otherwise to the left. Its vy is that
  // same upward strength times vertical times 2: 22 gives 44 downward, and 3 is raised to 15 and
  // gives -30 upward.
  const Case cases[] = {
      {"ball 20 right of the puffin", 120, -4, 3, 100, 0, 0, PlayerState::Jump, 6, -15, 0},
      {"ball 20 left of the puffin", 80, 4, 3, 100, 0, 0, PlayerState::Normal, -6, -15, 0},
      {"d / 3 truncates", 108, 0, 3, 100, 0, 0, PlayerState::Normal, 2, -15, 0},
      {"head-on keeps vx", 100, 5, 3, 100, 0, 0, PlayerState::Normal, 5, -15, 0},
      {"rising fast stays fast", 120, 0, -20, 100, 0, 0, PlayerState::Jump, 6, -20, 0},
      {"falling fast leaves as fast", 120, 0, 18, 100, 0, 0, PlayerState::Jump, 6, -18, 0},
      {"smash flat", 100, 0, 0, 80, 0, 0, PlayerState::PowerHit, 10, 0, 1},
      {"smash hard down from the right", 300, 3, 22, 290, -1, 1, PlayerState::PowerHit, -20, 44, 1},
      {"smash up", 100, 0, 3, 80, 1, -1, PlayerState::PowerHit, 20, -30, 1},
      {"smash over the net from the left player", 216, 0, 3, 200, 0, 0, PlayerState::PowerHit, -10,
       0, 1},
      {"smash over the net from the right player", 216, 0, 3, 240, 1, 0, PlayerState::PowerHit, -20,
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ball ball;
    ball.Reset(c.x, 200, c.vx, c.vy);
    SetRandomState(12345);
    // The second argument is 0 although the ball is at y 200: the height passed in has no part in
    // these speeds.
    ball.Hit(c.px, 0, c.horizontal, c.vertical, c.state);
    EXPECT_EQ(RandomState(), 12345u) << "no draw while the touch gives a speed";
    EXPECT_EQ(ball.X(), c.x) << "a hit moves nothing";
    EXPECT_EQ(ball.Y(), 200);
    EXPECT_EQ(ball.Vx(), c.wantVx);
    EXPECT_EQ(ball.Vy(), c.wantVy);
    EXPECT_EQ(ball.PowerTrail(), c.wantTrail);
    EXPECT_EQ(ball.BurstSize(), c.wantTrail == 1 ? 20 : 0);
    if (c.wantTrail == 1) {
      EXPECT_EQ(ball.BurstX(), c.x);
      EXPECT_EQ(ball.BurstY(), 200);
    }
    // The landing guess is made for the new flight.
    Ball fresh;
    // Reset makes a guess from the same place and speed, so a match shows that Hit replaced the
    // guess made before the touch.
    fresh.Reset(c.x, 200, c.wantVx, c.wantVy);
    EXPECT_EQ(ball.LandingX(), fresh.LandingX());
  }
}

TEST(BallHit, AlmostHeadOnDrawsTheSideSpeedOnce) {
  struct Case {
    int32_t x, vx, px;
  };
  // 2 pixels off gives 0; dead centre keeps a vx of 0.
  const Case cases[] = {{98, 7, 100}, {102, -7, 100}, {56, 0, 56}};
  // All three cases reach a vx of 0 (-2 / 3 and 2 / 3 truncate to it), which triggers the draw of
  // -1, 0 or 1.
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 7u, 99999u, 0xDEADBEEFu}) {
      SCOPED_TRACE(testing::Message() << "x " << c.x << " seed " << seed);
      SetRandomState(seed);
      // The expected draw is made first and the seed then set again, so Hit must repeat it.
      // Comparing the end states also catches an extra draw.
      const int32_t want = random() % 3 - 1;
      const uint32_t after = RandomState();
      SetRandomState(seed);
      Ball ball;
      ball.Reset(c.x, 200, c.vx, 3);
      ball.Hit(c.px, 0, 0, 0, PlayerState::Normal);
      EXPECT_EQ(ball.Vx(), want);
      EXPECT_EQ(RandomState(), after);
    }
  }
}

TEST(BallPrediction, ExactlyAt192CountsAsBesideTheNetAndSnapshotsCarryTheOldGuess) {
  Ball ball;
  // The flight bounces this ball up off the net top and back left; the guess pushes it right.
  ball.Reset(220, 192, -5, 3);
  // The guess turns vx to 5 and falls for 8 moves before reaching the sand: 220 + 8 * 5 = 260.
  EXPECT_EQ(ball.LandingX(), 260);
  ball.Step();
  EXPECT_EQ(ball.LandingX(), 260) << "a step makes no new guess";
  const BallSnapshot first = ball.Snapshot();
  EXPECT_EQ(first.x, 215);
  EXPECT_EQ(first.y, 189);
  EXPECT_EQ(first.vx, -5);
  EXPECT_EQ(first.vy, -2);
  EXPECT_EQ(first.landingX, 260) << "the guess stored before the snapshot";
  // Taking the snapshot refreshed the guess after copying the old one. From (215, 189) the ball
  // hops along the net top and makes 16 moves of -5, ending at 135.
  EXPECT_EQ(ball.LandingX(), 135);
  EXPECT_EQ(ball.Snapshot().landingX, 135);
}

TEST(BallPrediction, FollowsWallsAndTheNetToTheSand) {
  struct Case {
    int32_t x, y, vx, vy;
    int32_t want;
  };
  // Off the right wall, for example: 400, 415, 430, then 445 would pass 432, so vx flips and eight
  // moves of -15 end at 310. No flight here is beside the net at exactly y 192, where guess and
  // flight part ways.
  const Case cases[] = {
      {56, 0, 0, 1, 56},       {100, 5, 4, -10, 184},  // the ceiling stops the rise
      {400, 200, 15, 0, 310},                          // off the right wall
      {30, 200, -15, 0, 180},                          // off the left wall
      {190, 230, 10, 10, 190},                         // pushed back off the side of the net
      {150, 100, 8, -12, 414},                         // over the net
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " v " << c.vx << ", " << c.vy);
    Ball ball;
    ball.Reset(c.x, c.y, c.vx, c.vy);
    EXPECT_EQ(ball.LandingX(), c.want);
    // The flight meets the sand where the guess said.
    Ball flight;
    flight.Reset(c.x, c.y, c.vx, c.vy);
    int32_t frames = 0;
    // Step returns 1 on the landing frame without moving x, so X() is then the landing point. The
    // limit turns a flight that never lands into a failure instead of a hang.
    while (flight.Step() == 0) {
      ASSERT_LT(++frames, 500);
    }
    EXPECT_EQ(flight.X(), c.want);
  }
}

TEST_F(BallPictures, InitFailsForAMissingOrSmallPicture) {
  struct Case {
    const char* what;
    int32_t width, height;
    int32_t want;
  };
  // The picture must hold five cells across and two down, 200 x 80; a larger one is accepted.
  const Case cases[] = {
      {"as listed", 200, 80, 1},
      {"larger", 204, 84, 1},
      {"too narrow", 196, 80, 0},
      {"too short", 200, 79, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ball ball;
    EXPECT_EQ(InitWith(ball, CellBitmap(c.width, c.height)), c.want);
  }
  const std::vector<uint8_t> wave(64, 0);
  // An unrelated entry is needed here, because an empty table would bring back the program's own
  // ball picture and Init would succeed.
  table_[0] = {"WAVE", 104, nullptr, wave.data(), static_cast<uint32_t>(wave.size())};
  platform::SetResourceTableForTesting(table_);
  Ball ball;
  EXPECT_EQ(ball.Init(&front_, &background_), 0) << "no ball picture";
  platform::SetResourceTableForTesting({});
  EXPECT_EQ(ball.Init(&front_, nullptr), 0);
  EXPECT_EQ(ball.Init(&front_, &background_), 1) << "the program's own ball picture";
}

TEST_F(BallPictures, DrawsTheSpinFrameRecordingItFirst) {
  Ball ball;
  ASSERT_EQ(InitWith(ball, CellBitmap(200, 80)), 1);
  ball.Reset(100, 150, 0, 0);
  ASSERT_EQ(ball.SetRotationAccumulator(37), 1);
  ball.Draw(&front_);
  ASSERT_EQ(ball.Dirty().Count(), 1);
  EXPECT_EQ(ball.Dirty().At(0), (Rect{80, 130, 40, 40}));
  // 37 / 10 selects frame 3, whose cell has the value 4. The square covers 80 to 119 across and
  // 130 to 169 down, so the next two checks lie just outside it.
  EXPECT_EQ(PixelAt(front_, 80, 130), kRotationCell0 + 3);
  EXPECT_EQ(PixelAt(front_, 119, 169), kRotationCell0 + 3);
  EXPECT_EQ(PixelAt(front_, 79, 130), 0);
  EXPECT_EQ(PixelAt(front_, 120, 169), 0);

  // Restoring erases it; the right edge clips half the ball away.
  ball.Dirty().Restore();
  EXPECT_EQ(PixelAt(front_, 100, 150), 0);
  ball.Reset(432, 100, 0, 0);
  ASSERT_EQ(ball.SetRotationAccumulator(0), 1);
  ball.Draw(&front_);
  // The recorded rectangle is not clipped: it runs to 452 although the surface ends at 432.
  EXPECT_EQ(ball.Dirty().At(0), (Rect{412, 80, 40, 40}));
  EXPECT_EQ(PixelAt(front_, 431, 100), kRotationCell0);
}

TEST_F(BallPictures, SmashTrailsTwoAfterImagesUntilTheNextServe) {
  Ball ball;
  ASSERT_EQ(InitWith(ball, CellBitmap(200, 80)), 1);
  ball.Reset(100, 150, 0, 0);
  ball.Draw(&front_);
  ball.Dirty().Restore();
  // Draw records the ball's position, so the first after-image of the coming smash has a place to
  // appear.
  EXPECT_EQ(ball.TrailX1(), 100);
  EXPECT_EQ(ball.TrailY1(), 150);

  ball.Hit(80, 150, 0, 0, PlayerState::PowerHit);  // vx 10, vy 0, burst at (100, 150)
  ball.Step();                                     // to (110, 150)
  ball.Draw(&front_);
  ASSERT_EQ(ball.Dirty().Count(), 4);
  // Older after-image at the draw before last (none yet: where the history began), newer one
  // at the last draw, the ball, then the burst shrunk to 36 around its centre.
  EXPECT_EQ(ball.Dirty().At(0), (Rect{-20, -20, 40, 40}));
  EXPECT_EQ(ball.Dirty().At(1), (Rect{80, 130, 40, 40}));
  EXPECT_EQ(ball.Dirty().At(2), (Rect{90, 130, 40, 40}));
  EXPECT_EQ(ball.Dirty().At(3), (Rect{82, 132, 36, 36}));
  // Each sampled pixel belongs to one picture on top: (80, 131) is left of both ball and burst,
  // and (125, 168) is outside the burst and the newer after-image.
  EXPECT_EQ(PixelAt(front_, 0, 0), kOlderTrailCell);
  EXPECT_EQ(PixelAt(front_, 80, 131), kNewerTrailCell);
  EXPECT_EQ(PixelAt(front_, 125, 168), kRotationCell0 + ball.Rotation());
  EXPECT_EQ(PixelAt(front_, 100, 150), kBurstCell) << "the burst lies over the ball";

  // The burst shrinks by 4 pixels a frame to nothing; the trail stays through a landing.
  std::vector<int32_t> burstSides;
  int32_t landed = 0;
  for (int32_t frame = 0; frame < 30; ++frame) {
    ball.Dirty().Restore();
    landed |= ball.Step();
    // The trail positions are read before Draw, which moves the history on by one.
    const Rect older{ball.TrailX2() - 20, ball.TrailY2() - 20, 40, 40};
    const Rect newer{ball.TrailX1() - 20, ball.TrailY1() - 20, 40, 40};
    ball.Draw(&front_);
    ASSERT_EQ(ball.Dirty().At(0), older);
    ASSERT_EQ(ball.Dirty().At(1), newer);
    ASSERT_EQ(ball.Dirty().At(2), ball.GetRect());
    // The limit of nine frames leaves out the new burst that the landing starts. The ball falls
    // from 150 at speed 1 and lands on the fourteenth step, at 241 + 14 = 255.
    if (ball.Dirty().Count() == 4 && frame < 9) {
      burstSides.push_back(ball.Dirty().At(3).width);
    }
  }
  EXPECT_EQ(burstSides, (std::vector<int32_t>{32, 28, 24, 20, 16, 12, 8, 4, 0}));
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(ball.PowerTrail(), 1);

  ball.Reset(56, 0, 0, 1);
  ball.Dirty().Restore();
  ball.Draw(&front_);
  EXPECT_EQ(ball.PowerTrail(), 0);
  EXPECT_EQ(ball.Dirty().Count(), 1) << "a serve shows the ball alone";
}

TEST_F(BallPictures, NormalHitEndsTheTrail) {
  Ball ball;
  ASSERT_EQ(InitWith(ball, CellBitmap(200, 80)), 1);
  ball.Reset(100, 150, 0, 0);
  ball.Hit(80, 150, 0, 0, PlayerState::PowerHit);
  ball.Hit(80, 150, 0, 0, PlayerState::Jump);
  EXPECT_EQ(ball.PowerTrail(), 0);
  EXPECT_EQ(ball.BurstSize(), 20) << "the smash's burst still plays out";
  ball.Draw(&front_);
  ASSERT_EQ(ball.Dirty().Count(), 2);
  // With no after-images in the list, the burst comes right after the ball, at index 1. It is
  // already down to 36 because Draw itself shrinks it; no Step was made.
  EXPECT_EQ(ball.Dirty().At(1), (Rect{82, 132, 36, 36}));
}

}  // namespace
}  // namespace pv
