// SPDX-License-Identifier: GPL-3.0-or-later
// A match: the start and the serve, the still opening, points on either side of the middle line,
// the slow motion with its waits and fades, the winner's serve and the blinking Ready?, Game Set!
// and its early end, the contact latch, two puffins touching at once, the end of a
// demonstration, and what each frame records and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

#include "PlayFixtures.h"
#include "core/Random.h"
#include "game/Match.h"
#include "platform/clock.h"
#include "platform/resources/resource_table.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

// Only the third field is set, the power button, so a frame stepped with this has a press but no
// direction held.
constexpr PlayerInput kPower{0, 0, 1, 0};

// The tests step a real Match one frame at a time and read its state back through getters. Most
// start a match, then jump straight to the situation they need with the ForTest setters, because
// playing there would cost the 71 opening frames and depend on the random state. SetUp seeds the
// generator before Init, so each test begins from the same sequence. The match is given pointers
// to the base fixture's surfaces, which outlive it because base members are destroyed after
// derived ones.
class MatchTest : public test::PlayTest {
 protected:
  void SetUp() override {
    test::PlayTest::SetUp();
    SetRandomState(1);
    ASSERT_EQ(match_.Init(&front_, &background_), 1);
  }

  // Both inputs are overwritten on each call, so a press lasts exactly one frame unless the caller
  // passes it again. The result is the match's own: 0 while it goes on, 1 once it is over.
  int32_t Step(PlayerInput left = {}, PlayerInput right = {}) {
    inputs_[0] = left;
    inputs_[1] = right;
    return match_.Step(inputs_);
  }

  // A human match in play, with the ball about to come down at x in this very frame.
  void LandNextFrameAt(int32_t x) {
    // Setting Rally skips the opening, where the ball would hang still. Dropping from y = 250 at
    // speed 5 brings it down within one step, and the zero sideways speed keeps the landing at
    // exactly x.
    match_.SetPhaseForTest(MatchPhase::Rally, 0);
    match_.BallForTest().Reset(x, 250, 0, 5);
  }

  // Runs a point won by the side the ball misses at x.
  void ScoreAt(int32_t x) {
    // This works only while the point does not reach the points to win; otherwise the phase
    // becomes GameSet and the last check fails. A failed check leaves just this helper, and the
    // calling test runs on.
    LandNextFrameAt(x);
    ASSERT_EQ(Step(), 0);
    ASSERT_EQ(match_.Phase(), MatchPhase::PointPause);
  }

  // Copies width x height bytes in one run, which takes the rows to lie one after another with no
  // padding. The copy is needed because later frames draw into the same surface.
  std::vector<uint8_t> FrontPixels() const {
    const PixelView& v = front_.View();
    return std::vector<uint8_t>(v.pixels, v.pixels + static_cast<size_t>(v.width) * v.height);
  }

  Match match_;
  PlayerInput inputs_[2] = {};
};

// No fixture here, so Init has not run. The getters must still answer with zeros, and a refused
// StartMatch must leave no trace: with both sides played by the computer, a half-done start would
// show up as a demonstration timer of 900.
TEST(MatchBeforeStart, ReportsNothingAndDoesNothing) {
  Match match;
  EXPECT_EQ(match.Phase(), MatchPhase::Opening);
  EXPECT_EQ(match.PhaseTimer(), 0);
  EXPECT_EQ(match.LeftScore(), 0);
  EXPECT_EQ(match.RightScore(), 0);
  EXPECT_EQ(match.DemoTimer(), 0);
  EXPECT_EQ(match.GetBall().X(), 0);
  EXPECT_EQ(match.GetBall().Y(), 0);
  EXPECT_EQ(match.GetPlayer(0).X(), 0);
  EXPECT_EQ(match.GetPlayer(1).Y(), 0);
  PlayerInput inputs[2] = {};
  EXPECT_EQ(match.StartMatch(1, 1, 15), 0) << "nothing to start before Init";
  EXPECT_EQ(match.Step(inputs), 0);
  EXPECT_EQ(match.DemoTimer(), 0);
}

