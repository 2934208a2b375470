// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's levels: what a level draws never moves the game's generator, and a snapshot
// carries a level's memory, so a match at any level plays again the same from it.
#include <gtest/gtest.h>

#include <vector>

#include "PlayFixtures.h"
#include "core/Random.h"
#include "game/ComputerPlayer.h"
#include "game/LevelPlayer.h"
#include "game/Match.h"

namespace pv {
namespace {

class LevelTest : public test::PlayTest {
 protected:
  void SetUp() override {
    test::PlayTest::SetUp();
    SetRandomState(1);
    ASSERT_EQ(match_.Init(&front_, &background_), 1);
  }

  // The ball and both puffins after every frame of `frames`.
  std::vector<int32_t> Play(int32_t frames) {
    std::vector<int32_t> seen;
    for (int32_t f = 0; f < frames; ++f) {
      PlayerInput inputs[2] = {};
      match_.Step(inputs);
      for (const int32_t value :
           {match_.GetBall().X(), match_.GetBall().Y(), match_.GetPlayer(0).X(),
            match_.GetPlayer(0).Y(), match_.GetPlayer(1).X(), match_.LeftScore(),
            match_.RightScore()}) {
        seen.push_back(value);
      }
    }
    return seen;
  }

  Match match_;
};

// Flights a puffin on the left meets in a rally: coming down overhead, far off on its side,
// on the other side, a smash coming over, one within reach in the air.
const BallSnapshot kFlights[] = {
    {100, 60, 1, 4, 104},    {40, 200, -3, 9, 20},  {300, 120, 2, -6, 360},
    {250, 90, -20, 30, 150}, {110, 200, 0, 3, 110}, {190, 150, -5, 12, 120},
};

TEST_F(LevelTest, ALevelDrawsFromItsOwnGeneratorAndNeverFromTheGames) {
  for (const ComputerLevel level :
       {ComputerLevel::Beginner, ComputerLevel::Easy, ComputerLevel::Hard}) {
    SCOPED_TRACE(ComputerLevelName(level));
    ASSERT_EQ(match_.StartMatch(1, 0, 15, level, ComputerLevel::Normal), 1);
    Player& puffin = match_.PlayerForTest(0);
    const uint32_t own = puffin.Memory().random;
    const uint32_t game = RandomState();
    for (const PlayerState state : {PlayerState::Normal, PlayerState::Jump}) {
      for (const BallSnapshot& ball : kFlights) {
        puffin.PlaceForTest(100, state == PlayerState::Normal ? Player::kGroundY : 180, -4, state);
        PlayerInput input;
        ASSERT_EQ(puffin.Update(&input, {300, Player::kGroundY}, &ball), 1);
      }
    }
    EXPECT_EQ(RandomState(), game);
    EXPECT_NE(puffin.Memory().random, own) << "every new flight draws";
  }

  // Normal, the game's own player, does draw from the game's generator: the check sees it.
  ASSERT_EQ(match_.StartMatch(1, 0, 15), 1);
  Player& normal = match_.PlayerForTest(0);
  const uint32_t game = RandomState();
  for (const BallSnapshot& ball : kFlights) {
    normal.PlaceForTest(100, 180, -4, PlayerState::Jump);
    PlayerInput input;
    normal.Update(&input, {300, Player::kGroundY}, &ball);
  }
  EXPECT_NE(RandomState(), game);
}

TEST_F(LevelTest, AMatchAtAnyLevelPlaysAgainTheSameFromASnapshot) {
  for (const ComputerLevel level :
       {ComputerLevel::Beginner, ComputerLevel::Easy, ComputerLevel::Hard}) {
    SCOPED_TRACE(ComputerLevelName(level));
    ASSERT_EQ(match_.StartComputerMatch(level, ComputerLevel::Easy, 15), 1);
    Play(400);
    Match::SavedState saved;
    match_.Capture(&saved);
    const uint32_t random = RandomState();
    const std::vector<int32_t> first = Play(3000);
    // Somewhere else entirely, then back.
    Play(500);
    match_.Restore(saved);
    SetRandomState(random);
    EXPECT_EQ(Play(3000), first);
    EXPECT_EQ(match_.GetPlayer(0).Level(), level);
  }
}

TEST_F(LevelTest, AComputerMatchPlaysToItsEndButBothComputersAloneAreTheDemonstration) {
  ASSERT_EQ(match_.StartComputerMatch(ComputerLevel::Hard, ComputerLevel::Beginner, 3), 1);
  EXPECT_EQ(match_.DemoTimer(), 0);
  int32_t frames = 0;
  PlayerInput inputs[2] = {};
  while (match_.Step(inputs) == 0 && frames < 100000) {
    ++frames;
  }
  EXPECT_EQ(match_.LeftScore(), 3) << "Hard wins a short match against Beginner";

  ASSERT_EQ(match_.StartMatch(1, 1, 15), 1);
  EXPECT_EQ(match_.DemoTimer(), Match::kDemoFrames);
  EXPECT_EQ(match_.GetPlayer(0).Level(), ComputerLevel::Normal);
}

}  // namespace
}  // namespace pv
