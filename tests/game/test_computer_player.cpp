// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's puffin: where it walks, when it jumps and dives, how it aims a smash, and the
// order in which it draws random numbers.
#include <gtest/gtest.h>

#include <array>

#include "core/Random.h"
#include "game/Ball.h"
#include "game/ComputerPlayer.h"
#include "game/Player.h"
#include "gfx/Surface.h"
#include "platform/backends/headless/headless.h"

namespace pv {
namespace {

class ComputerPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Install();
    std::array<platform::RGBQUAD, 256> colours{};
    ASSERT_EQ(front_.Create(nullptr, colours.data(), 432, 304), 1);
    ASSERT_EQ(background_.Create(nullptr, colours.data(), 432, 304), 1);
    ASSERT_EQ(left_.Init(&front_, &background_, 0), 1);
    ASSERT_EQ(right_.Init(&front_, &background_, 1), 1);
    for (Player* p : {&left_, &right_}) {
      ASSERT_EQ(p->SetComputer(1), 1);
      p->SetLeewayForTest(0);
    }
  }

  Player& Side(int32_t side) { return side == 0 ? left_ : right_; }

  // A record full of presses that Decide must clear.
  static PlayerInput Pressed() { return {1, 1, 1, 1}; }

  Surface front_;
  Surface background_;
  Player left_;
  Player right_;
};

TEST_F(ComputerPlayerTest, WalksToTheMiddleOfItsHalfAndStops) {
  left_.PlaceForTest(60, 244, 0, PlayerState::Normal);
  // Far off, slow, and landing in the other half: wait in the middle, at 108.
  const BallSnapshot ball{300, 100, 2, -3, 300};
  const Point other{324, 244};
  const uint32_t seed = 1;
  SetRandomState(seed);
  for (int32_t want = 66; want <= 102; want += 6) {
    PlayerInput input = Pressed();
    ASSERT_EQ(left_.Update(&input, other, &ball), 1);
    EXPECT_EQ(input.horizontal, 1);
    EXPECT_EQ(input.vertical, 0);
    EXPECT_EQ(input.powerHit, 0);
    EXPECT_EQ(input.secondButton, 0);
    EXPECT_EQ(left_.X(), want);
  }
  EXPECT_EQ(RandomState(), seed) << "a walking puffin draws nothing";

  // Within 8 of 108 it stands, drawing for the chase flag each frame; once the flag is set it
  // follows the ball's landing point and runs into its bound at 184, still pressing right.
  int32_t frames = 0;
  while (left_.Chase() == 0) {
    ASSERT_LT(++frames, 1000) << "the chase flag is drawn one frame in forty";
    PlayerInput input = Pressed();
    left_.Update(&input, other, &ball);
    if (left_.Chase() == 0) {
      EXPECT_EQ(input.horizontal, 0);
      EXPECT_EQ(left_.X(), 102);
    }
  }
  for (int32_t i = 0; i < 20; ++i) {
    PlayerInput input;
    left_.Update(&input, other, &ball);
    EXPECT_EQ(input.horizontal, 1);
  }
  EXPECT_EQ(left_.X(), 184);
}