TEST_F(MatchTest, InitFailsForAMissingOrSmallPicture) {
  struct Case {
    const char* what;
    int32_t id;
    int32_t width, height;  // 0 x 0: the picture is missing
    int32_t want;
  };
  // The small pictures fall short in one direction each. Ready?, for example, is drawn 80 by 24,
  // so 80 by 20 lacks four rows. The first case names id 0 to leave the table unchanged and show
  // that Init succeeds with a rebuilt table.
  const Case cases[] = {
      {"every picture as made", 0, 0, 0, 1}, {"shadow too short", 114, 32, 4, 0},
      {"shadow missing", 114, 0, 0, 0},      {"GO! too narrow", 122, 92, 24, 0},
      {"Ready? too short", 124, 80, 20, 0},  {"Game Set! too narrow", 131, 64, 24, 0},
      {"Game Set! missing", 131, 0, 0, 0},   {"sprite sheet too short", 103, 320, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table entry made below holds only a pointer into these bytes, so they have to stay alive
    // until the table is replaced again at the end of the case.
    const std::vector<unsigned char> small = test::BlankBitmap(c.width, c.height);
    std::vector<platform::EmbeddedResource> table;
    for (const platform::EmbeddedResource& r : platform::EmbeddedResources()) {
      // The type is compared as well as the id, so a resource of another type with the same number
      // stays in the table. The chosen picture is swapped for the blank one, or left out
      // altogether when the width is 0.
      if (std::strcmp(r.type, "BITMAP") != 0 || r.id != c.id) {
        table.push_back(r);
      } else if (c.width > 0) {
        table.push_back({r.type, r.id, r.name, small.data(), static_cast<uint32_t>(small.size())});
      }
    }
    platform::SetResourceTableForTesting(table);
    // A new Match is used because the fixture's one has already loaded its pictures in SetUp.
    Match match;
    // EXPECT rather than ASSERT, so that a failure still goes on to the line that takes the test
    // table away.
    EXPECT_EQ(match.Init(&front_, &background_), c.want);
    platform::SetResourceTableForTesting({});
  }
}

TEST_F(MatchTest, StartServesFromTheLeftAndTimesOnlyADemonstration) {
  struct Case {
    int32_t left, right;
    int32_t wantDemo;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
    // Leftovers of a finished match are planted first: scores, a late Game Set! timer and a puffin
    // told that the match is over. StartMatch has to clear them all, since one Match object is
    // started again and again.
    match_.SetScoresForTest(3, 4);
    match_.SetPhaseForTest(MatchPhase::GameSet, 99);
    match_.PlayerForTest(0).EndMatch(1);
    ASSERT_EQ(match_.StartMatch(c.left, c.right, 10), 1);
    EXPECT_EQ(match_.LeftScore(), 0);
    EXPECT_EQ(match_.RightScore(), 0);
    EXPECT_EQ(match_.PointsToWin(), 10);
    EXPECT_EQ(match_.Phase(), MatchPhase::Opening);
    EXPECT_EQ(match_.PhaseTimer(), 0);
    EXPECT_EQ(match_.DemoTimer(), c.wantDemo);
    EXPECT_EQ(match_.GetPlayer(0).IsComputer(), c.left);
    EXPECT_EQ(match_.GetPlayer(1).IsComputer(), c.right);
    EXPECT_EQ(match_.GetPlayer(0).IsMatchOver(), 0);
    EXPECT_EQ(match_.GetPlayer(0).Position(), (Point{36, 244}));
    EXPECT_EQ(match_.GetPlayer(1).Position(), (Point{396, 244}));
    const Ball& ball = match_.GetBall();
    EXPECT_EQ(std::make_tuple(ball.X(), ball.Y(), ball.Vx(), ball.Vy()),
              std::make_tuple(56, 0, 0, 1));
  }
}

TEST_F(MatchTest, ServeDrawsTheLeewaysLeftFirstAndDropsTheBallOnTheServersSide) {
  for (const int32_t side : {1, 0}) {
    SCOPED_TRACE(side);
    SetRandomState(777);
    // The two draws are taken in advance and the seed is put back, so Serve gets the same two
    // numbers. Each leeway is a draw modulo 5, from 0 to 4; if Serve drew for the right puffin
    // first, the two values would be swapped.
    const int32_t first = random();
    const int32_t second = random();
    SetRandomState(777);
    // The left puffin is put in mid-jump away from its place, so finding it standing at (36, 244)
    // shows that Serve resets it.
    match_.PlayerForTest(0).PlaceForTest(150, 100, -3, PlayerState::Jump);
    match_.Serve(side);
    EXPECT_EQ(match_.GetPlayer(0).Leeway(), first % 5);
    EXPECT_EQ(match_.GetPlayer(1).Leeway(), second % 5);
    EXPECT_EQ(match_.GetPlayer(0).Position(), (Point{36, 244}));
    EXPECT_EQ(match_.GetPlayer(0).State(), PlayerState::Normal);
    const Ball& ball = match_.GetBall();
    // The two serving places mirror each other on the 432 wide court: 432 - 56 = 376.
    EXPECT_EQ(std::make_tuple(ball.X(), ball.Y(), ball.Vx(), ball.Vy()),
              std::make_tuple(side == 1 ? 376 : 56, 0, 0, 1));
  }
}

TEST_F(MatchTest, TheOpeningGrowsGoAndHoldsEveryoneStillForSeventyOneFrames) {
  ASSERT_EQ(match_.StartMatch(1, 1, 15), 1);  // computer puffins would move if they ran
  struct Banner {
    int32_t t;
    Rect rect;
  };
  // The sizes fit a half width of 48t/25 and a half height of 12t/25, each rounded down before
  // doubling. At t = 3 that is 5 and 1, so the banner is 10 by 2, its left edge at 216 - 5 = 211
  // and its top at 50 + 2 = 52. Keep the entries in order of t: the loop waits for one before it
  // looks at the next.
  const Banner banners[] = {{0, {216, 50, 0, 0}},
                            {2, {213, 50, 6, 0}},
                            {3, {211, 52, 10, 2}},
                            {50, {120, 98, 192, 48}},
                            {70, {82, 116, 268, 66}}};
  size_t next = 0;
  for (int32_t t = 0; t <= 70; ++t) {
    ASSERT_EQ(match_.Phase(), MatchPhase::Opening);
    ASSERT_EQ(Step(), 0);
    EXPECT_EQ(match_.GetBall().Y(), 0);
    EXPECT_EQ(match_.GetPlayer(0).Position(), (Point{36, 244}));
    EXPECT_EQ(match_.GetPlayer(1).Position(), (Point{396, 244}));
    ASSERT_EQ(match_.Dirty().Count(), 4) << "the banner and three shadows";
    if (next < std::size(banners) && banners[next].t == t) {
      EXPECT_EQ(match_.Dirty().At(0), banners[next].rect) << "t = " << t;
      ++next;
    }
  }
  EXPECT_EQ(match_.Phase(), MatchPhase::Rally);
  // The serve left the ball with a downward speed of 1, so the first frame of play moves it from 0
  // to 1. The banner's rectangle is gone and only the three shadows are recorded.
  Step();
  EXPECT_EQ(match_.GetBall().Y(), 1) << "play starts in the next frame";
  EXPECT_EQ(match_.Dirty().Count(), 3);
}

TEST_F(MatchTest, ALandingScoresForTheSideItMissed) {
  struct Case {
    int32_t x;
    int32_t wantLeft, wantRight, wantServing;
  };
  // The middle line is at 216, and a ball exactly on it counts as landing on the left: 216 gives
  // the point to the right side, 217 to the left. The side that scores serves next, with 1 meaning
  // the right.
  const Case cases[] = {{217, 1, 0, 0}, {216, 0, 1, 1}, {100, 0, 1, 1}, {400, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
    ScoreAt(c.x);
    EXPECT_EQ(match_.GetBall().X(), c.x);
    EXPECT_EQ(match_.LeftScore(), c.wantLeft);
    EXPECT_EQ(match_.RightScore(), c.wantRight);
    EXPECT_EQ(match_.ServingSide(), c.wantServing);
    EXPECT_EQ(match_.PhaseTimer(), 0);
  }
}

TEST_F(MatchTest, TheSixSlowFramesAskForTwoHundredMillisecondsEachAndNeverSleep) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  ScoreAt(300);
  const uint32_t before = platform::timeGetTime();
  std::vector<uint32_t> waits;
  // WaitMs is read after each step and belongs to the frame just run. Frames 0 to 5 ask for 200
  // ms, 1.2 seconds in all; going on to t = 11 shows that the wait is dropped for the rest of the
  // pause and for the serve.
  for (int32_t t = 0; t <= 11; ++t) {
    Step();
    waits.push_back(match_.WaitMs());
  }
  EXPECT_EQ(waits, (std::vector<uint32_t>{200, 200, 200, 200, 200, 200, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(platform::timeGetTime(), before) << "the loop keeps the wait, not the step";
  // The same first slow frame is reached again, this time in quiet mode, where it must ask for no
  // wait at all.
  match_.SetQuiet(true);
  ScoreAt(300);
  Step();
  EXPECT_EQ(match_.WaitMs(), 0u) << "a tick run again after a rollback";
}

TEST_F(MatchTest, BetweenPointsTheBallPlaysOnSlowlyThenThePictureStandsStill) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  ScoreAt(300);
  int32_t lastY = match_.GetBall().Y();
  for (int32_t t = 0; t <= 5; ++t) {
    if (t == 2) {
      match_.BallForTest().Reset(100, 250, 0, 5);  // lands in the right half: no point
    }
    Step();
    EXPECT_NE(match_.GetBall().Y(), lastY) << "t = " << t;
    lastY = match_.GetBall().Y();
  }
  // The ball dropped at x = 100 came down left of the middle line, which would give the right side
  // a point in a rally. The score staying 1 to 0 shows that a landing during the pause does not
  // count.
  EXPECT_EQ(match_.LeftScore(), 1);
  EXPECT_EQ(match_.RightScore(), 0);
  EXPECT_EQ(match_.Phase(), MatchPhase::PointPause);

  const std::vector<uint8_t> still = FrontPixels();
  // Taken after t = 5, the last frame that draws. In the still frames the recorded rectangles must
  // stay in the list, because emptying it would mean that the background had been put back over
  // the picture.
  const int32_t shadows = match_.Dirty().Count();
  for (int32_t t = 6; t <= 10; ++t) {
    Step();
    EXPECT_EQ(match_.GetBall().Y(), lastY);
    EXPECT_EQ(match_.Dirty().Count(), shadows) << "nothing restored";
    EXPECT_TRUE(FrontPixels() == still) << "nothing drawn at t = " << t;
  }
}

TEST_F(MatchTest, TheFadesBetweenPointsShow230DownTo105ThenFadeInFrom16) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  ScoreAt(300);
  std::vector<int32_t> shown;
  for (int32_t t = 0; t <= 13; ++t) {
    Step();
    // Step only sets the fades up; without this call the levels would not move, since the test
    // presents nothing.
    front_.AdvanceFades();  // what presenting the frame does
    shown.push_back(front_.GetLevel(0));
    EXPECT_EQ(front_.GetLevel(1), front_.GetLevel(0)) << "both halves fade together";
  }
  // Six drops of 25 starting at t = 5 take 255 down to 105 at t = 10. The 16 at t = 11 fits a fade
  // that starts again from 0 and rises by 16 a frame, in the same frame as the serve.
  EXPECT_EQ(shown, (std::vector<int32_t>{255, 255, 255, 255, 255, 230, 205, 180, 155, 130, 105, 16,
                                         32, 48}));
}

TEST_F(MatchTest, TheWinnerServesAfterThePauseAndReadyBlinksForThirtyFrames) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  ScoreAt(100);  // the right side wins the point
  for (int32_t t = 0; t <= 10; ++t) {
    Step();
  }
  Step();  // t = 11: the serve, and the first frame of Ready
  EXPECT_EQ(match_.Phase(), MatchPhase::Ready);
  // The serving frame counts as t = 1 of Ready and has already moved the timer on, which is why
  // the loop below starts at 2.
  EXPECT_EQ(match_.PhaseTimer(), 2);
  const Ball& ball = match_.GetBall();
  EXPECT_EQ(std::make_tuple(ball.X(), ball.Y(), ball.Vx(), ball.Vy()),
            std::make_tuple(376, 0, 0, 1));
  EXPECT_EQ(match_.GetPlayer(0).Position(), (Point{36, 244}));

  std::vector<int32_t> shownAt;
  for (int32_t t = 2; t <= 30; ++t) {
    ASSERT_EQ(match_.Phase(), MatchPhase::Ready);
    // Both sides hold a direction, jump and press power, so a puffin that read its input in this
    // phase would leave its place.
    Step({1, -1, 1, 0}, {-1, -1, 1, 0});
    EXPECT_EQ(match_.GetBall().Y(), 0);
    EXPECT_EQ(match_.GetPlayer(0).Position(), (Point{36, 244})) << "no one moves in Ready";
    if (match_.Dirty().Count() == 4) {
      shownAt.push_back(t);
      EXPECT_EQ(match_.Dirty().At(0), (Rect{176, 38, 80, 24}));
    }
  }
  // The banner shows when t / 5, rounded down, is odd: 7 / 5 = 1 shows it, 12 / 5 = 2 hides it.
  // That makes three blinks of five frames before play begins.
  EXPECT_EQ(shownAt, (std::vector<int32_t>{5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 25, 26, 27, 28, 29}));
  EXPECT_EQ(match_.Phase(), MatchPhase::Rally);
}

TEST_F(MatchTest, ReachingThePointsToWinSetsGameSetWithTheTimerAtFive) {
  struct Case {
    const char* what;
    int32_t pointsToWin, left, right, landX;
    int32_t wantLeft, wantRight;
    PlayerState wantLeftPose, wantRightPose;
  };
  // Each case starts one point short for the side about to score. In the last one 10 to 9 is
  // enough, so a lead of one point ends the match.
  const Case cases[] = {
      {"left reaches 15", 15, 14, 10, 300, 15, 10, PlayerState::Win, PlayerState::Lose},
      {"right reaches 5", 5, 3, 4, 216, 3, 5, PlayerState::Lose, PlayerState::Win},
      {"no margin of two", 10, 9, 9, 217, 10, 9, PlayerState::Win, PlayerState::Lose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(match_.StartMatch(0, 0, c.pointsToWin), 1);
    match_.SetScoresForTest(c.left, c.right);
    LandNextFrameAt(c.landX);
    Step();
    EXPECT_EQ(match_.LeftScore(), c.wantLeft);
    EXPECT_EQ(match_.RightScore(), c.wantRight);
    EXPECT_EQ(match_.Phase(), MatchPhase::GameSet);
    EXPECT_EQ(match_.PhaseTimer(), 5);
    EXPECT_EQ(match_.GetPlayer(0).IsWinner(), c.wantLeftPose == PlayerState::Win ? 1 : 0);

    // The winner is known in the landing frame, but the poses are checked only after this further
    // frame has run.
    Step();
    // The banner starts wider than the 432 pixel screen and is recorded unclipped, hence the left
    // edge at -4. It shrinks around a fixed centre: -4 + 220 and 168 + 48 are both 216, and 8 + 54
    // and 50 + 12 are both 62.
    EXPECT_EQ(match_.Dirty().At(0), (Rect{-4, 8, 440, 108})) << "Game Set! at t = 5";
    EXPECT_EQ(match_.GetPlayer(0).State(), c.wantLeftPose);
    EXPECT_EQ(match_.GetPlayer(1).State(), c.wantRightPose);

    // The ball keeps bouncing and nothing more scores; from t = 50 the banner stands still.
    int32_t t = 6;
    for (; t < 50; ++t) {
      Step();
    }
    Step();
    EXPECT_EQ(match_.Dirty().At(0), (Rect{168, 50, 96, 24}));
    // Here t is the timer value that the next step will run. The loop covers 51 to 209, which
    // leaves the frame at 210 to the check after it.
    for (++t; t < 210; ++t) {
      ASSERT_EQ(Step(), 0);
      ASSERT_EQ(match_.Phase(), MatchPhase::GameSet) << "t = " << t;
    }
    EXPECT_EQ(Step(), 0) << "the frame in which the timer passes 210 is still drawn";
    EXPECT_EQ(match_.Phase(), MatchPhase::Over);
    EXPECT_EQ(match_.LeftScore(), c.wantLeft);
    EXPECT_EQ(match_.RightScore(), c.wantRight);
    // The phase turns to Over one frame before Step reports it, so a caller that watches the
    // return value gets one more call.
    EXPECT_EQ(Step(), 1);
  }
}

TEST_F(MatchTest, APowerPressEndsGameSetOnlyOnceTheTimerIsPastSeventy) {
  for (const int32_t pressAt : {69, 70}) {
    SCOPED_TRACE(pressAt);
    // With one point to win, a single landing is enough to reach Game Set!.
    ASSERT_EQ(match_.StartMatch(0, 0, 1), 1);
    LandNextFrameAt(300);
    Step();
    ASSERT_EQ(match_.Phase(), MatchPhase::GameSet);
    while (match_.PhaseTimer() < pressAt) {
      Step();
    }
    // A press with the timer at 69 is ignored and one at 70 ends the match, which fits a timer
    // that moves on to 71 before it is compared with 70. Even then this step returns 0, and only
    // the phase shows the end.
    EXPECT_EQ(Step({}, kPower), 0);
    EXPECT_EQ(match_.Phase(), pressAt == 70 ? MatchPhase::Over : MatchPhase::GameSet);
  }
}

TEST_F(MatchTest, APuffinHitsOncePerTouch) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  match_.SetPhaseForTest(MatchPhase::Rally, 0);
  match_.PlayerForTest(0).PlaceForTest(100, 244, 0, PlayerState::Normal);
  // A motionless ball straight above the puffin keeps the numbers simple: the hit sends it up at
  // 15, the next frame moves it to 230 - 15 = 215 and gravity eases the speed to -14, and the one
  // after brings it to 201. Without the latch, the touch at 215 would count as another hit.
  match_.BallForTest().Reset(100, 230, 0, 0);

  Step();
  EXPECT_EQ(match_.GetPlayer(0).Latch(), 1);
  EXPECT_EQ(match_.GetBall().Vy(), -15) << "the hit";
  Step();  // the ball at y = 215 still touches the puffin
  EXPECT_EQ(match_.GetBall().Y(), 215);
  EXPECT_EQ(match_.GetBall().Vy(), -14) << "no second hit while the latch is set";
  EXPECT_EQ(match_.GetPlayer(0).Latch(), 1);
  Step();  // y = 201: out of reach
  EXPECT_EQ(match_.GetPlayer(0).Latch(), 0);
  EXPECT_EQ(match_.GetPlayer(1).Latch(), 0);
}

TEST_F(MatchTest, WhenBothPuffinsTouchTheLeftHitComesFirst) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  match_.SetPhaseForTest(MatchPhase::Rally, 0);
  // The left puffin smashes down, then the right one's normal hit overwrites the speed.
  match_.PlayerForTest(0).PlaceForTest(184, 244, 0, PlayerState::PowerHit);
  match_.PlayerForTest(0).SetAnimationForTest(0, 5, 1);
  match_.PlayerForTest(1).PlaceForTest(248, 244, 0, PlayerState::Normal);
  // The ball is midway between the puffins, 32 pixels from each, so both touch it in the same
  // frame.
  match_.BallForTest().Reset(216, 214, 0, 0);

  Step({0, 1, 0, 0}, {});
  EXPECT_EQ(match_.GetPlayer(0).Latch(), 1);
  EXPECT_EQ(match_.GetPlayer(1).Latch(), 1);
  EXPECT_EQ(match_.GetBall().Vx(), -10);
  // A normal hit on a still ball gives -15, so -30 can only come from the speed the smash had just
  // set, turned upward. The sideways speed points away from the right puffin and the power trail
  // is off, so the right hit had the last word.
  EXPECT_EQ(match_.GetBall().Vy(), -30) << "right after left: -|2 x 15|";
  EXPECT_EQ(match_.GetBall().PowerTrail(), 0);
}