TEST_F(ComputerPlayerTest, WaitsOnlyForAFarSlowBallLandingAcross) {
  struct Case {
    const char* what;
    int32_t side, x;
    BallSnapshot ball;
    int32_t chase;
    int32_t wantHorizontal;
  };
  const Case cases[] = {
      {"waits in the middle", 0, 60, {300, 100, 2, 0, 300}, 0, 1},
      {"ball within 100: goes for the landing", 0, 150, {250, 100, 2, 0, 20}, 0, -1},
      {"fast ball: goes for the landing", 0, 60, {300, 100, -5, 0, 40}, 0, -1},
      {"lands at home: goes there", 0, 160, {300, 100, 2, 0, 100}, 0, -1},
      {"chasing: goes for the landing", 0, 60, {300, 100, 2, 0, 300}, 1, 1},
      {"right side waits at 324", 1, 300, {100, 100, 2, 0, 100}, 0, 1},
      {"right side, landing on the net line is not home", 1, 300, {100, 100, 2, 0, 216}, 0, 1},
      {"within the leeway of the target it stands", 1, 316, {100, 100, 2, 0, 100}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player& p = Side(c.side);
    p.PlaceForTest(c.x, 244, 0, PlayerState::Normal);
    p.SetChase(c.chase);
    SetRandomState(1);
    PlayerInput input = Pressed();
    ComputerPlayer::Decide(p, {0, 244}, c.ball, &input);
    EXPECT_EQ(input.horizontal, c.wantHorizontal);
  }
}

TEST_F(ComputerPlayerTest, JumpWindowWidensWithTheLeeway) {
  struct Case {
    int32_t leeway;
    int32_t dx, by, bvx, bvy;
    int32_t wantJump;
  };
  const Case cases[] = {
      {4, 0, 123, 6, 5, 1},  {4, 0, 124, 0, 5, 0},   {4, 0, 100, 7, 5, 0}, {4, 0, 100, -6, 5, 1},
      {4, 31, 100, 0, 5, 1}, {4, -32, 100, 0, 5, 0}, {4, 0, -35, 0, 5, 1}, {4, 0, -36, 0, 5, 0},
      {4, 0, 100, 0, 0, 0},  {4, 0, 100, 0, -1, 0},  {0, 0, 83, 2, 5, 1},  {0, 0, 84, 2, 5, 0},
      {0, 0, 60, -3, 5, 0},  {0, 0, 60, -2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "leeway " << c.leeway << " dx " << c.dx << " by " << c.by
                                    << " bvx " << c.bvx << " bvy " << c.bvy);
    left_.PlaceForTest(100, 244, 0, PlayerState::Normal);
    left_.SetLeewayForTest(c.leeway);
    const BallSnapshot ball{100 + c.dx, c.by, c.bvx, c.bvy, 100};
    PlayerInput input = Pressed();
    ComputerPlayer::Decide(left_, {324, 244}, ball, &input);
    EXPECT_EQ(input.vertical, c.wantJump == 1 ? -1 : 0);
    EXPECT_EQ(input.powerHit, 0);
  }
  // In the air the jump test is not made.
  left_.PlaceForTest(100, 200, -3, PlayerState::Jump);
  PlayerInput input;
  ComputerPlayer::Decide(left_, {324, 244}, {100, 80, 0, 5, 100}, &input);
  EXPECT_EQ(input.vertical, 0);
}

TEST_F(ComputerPlayerTest, DivesForALowBallOutOfReachInsideTheCourt) {
  struct Case {
    const char* what;
    int32_t side, x, leeway;
    BallSnapshot ball;
    int32_t wantDive, wantHorizontal;
  };
  const Case cases[] = {
      {"left, ball to the right", 0, 40, 0, {150, 180, 3, 4, 160}, 1, 1},
      {"left, ball to the left", 0, 180, 0, {100, 200, -3, 4, 60}, 1, -1},
      {"ball not low enough", 0, 40, 0, {150, 174, 3, 4, 160}, 0, 1},
      {"within 64 plus the leeway", 0, 40, 0, {104, 200, 3, 4, 160}, 0, 1},
      {"leeway widens the reach", 0, 40, 4, {124, 200, 3, 4, 160}, 0, 1},
      {"just beyond it", 0, 40, 4, {125, 200, 3, 4, 160}, 1, 1},
      {"low enough", 0, 40, 0, {150, 175, 3, 4, 160}, 1, 1},
      {"landing across the net", 0, 40, 0, {150, 200, 3, 4, 230}, 0, 1},
      {"right, ball to the left", 1, 400, 0, {300, 200, -3, 4, 300}, 1, -1},
      {"right, landing past the court edge", 1, 400, 0, {300, 200, 3, 4, 432}, 0, 1},
      {"right, ball on the net line", 1, 400, 0, {216, 200, -3, 4, 300}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player& p = Side(c.side);
    p.PlaceForTest(c.x, 244, 0, PlayerState::Normal);
    p.SetLeewayForTest(c.leeway);
    p.SetChase(0);
    PlayerInput input = Pressed();
    ComputerPlayer::Decide(p, {c.side == 0 ? 324 : 108, 244}, c.ball, &input);
    EXPECT_EQ(input.powerHit, c.wantDive);
    EXPECT_EQ(input.horizontal, c.wantHorizontal);
    EXPECT_EQ(input.vertical, 0);
  }
}

TEST(ComputerPlayerAim, GuessesTheSmashesLanding) {
  struct Case {
    const char* what;
    BallSnapshot ball;
    int32_t horizontal, vertical;
    int32_t want;
  };
  const Case cases[] = {
      {"hard down", {100, 200, 0, 10, 0}, 1, 1, 140},
      {"flat and fast", {100, 150, 0, 0, 0}, 1, 0, 380},
      {"flat from the right, off the left wall", {400, 100, 0, 0, 0}, 1, 0, 60},
      // The guess bounces the ball up beside the net as well, where the flight pushes it back.
      {"beside the net", {190, 230, 0, 5, 0}, 0, 1, 420},
      {"only the size of horizontal counts", {100, 200, 0, 10, 0}, -1, 1, 140},
      {"the snapshot's vertical speed counts, not its sign", {100, 200, 0, -10, 0}, 1, 1, 140},
  };
  Player player;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComputerPlayer::SimulateLanding(player, c.horizontal, c.vertical, c.ball), c.want);
  }
}