TEST_F(MatchTest, ADemonstrationEndsInItsNinehundredthFrame) {
  ASSERT_EQ(match_.StartMatch(1, 1, 15), 1);
  for (int32_t frame = 1; frame < 900; ++frame) {
    ASSERT_EQ(Step(), 0) << "frame " << frame;
  }
  EXPECT_EQ(match_.DemoTimer(), 1);
  // Running out of time ends the match within the same step: it returns 1 at once, unlike the end
  // of Game Set!, which takes one more call.
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(match_.Phase(), MatchPhase::Over);
  EXPECT_EQ(match_.DemoTimer(), 0);
}

TEST_F(MatchTest, APowerPressEndsOnlyADemonstrationAtOnce) {
  struct Case {
    const char* what;
    int32_t left, right;
    bool wantOver;
  };
  const Case cases[] = {
      {"demonstration", 1, 1, true}, {"one player", 0, 1, false}, {"two players", 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(match_.StartMatch(c.left, c.right, 15), 1);
    // These 119 frames carry each match past its 71 frame opening, so the press is tried outside
    // that phase.
    for (int32_t frame = 1; frame < 120; ++frame) {
      ASSERT_EQ(Step(), 0);
    }
    ASSERT_NE(match_.Phase(), MatchPhase::Opening);
    EXPECT_EQ(Step(kPower, {}), c.wantOver ? 1 : 0);
    EXPECT_EQ(match_.Phase() == MatchPhase::Over, c.wantOver);
  }
}

TEST_F(MatchTest, EachFrameRecordsShadowsOnTheSandAndDrawsTheBallOverThePuffins) {
  ASSERT_EQ(match_.StartMatch(0, 0, 15), 1);
  match_.SetPhaseForTest(MatchPhase::Rally, 0);
  match_.PlayerForTest(0).PlaceForTest(120, 150, -3, PlayerState::Jump);
  // The ball is kept well away from both puffins, so the three shadows do not overlap and each can
  // be compared with the picture on its own.
  match_.BallForTest().Reset(300, 40, 0, 0);
  Step();
  // Positions are read after the step, because the shadows are drawn where that frame has moved
  // everything.
  const int32_t lx = match_.GetPlayer(0).X();
  const int32_t rx = match_.GetPlayer(1).X();
  const int32_t bx = match_.GetBall().X();
  ASSERT_EQ(match_.Dirty().Count(), 3);
  EXPECT_EQ(match_.Dirty().At(0), (Rect{lx - 16, 269, 64, 64})) << "even for a puffin in the air";
  EXPECT_EQ(match_.Dirty().At(1), (Rect{rx - 16, 269, 64, 64}));
  EXPECT_EQ(match_.Dirty().At(2), (Rect{bx - 20, 269, 40, 40}));
  EXPECT_EQ(match_.GetPlayer(0).Dirty().Count(), 1);
  EXPECT_EQ(match_.GetPlayer(1).Dirty().Count(), 1);

  Bitmap shadow;
  ASSERT_EQ(shadow.LoadResource(IDB_SHADOW), 1);
  int32_t seen = 0;
  for (int32_t j = 0; j < 8; ++j) {
    for (int32_t i = 0; i < 32; ++i) {
      const uint8_t want = test::PixelAt(shadow.View(), i, j);
      // Pixel value 0 is transparent and leaves the court visible, so it is skipped. Counting the
      // others guards against a blank picture, with which the loop would pass without comparing
      // anything.
      if (want != 0) {
        EXPECT_EQ(test::PixelAt(front_.View(), lx - 16 + i, 269 + j), want);
        EXPECT_EQ(test::PixelAt(front_.View(), bx - 20 + i, 269 + j), want);
        ++seen;
      }
    }
  }
  EXPECT_GT(seen, 0);

  // The ball over the left puffin: wherever the ball's picture has a pixel, it shows.
  match_.BallForTest().Reset(lx + 10, match_.GetPlayer(0).Y() - 30, 0, 0);
  Step();
  Bitmap ballSheet;
  ASSERT_EQ(ballSheet.LoadResource(IDB_BALL), 1);
  const int32_t x0 = match_.GetBall().X() - 20;
  const int32_t y0 = match_.GetBall().Y() - 20;
  // The sheet holds the ball's pictures side by side, 40 pixels wide, so rotation 2 starts at
  // column 80. It is read after the step, as that is the one just drawn.
  const int32_t sx = 40 * match_.GetBall().Rotation();
  int32_t mismatches = 0;
  for (int32_t j = 0; j < 40; ++j) {
    for (int32_t i = 0; i < 40; ++i) {
      const uint8_t want = test::PixelAt(ballSheet.View(), sx + i, j);
      // Mismatches are summed so that a wrong drawing order gives one failure instead of up to
      // 1600.
      mismatches += want != 0 && test::PixelAt(front_.View(), x0 + i, y0 + j) != want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The state the runner prints after a frame.
using Trace = std::vector<std::vector<int32_t>>;

// The ball's x has to stay at index 4, where the replay test looks it up. The generator's state
// comes last, so an extra or missing draw shows in the frame where it happens, even before
// anything on the court differs.
std::vector<int32_t> Line(const Match& m) {
  const Ball& b = m.GetBall();
  const Player& l = m.GetPlayer(0);
  const Player& r = m.GetPlayer(1);
  return {static_cast<int32_t>(m.Phase()),
          m.PhaseTimer(),
          m.LeftScore(),
          m.RightScore(),
          b.X(),
          b.Y(),
          b.Vx(),
          b.Vy(),
          static_cast<int32_t>(l.State()),
          l.X(),
          l.Y(),
          static_cast<int32_t>(r.State()),
          r.X(),
          r.Y(),
          static_cast<int32_t>(RandomState())};
}

TEST_F(MatchTest, TwoDemonstrationsReplayAlikeAndNoListOverflows) {
  // The lambda returns nothing because ASSERT needs a void function, so the frames come back
  // through `trace`. It seeds the generator itself, right before StartMatch, so nothing drawn
  // earlier can make the two runs differ.
  auto run = [](Match& match, Surface& front, Trace* trace) {
    SetRandomState(1);
    ASSERT_EQ(match.StartMatch(1, 1, 15), 1);
    PlayerInput inputs[2] = {};
    int32_t over = 0;
    while (over == 0) {
      inputs[0] = inputs[1] = {};
      over = match.Step(inputs);
      front.AdvanceFades();
      trace->push_back(Line(match));
      ASSERT_LE(match.Dirty().Count(), 4);
      // The last frame only restores.
      ASSERT_EQ(match.GetPlayer(0).Dirty().Count(), over == 0 ? 1 : 0);
      ASSERT_EQ(match.GetPlayer(1).Dirty().Count(), over == 0 ? 1 : 0);
      ASSERT_LE(match.GetBall().Dirty().Count(), DirtyRectList::kCapacity);
      ASSERT_LE(match.GetCourt().Dirty().Count(), 41);
    }
  };
  Trace first;
  run(match_, front_, &first);
  const std::vector<uint8_t> firstPixels = FrontPixels();
  // A failed check inside `run` leaves only the lambda, so the length is checked here too before
  // the trace is used.
  ASSERT_EQ(first.size(), 900u);

  Surface front;
  Surface background;
  ASSERT_EQ(front.Create(nullptr, front_.BaseColours(), 432, 304), 1);
  ASSERT_EQ(background.Create(nullptr, front_.BaseColours(), 432, 304), 1);
  // The new surface needs the same two colour ranges as the fixture's, since the match fades both
  // halves of the palette.
  front.DefineRange(0, 0, 127);
  front.DefineRange(1, 128, 255);
  Match again;
  ASSERT_EQ(again.Init(&front, &background), 1);
  Trace second;
  run(again, front, &second);
  EXPECT_TRUE(first == second);
  const PixelView& v = front.View();
  EXPECT_EQ(std::memcmp(v.pixels, firstPixels.data(), firstPixels.size()), 0);

  int32_t crossings = 0;
  for (size_t i = 1; i < first.size(); ++i) {
    // Counts the frames in which the ball changes halves, for example from x = 210 to 220. Without
    // it, two equal traces of a ball that hardly moves would pass as well.
    crossings += (first[i - 1][4] > 216) != (first[i][4] > 216);
  }
  EXPECT_GT(crossings, 4) << "the computer players keep a rally going";
}

}  // namespace
}  // namespace pv