TEST_F(ComputerPlayerTest, NoSmashWhenEveryDirectionLandsNearTheOtherPuffin) {
  left_.PlaceForTest(100, 150, -2, PlayerState::Jump);
  // A still ball: every vertical choice flies flat, landing at 380 or 410. Its old landing
  // guess lies far to the left, so the puffin walks there and draws nothing for it.
  const BallSnapshot ball{100, 150, 0, 0, 20};
  SetRandomState(77);
  const uint32_t afterOneDraw = (SetRandomState(77), pv::random(), RandomState());

  SetRandomState(77);
  PlayerInput input = Pressed();
  ComputerPlayer::Decide(left_, {395, 244}, ball, &input);
  EXPECT_EQ(input.powerHit, 0);
  EXPECT_EQ(input.horizontal, -1) << "the walk stands: the ball is overhead, no aim was found";
  EXPECT_EQ(input.vertical, 0);
  EXPECT_EQ(input.secondButton, 0);
  EXPECT_EQ(RandomState(), afterOneDraw) << "one draw for the aim, none for the walk";

  PlayerInput untouched = Pressed();
  EXPECT_EQ(ComputerPlayer::Aim(left_, {395, 244}, ball, &untouched), 0);
  EXPECT_EQ(untouched.horizontal, 1);
  EXPECT_EQ(untouched.vertical, 1);

  // Exactly 64 from the other puffin is still too near: the slow smash to 410 is played.
  SetRandomState(77);
  input = Pressed();
  ComputerPlayer::Decide(left_, {316, 244}, ball, &input);
  EXPECT_EQ(input.powerHit, 1);
  EXPECT_EQ(input.horizontal, 0);

  // With the other puffin elsewhere the fast flat smash is found.
  SetRandomState(77);
  input = Pressed();
  ComputerPlayer::Decide(left_, {300, 244}, ball, &input);
  EXPECT_EQ(input.powerHit, 1);
  EXPECT_EQ(input.horizontal, 1);
}

TEST_F(ComputerPlayerTest, AimsOnlyWhenTheBallIsWithinReach) {
  struct Case {
    int32_t bx, by;
    int32_t wantDraw;
  };
  const Case cases[] = {{147, 150, 1}, {148, 150, 0}, {100, 102, 0}, {100, 103, 1}, {53, 197, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ball at " << c.bx << ", " << c.by);
    left_.PlaceForTest(100, 150, -2, PlayerState::PowerHit);
    SetRandomState(5);
    PlayerInput input;
    // Landing far from the puffin: it walks, so only the aim could draw.
    ComputerPlayer::Decide(left_, {300, 244}, {c.bx, c.by, 0, 4, 180}, &input);
    EXPECT_EQ(RandomState() != 5u, c.wantDraw == 1);
  }
}

TEST_F(ComputerPlayerTest, LobsWhenBothPuffinsAreAtTheNet) {
  struct Case {
    const char* what;
    int32_t side, x, ox;
    BallSnapshot ball;
    int32_t wantHorizontal, wantVertical;
  };
  // Whichever way the verticals are tried, the first landing away from home and from the other
  // puffin is the fast flat smash: 380 from the left, 90 from the right.
  const Case cases[] = {
      {"left, other at 70", 0, 180, 250, {180, 150, 0, 6, 180}, 1, -1},
      {"left, other at 80", 0, 180, 260, {180, 150, 0, 6, 180}, 1, 0},
      {"right, other at 79", 1, 250, 171, {250, 150, 0, 6, 250}, 1, -1},
      {"right, other at 80", 1, 250, 170, {250, 150, 0, 6, 250}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      Player& p = Side(c.side);
      p.PlaceForTest(c.x, 150, -2, PlayerState::Jump);
      SetRandomState(seed);
      PlayerInput input;
      ComputerPlayer::Decide(p, {c.ox, 244}, c.ball, &input);
      EXPECT_EQ(input.powerHit, 1);
      EXPECT_EQ(input.horizontal, c.wantHorizontal);
      EXPECT_EQ(input.vertical, c.wantVertical);
    }
  }
}

// In one frame the chase-flag draws come before the aim's, each drawn only when its test asks.
TEST_F(ComputerPlayerTest, DrawsForTheChaseFlagBeforeTheAim) {
  // Standing on its target, airborne beside the ball, the other puffin at 400: r = 1 finds the
  // slow smash down (landing 310), r = 0 the slow flat one (320).
  const BallSnapshot ball{180, 150, 0, 6, 180};
  int32_t chaseDraws = 0;
  uint32_t seed = 1;
  for (int32_t i = 0; i < 400; ++i) {
    SetRandomState(seed);
    const int32_t first = pv::random();
    int32_t wantChase = 0;
    if (first % 20 == 0) {
      wantChase = pv::random() % 2;
      ++chaseDraws;
    }
    const int32_t wantVertical = pv::random() % 2 == 1 ? 1 : 0;
    const uint32_t after = RandomState();

    SetRandomState(seed);
    left_.PlaceForTest(180, 150, -2, PlayerState::Jump);
    left_.SetChase(0);
    PlayerInput input;
    ComputerPlayer::Decide(left_, {400, 244}, ball, &input);
    ASSERT_EQ(left_.Chase(), wantChase) << "seed " << seed;
    ASSERT_EQ(input.powerHit, 1) << "seed " << seed;
    ASSERT_EQ(input.horizontal, 0) << "seed " << seed;
    ASSERT_EQ(input.vertical, wantVertical) << "seed " << seed;
    ASSERT_EQ(RandomState(), after) << "seed " << seed;

    SetRandomState(seed);
    pv::random();
    seed = RandomState();
  }
  EXPECT_GT(chaseDraws, 5);
}

}  // namespace
}  // namespace pv
