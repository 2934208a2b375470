// SPDX-License-Identifier: GPL-3.0-or-later
// A puffin: its sprite sheet, staying in its half, the jump, the dive and the lying after it, the
// power hit, the standing swing, the end-of-match poses with the cheer, and its mirrored picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "PlayFixtures.h"
#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "core/Random.h"
#include "game/Player.h"
#include "platform/resources/resource_table.h"
#include "platform/sound/dsound.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

// Drives one real puffin through its frames and checks what each frame leaves: position, speed,
// state, column, and the effects logged by the headless sound backend. A test gets a puffin
// standing on the sand, or sets one up in mid-action through the ForTest setters, then feeds it
// inputs one Update at a time. Sounds are matched by the value the log gives them, so a test
// learns that value before the frames it wants to count. The frame numbers follow from
// whole-number steps: a run of 6, a dive of 8, and a fall that gains 1 per frame.
constexpr PlayerInput kNone{};
constexpr PlayerInput kUp{0, -1, 0, 0};
constexpr PlayerInput kLeft{-1, 0, 0, 0};
constexpr PlayerInput kRight{1, 0, 0, 0};
constexpr PlayerInput kPower{0, 0, 1, 0};

// Replaces three fields and leaves the second button as `input` had it. Vertical -1 is up and
// horizontal -1 is left, so With(kNone, -1, 0, 1) asks a standing puffin for a dive to the left.
PlayerInput With(PlayerInput input, int32_t horizontal, int32_t vertical, int32_t power) {
  input.horizontal = horizontal;
  input.vertical = vertical;
  input.powerHit = power;
  return input;
}

// Adds an open sound device and a way to step a puffin to the surfaces of PlayTest. Puffins are
// locals of the test body, so they are gone before TearDown closes the device.
class PlayerTest : public test::PlayTest {
 protected:
  void SetUp() override {
    test::PlayTest::SetUp();
    device_ = std::make_unique<SoundDevice>();
    // The handle 1 stands for no real window; it is merely a value that is not null.
    ASSERT_TRUE(
        device_->Open(reinterpret_cast<platform::HWND>(uintptr_t{1}), platform::DSSCL_NORMAL));
    // Starts the test with an empty log, so the counts below take in its own effects alone.
    platform::headless::Current().ClearEffectPlays();
  }
  void TearDown() override { device_.reset(); }

  // A human puffin standing on the sand at x.
  std::unique_ptr<Player> Standing(int32_t side, int32_t x) {
    auto player = std::make_unique<Player>();
    // Init has to succeed before the puffin has pictures. Reset comes last because it sets the
    // position, and it also takes a number from the shared random sequence, so a test that checks
    // random numbers must seed after this call.
    EXPECT_EQ(player->Init(&front_, &background_, side), 1);
    player->SetComputer(0);
    player->Reset(x, Player::kGroundY);
    return player;
  }

  // One frame with a copy of `input`; what the puffin left in the record is returned.
  PlayerInput Frame(Player& player, PlayerInput input) {
    // `input` is this function's own copy, so the shared constants can be passed in and a record
    // rewritten by Update is seen through the return value.
    EXPECT_EQ(player.Update(&input, other_, &ball_), 1);
    return input;
  }

  // How the effect log names a sound: play it once through an effect of its own. Clears the log.
  static uint64_t SoundOf(int32_t id) {
    WaveSound sound;
    EXPECT_TRUE(sound.LoadFromResourceId(id));
    sound.Play(0);
    // The play just made is the newest entry, so back() is the right one whatever was logged
    // before. Because the log is emptied afterwards, callers fetch these values first and run
    // their frames later.
    const uint64_t hash = platform::headless::Current().EffectPlays().back().sound;
    platform::headless::Current().ClearEffectPlays();
    return hash;
  }

  // Returns copies in the order played, so they stay valid when the log is cleared and index 0 is
  // the earliest play.
  static std::vector<platform::headless::EffectPlay> PlaysOf(uint64_t sound) {
    std::vector<platform::headless::EffectPlay> plays;
    for (const platform::headless::EffectPlay& play : platform::headless::Current().EffectPlays()) {
      if (play.sound == sound) {
        plays.push_back(play);
      }
    }
    return plays;
  }

  std::unique_ptr<SoundDevice> device_;
  // Handed to each Update as its second argument and the same in all these tests: the sand at the
  // far right of the court.
  Point other_{396, 244};
  // All zeros unless a test fills it in; the test of the computer puffin does, since its input
  // depends on the ball.
  BallSnapshot ball_{};
};

TEST_F(PlayerTest, InitCutsTheSheetAndRefusesASmallOrMissingOne) {
  Player player;
  ASSERT_EQ(player.Init(&front_, &background_, 1), 1);
  EXPECT_EQ(player.Side(), 1);
  struct Row {
    PlayerState state;
    int32_t left, top, columns;
  };
  // Dive and Lying share the row at 192: the dive takes the cells at 0 and 64, and lying those at
  // 128 and 192. Lying column 1 is therefore cut at 128 + 64 = 192.
  const Row rows[] = {
      {PlayerState::Normal, 0, 0, 5},     {PlayerState::Jump, 0, 64, 5},
      {PlayerState::PowerHit, 0, 128, 5}, {PlayerState::Dive, 0, 192, 2},
      {PlayerState::Lying, 128, 192, 2},  {PlayerState::Win, 0, 256, 5},
      {PlayerState::Lose, 0, 320, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    // Runs over all kColumns for each state, so the short rows are also checked to give null past
    // their last picture instead of a neighbour's cell.
    for (int32_t c = 0; c < Player::kColumns; ++c) {
      const SpriteFrame* frame = player.Frame(row.state, c);
      if (c >= row.columns) {
        EXPECT_EQ(frame, nullptr) << "column " << c << " was never cut";
        continue;
      }
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->GetRect(), (Rect{row.left + 64 * c, row.top, 64, 64}));
    }
  }

  // Sides are 0 for left and 1 for right; 2 is the first value past them.
  Player wrongSide;
  EXPECT_EQ(wrongSide.Init(&front_, &background_, 2), 0);

  struct Sheet {
    const char* what;
    int32_t width, height;
  };
  // Five columns of 64 need a width of 320, so 256 loses the last one. The lowest row cut ends at
  // 320 + 64 = 384, yet a height of 400 is still refused: Init asks for more height than these
  // rows use.
  const Sheet sheets[] = {{"too short", 320, 400}, {"too narrow", 256, 464}};
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.what);
    const std::vector<unsigned char> bytes = test::BlankBitmap(s.width, s.height);
    // The entry points into `bytes`, which lives for one pass of the loop, so the table is taken
    // back at the end of the same pass.
    const platform::EmbeddedResource table[] = {
        {"BITMAP", IDB_PUFFIN_SHEET, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size())}};
    platform::SetResourceTableForTesting(table);
    Player small;
    EXPECT_EQ(small.Init(&front_, &background_, 0), 0);
    platform::SetResourceTableForTesting({});
  }
  // Neither of the sizes refused above, but filed under the ball's id, so what fails here is the
  // lookup of the sheet.
  const std::vector<unsigned char> other = test::BlankBitmap(320, 464);
  const platform::EmbeddedResource withoutSheet[] = {
      {"BITMAP", IDB_BALL, nullptr, other.data(), static_cast<uint32_t>(other.size())}};
  platform::SetResourceTableForTesting(withoutSheet);
  Player missing;
  EXPECT_EQ(missing.Init(&front_, &background_, 0), 0);
  platform::SetResourceTableForTesting({});
}

// The two puffins draw from one sheet, read once; a puffin made after both are gone reads it
// again.
TEST_F(PlayerTest, BothPuffinsShareOneSheet) {
  // Valid only while one of the two puffins lives. It is not compared with the later sheet,
  // because a new allocation may land on the same address and the result would prove nothing.
  const Bitmap* first = nullptr;
  {
    Player left;
    Player right;
    ASSERT_EQ(left.Init(&front_, &background_, 0), 1);
    ASSERT_EQ(right.Init(&front_, &background_, 1), 1);
    first = left.Frame(PlayerState::Normal, 0)->GetBitmap();
    EXPECT_EQ(right.Frame(PlayerState::Normal, 0)->GetBitmap(), first);
    EXPECT_EQ(right.Frame(PlayerState::Lose, 4)->GetBitmap(), first);
  }
  Player later;
  ASSERT_EQ(later.Init(&front_, &background_, 0), 1);
  EXPECT_NE(later.Frame(PlayerState::Normal, 0)->GetBitmap(), nullptr);
}

TEST_F(PlayerTest, ResetStandsThePuffinAndDrawsOneLeeway) {
  auto player = Standing(0, 100);
  // Moves each value checked below away from its reset value, so a field that Reset forgot would
  // show.
  player->PlaceForTest(150, 120, -7, PlayerState::PowerHit);
  player->SetAnimationForTest(3, 4, -1);
  player->SetLatch(1);
  player->SetChase(1);

  // Takes one draw from a known seed and notes the state after it, then seeds again for Reset.
  // Equal end states mean Reset drew once, and the noted draw gives the leeway to expect.
  SetRandomState(12345);
  const int32_t draw = pv::random();
  const uint32_t afterOneDraw = RandomState();
  SetRandomState(12345);
  player->Reset(36, 244);
  EXPECT_EQ(player->Leeway(), draw % 5);
  EXPECT_EQ(RandomState(), afterOneDraw) << "exactly one draw";
  EXPECT_EQ(player->Position(), (Point{36, 244}));
  // The position is the middle of the 64 by 64 picture: 36 - 32 = 4 and 244 - 32 = 212.
  EXPECT_EQ(player->GetRect(), (Rect{4, 212, 64, 64}));
  EXPECT_EQ(player->Vy(), 0);
  EXPECT_EQ(player->State(), PlayerState::Normal);
  EXPECT_EQ(player->Column(), 0);
  EXPECT_EQ(player->AnimationTick(), 0);
  EXPECT_EQ(player->AnimationStep(), 1);
  EXPECT_EQ(player->Latch(), 0);
  EXPECT_EQ(player->Chase(), 1) << "the chase flag outlives a serve";
}

TEST_F(PlayerTest, SetComputerTakesOnlyZeroOrOneAndClearsTheEnd) {
  auto player = Standing(0, 100);
  player->EndMatch(1);
  // A refused value must change nothing, so the match stays over after it; the accepted 1 further
  // down clears both the end and the winner.
  EXPECT_EQ(player->SetComputer(2), 0);
  EXPECT_EQ(player->IsComputer(), 0);
  EXPECT_EQ(player->IsMatchOver(), 1);
  EXPECT_EQ(player->SetComputer(-1), 0);
  EXPECT_EQ(player->SetComputer(1), 1);
  EXPECT_EQ(player->IsComputer(), 1);
  EXPECT_EQ(player->IsMatchOver(), 0);
  EXPECT_EQ(player->IsWinner(), 0);
}

TEST_F(PlayerTest, WithoutInputOrSnapshotNothingMoves) {
  auto player = Standing(0, 100);
  // A direction is held so that a frame run by mistake would show as a step from 100 to 106.
  PlayerInput input = kRight;
  EXPECT_EQ(player->Update(nullptr, other_, &ball_), 0);
  EXPECT_EQ(player->Update(&input, other_, nullptr), 0);
  EXPECT_EQ(player->X(), 100);
  EXPECT_EQ(player->AnimationTick(), 0);
}

TEST_F(PlayerTest, AComputerPuffinHasItsRecordRewrittenFirst) {
  auto player = Standing(1, 300);
  player->SetComputer(1);
  ball_ = {300, 100, 0, 3, 300};
  // All four fields start non-zero, so a zero in the returned record was written by the computer
  // and not left over.
  const PlayerInput written = Frame(*player, PlayerInput{-1, 1, 1, 1});
  EXPECT_EQ(written.horizontal, 0) << "the puffin stands under the ball";
  EXPECT_EQ(written.powerHit, 0) << "no dive or shot for a ball above the puffin";
  EXPECT_EQ(written.secondButton, 0) << "the computer never presses the second button";
  EXPECT_EQ(player->X(), 300);
}

TEST_F(PlayerTest, StaysInsideItsOwnHalf) {
  struct Case {
    const char* what;
    int32_t side, x;
    PlayerInput input;
    int32_t wantX;
  };
  // A step is 6 and the limits are 32 to 184 on the left and 248 to 400 on the right. 180 + 6 =
  // 186 is pulled back to 184, and 250 - 6 = 244 is pushed out to 248. The inner limits lie 32,
  // half a picture, on either side of the middle at 216.
  const Case cases[] = {
      {"left puffin at the net", 0, 180, kRight, 184},
      {"left puffin at the wall", 0, 36, kLeft, 32},
      {"left puffin free", 0, 100, kRight, 106},
      {"right puffin at the net", 1, 250, kLeft, 248},
      {"right puffin at the wall", 1, 396, kRight, 400},
      {"right puffin free", 1, 300, kLeft, 294},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = Standing(c.side, c.x);
    Frame(*player, c.input);
    EXPECT_EQ(player->X(), c.wantX);
  }
}

// The speed runs from -16 to 16, one more per frame. The first 16 steps add up to 16 + 15 + ... +
// 1 = 136, the 17th is 0, and the next 16 bring the puffin back down, which makes 33.
TEST_F(PlayerTest, AJumpTakesThirtyThreeFramesAndHoldingUpJumpsAgain) {
  const uint64_t jumpSound = SoundOf(WAVE_JUMP);
  for (const bool holdUp : {false, true}) {
    SCOPED_TRACE(holdUp ? "up held" : "up let go");
    platform::headless::Current().ClearEffectPlays();
    auto player = Standing(0, 150);
    std::vector<int32_t> ys;
    std::vector<int32_t> columns;
    for (int32_t frame = 1; frame <= 33; ++frame) {
      Frame(*player, frame == 1 || holdUp ? kUp : kNone);
      ys.push_back(player->Y());
      columns.push_back(player->Column());
      EXPECT_EQ(player->State(), PlayerState::Jump) << "frame " << frame;
    }
    EXPECT_EQ(ys[0], 228);
    EXPECT_EQ(ys[15], 108) << "the top, 136 pixels above the sand";
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 108);
    EXPECT_EQ(ys[32], 244);
    // The 33rd step ends exactly on the sand with its speed unspent, and the state is still Jump.
    // Landing is noticed in the next frame, when a further step of 16 would pass 244.
    EXPECT_EQ(player->Vy(), 16);
    EXPECT_EQ((std::vector<int32_t>(columns.begin(), columns.begin() + 6)),
              (std::vector<int32_t>{1, 2, 0, 1, 2, 0}));

    // Frame 34 either lands or, with up held, takes off again at once, without a standing frame in
    // between.
    Frame(*player, holdUp ? kUp : kNone);
    if (holdUp) {
      EXPECT_EQ(player->State(), PlayerState::Jump);
      EXPECT_EQ(player->Y(), 228);
      EXPECT_EQ(player->Vy(), -15);
    } else {
      EXPECT_EQ(player->State(), PlayerState::Normal);
      EXPECT_EQ(player->Y(), 244);
      EXPECT_EQ(player->Vy(), 0);
      EXPECT_EQ(player->Column(), 0);
    }

    const std::vector<platform::headless::EffectPlay> jumps = PlaysOf(jumpSound);
    ASSERT_EQ(jumps.size(), holdUp ? 2u : 1u);
    // Pan is the distance from the middle of the court, 216, times 100, so x = 150 gives -6600.
    // Negative is left, as in DirectSound.
    EXPECT_EQ(jumps[0].pan, (150 - 216) * 100);
  }
}

TEST_F(PlayerTest, ADiveRunsTwelveFramesThenThePuffinLiesFiveMore) {
  const uint64_t jumpSound = SoundOf(WAVE_JUMP);
  auto player = Standing(0, 150);
  // Power with a direction on the sand starts the dive. This frame sets the speed to -5 but does
  // not yet rise.
  Frame(*player, With(kNone, -1, 0, 1));
  EXPECT_EQ(player->State(), PlayerState::Dive);
  EXPECT_EQ(player->X(), 144) << "the take-off frame still runs at 6";
  EXPECT_EQ(player->Vy(), -5);
  EXPECT_EQ(player->DiveDirection(), -1);
  ASSERT_EQ(PlaysOf(jumpSound).size(), 1u);
  // The pan uses the x after this frame's step, 144 and not 150.
  EXPECT_EQ(PlaysOf(jumpSound)[0].pan, (144 - 216) * 100);

  int32_t highest = 244;
  // The height changes by -5, -4 and so on up to 5, which is 11 steps and 5 + 4 + 3 + 2 + 1 = 15
  // pixels at the top. Step 11 is back at 244, and the 12th lands, having moved 12 * 8 = 96
  // sideways.
  for (int32_t frame = 1; frame <= 11; ++frame) {
    Frame(*player, kRight);  // the dive goes its own way
    highest = std::min(highest, player->Y());
    EXPECT_EQ(player->State(), PlayerState::Dive) << "frame " << frame;
    EXPECT_EQ(player->X(), 144 - 8 * frame);
  }
  EXPECT_EQ(highest, 229) << "a dive rises 15 pixels";
  Frame(*player, kRight);
  EXPECT_EQ(player->State(), PlayerState::Lying);
  EXPECT_EQ(player->X(), 144 - 96);
  EXPECT_EQ(player->Y(), 244);
  EXPECT_EQ(player->Vy(), 0);
  EXPECT_EQ(player->LyingCountdown(), Player::kLyingFrames);

  // Direction, up and power are all held, and none may act. The fifth frame returns the puffin to
  // Normal but still does not move it; the next input is obeyed one frame later.
  for (int32_t frame = 1; frame <= 5; ++frame) {
    Frame(*player, With(kNone, 1, -1, 1));
    EXPECT_EQ(player->X(), 48);
    EXPECT_EQ(player->Y(), 244);
    EXPECT_EQ(player->State(), frame < 5 ? PlayerState::Lying : PlayerState::Normal)
        << "frame " << frame;
  }
  Frame(*player, kRight);
  EXPECT_EQ(player->X(), 54);
}

TEST_F(PlayerTest, ADiveAtTheWallStopsThereAndKeepsDiving) {
  auto player = Standing(0, 40);
  Frame(*player, With(kNone, -1, 0, 1));
  // One running step, 40 - 6 = 34. The first dive step would reach 26 and is held at 32, while the
  // rise and fall go on and land in the usual 12th frame.
  EXPECT_EQ(player->X(), 34);
  for (int32_t frame = 1; frame <= 11; ++frame) {
    Frame(*player, kNone);
    EXPECT_EQ(player->X(), 32);
    EXPECT_EQ(player->State(), PlayerState::Dive);
  }
  Frame(*player, kNone);
  EXPECT_EQ(player->State(), PlayerState::Lying);
}

TEST_F(PlayerTest, APowerHitLastsTenFramesAndChainsWhileTheButtonIsHeld) {
  const uint64_t jumpSound = SoundOf(WAVE_JUMP);
  const uint64_t spikeSound = SoundOf(WAVE_SPIKE);
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "power held" : "power pressed once");
    platform::headless::Current().ClearEffectPlays();
    auto player = Standing(0, 160);
    // The hit needs the puffin in the air. The whole test takes 12 frames of a 33-frame jump, so
    // no landing cuts it short.
    Frame(*player, kUp);
    std::vector<int32_t> columns;
    for (int32_t frame = 1; frame <= 9; ++frame) {
      Frame(*player, frame == 1 || held ? kPower : kNone);
      EXPECT_EQ(player->State(), PlayerState::PowerHit) << "frame " << frame;
      columns.push_back(player->Column());
    }
    // The first picture stays for five frames and the other four for one each; the 10th frame ends
    // the hit.
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 2, 3, 4}));
    Frame(*player, held ? kPower : kNone);
    EXPECT_EQ(player->State(), PlayerState::Jump) << "back in the 10th frame";
    EXPECT_EQ(player->Column(), 0);
    // A held button starts the next hit one frame after the last one ended, so one Jump frame lies
    // between them and the spike sounds twice.
    Frame(*player, held ? kPower : kNone);
    EXPECT_EQ(player->State(), held ? PlayerState::PowerHit : PlayerState::Jump);

    const std::vector<platform::headless::EffectPlay> spikes = PlaysOf(spikeSound);
    ASSERT_EQ(spikes.size(), held ? 2u : 1u);
    EXPECT_EQ(spikes[0].pan, (160 - 216) * 100);
    EXPECT_EQ(PlaysOf(jumpSound).size(), 1u);
  }
}

TEST_F(PlayerTest, LandingEndsAPowerHit) {
  auto player = Standing(0, 100);
  Frame(*player, kUp);
  for (int32_t frame = 2; frame <= 30; ++frame) {
    Frame(*player, kNone);
  }
  // The hit is only in its fourth frame when the puffin lands in frame 34, far from its own end in
  // the 10th, so it is the landing that ends it.
  Frame(*player, kPower);  // frame 31: three frames before the landing
  EXPECT_EQ(player->State(), PlayerState::PowerHit);
  Frame(*player, kNone);
  Frame(*player, kNone);
  EXPECT_EQ(player->State(), PlayerState::PowerHit);
  Frame(*player, kNone);
  EXPECT_EQ(player->State(), PlayerState::Normal);
  EXPECT_EQ(player->Y(), 244);
  EXPECT_EQ(player->Column(), 0);
}

TEST_F(PlayerTest, ButtonsInOneFrameTakeEffectInStepOrder) {
  struct Case {
    const char* what;
    PlayerState state;
    int32_t y, vy;
    PlayerInput input;
    PlayerState wantState;
    int32_t wantY, wantVy;
  };
  // Each row is a single frame. Jumping is handled before the smash, so up and power together
  // leave the sand and hit at once. Landing is handled before the dive: from y = 244 with speed 16
  // the puffin comes down and takes off again with -5 in the same frame.
  const Case cases[] = {
      {"up and power on the sand: jump, then smash", PlayerState::Normal, 244, 0,
       With(kNone, 1, -1, 1), PlayerState::PowerHit, 228, -15},
      {"power without a direction on the sand", PlayerState::Normal, 244, 0, kPower,
       PlayerState::Normal, 244, 0},
      {"landing with power and a direction: dive", PlayerState::Jump, 244, 16,
       With(kNone, -1, 0, 1), PlayerState::Dive, 244, -5},
      {"landing from a power hit with power and a direction", PlayerState::PowerHit, 244, 16,
       With(kNone, 1, 0, 1), PlayerState::Dive, 244, -5},
      {"lying ignores everything", PlayerState::Lying, 244, 0, With(kNone, 1, -1, 1),
       PlayerState::Lying, 244, 0},
      {"a winner ignores everything", PlayerState::Win, 244, 0, With(kNone, 1, -1, 1),
       PlayerState::Win, 244, 0},
      {"a loser ignores everything", PlayerState::Lose, 244, 0, With(kNone, -1, -1, 1),
       PlayerState::Lose, 244, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = Standing(0, 100);
    player->PlaceForTest(100, c.y, c.vy, c.state);
    // Gives the lying row a countdown that does not run out in this one frame; otherwise the
    // puffin would already be standing.
    player->SetDiveForTest(1, 3);
    Frame(*player, c.input);
    EXPECT_EQ(player->State(), c.wantState);
    EXPECT_EQ(player->Y(), c.wantY);
    EXPECT_EQ(player->Vy(), c.wantVy);
    const bool still = c.state == PlayerState::Lying || c.state == PlayerState::Win ||
                       c.state == PlayerState::Lose;
    // A dive's take-off frame still moves by the running step of 6, so one formula serves the rows
    // that can move.
    EXPECT_EQ(player->X(), still ? 100 : 100 + 6 * c.input.horizontal);
  }
}

TEST_F(PlayerTest, StandingSwingsOneColumnEveryFourFrames) {
  auto player = Standing(1, 300);
  // Indexed by frame / 4, so the first change comes in frame 4 and the last index used is 40 / 4 =
  // 10. The ends 4 and 0 are shown once per pass, not twice.
  const int32_t swing[] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2};
  for (int32_t frame = 1; frame <= 40; ++frame) {
    Frame(*player, kNone);
    EXPECT_EQ(player->Column(), swing[frame / 4]) << "frame " << frame;
  }
}

TEST_F(PlayerTest, TheMatchEndTurnsAStandingPuffinIntoItsPose) {
  const uint64_t cheer = SoundOf(WAVE_WINNER);
  for (const int32_t winner : {1, 0}) {
    SCOPED_TRACE(winner == 1 ? "winner" : "loser");
    platform::headless::Current().ClearEffectPlays();
    auto player = Standing(0, 150);
    // Puts the puffin in the middle of a backward swing, so the pose has to start again from
    // column 0 by itself.
    player->SetAnimationForTest(3, 2, -1);
    player->EndMatch(winner);
    std::vector<int32_t> columns;
    for (int32_t frame = 1; frame <= 30; ++frame) {
      // From the first pose on, nothing the buttons say moves the puffin.
      Frame(*player, frame == 1 ? kNone : With(kNone, 1, -1, 1));
      EXPECT_EQ(player->State(), winner == 1 ? PlayerState::Win : PlayerState::Lose);
      EXPECT_EQ(player->X(), 150);
      columns.push_back(player->Column());
    }
    // One column every five frames, resting on the last one.
    for (int32_t i = 0; i < 30; ++i) {
      EXPECT_EQ(columns[i], std::min((i + 1) / 5, 4)) << "frame " << i + 1;
    }
    const std::vector<platform::headless::EffectPlay> cheers = PlaysOf(cheer);
    // The pose is held for all 30 frames, so one cheer means it sounds on entering the pose and
    // not while it lasts.
    ASSERT_EQ(cheers.size(), winner == 1 ? 1u : 0u);
    if (winner == 1) {
      EXPECT_EQ(cheers[0].pan, (150 - 216) * 100);
    }
  }
}

TEST_F(PlayerTest, APuffinLyingAtTheEndFinishesLyingThenPoses) {
  auto player = Standing(0, 100);
  player->PlaceForTest(100, 244, 0, PlayerState::Lying);
  // A countdown of 3 takes five updates to run out, the same five as after a real dive.
  player->SetDiveForTest(1, 3);
  player->EndMatch(0);
  for (int32_t frame = 1; frame <= 5; ++frame) {
    Frame(*player, kNone);
  }
  // The end of the match does not cut the lying short. The puffin is first Normal for one frame,
  // and the pose follows in the sixth.
  EXPECT_EQ(player->State(), PlayerState::Normal);
  Frame(*player, kNone);
  EXPECT_EQ(player->State(), PlayerState::Lose);
}

TEST_F(PlayerTest, ADiveCaughtByTheEndKeepsItsTimingAndShowsTheLastDivePicture) {
  auto player = Standing(0, 60);
  Frame(*player, With(kNone, 1, 0, 1));
  // Ends the match one frame into the dive, at x = 66. The 11 frames that follow reach 66 + 88 =
  // 154, still short of the net limit at 184.
  player->EndMatch(1);
  const SpriteFrame* lastDive = player->Frame(PlayerState::Dive, 1);
  ASSERT_NE(lastDive, nullptr);
  int32_t furthestColumn = 0;
  for (int32_t frame = 1; frame <= 11; ++frame) {
    Frame(*player, kNone);
    ASSERT_EQ(player->State(), PlayerState::Dive) << "frame " << frame;
    furthestColumn = std::max(furthestColumn, player->Column());
    // Column may count past the dive's two pictures, but the drawn column must stay at 1 or below,
    // since Frame gives null beyond that.
    EXPECT_LE(player->DrawnColumn(), 1);
    // Takes the previous picture off before the next is drawn. The dive moves 8 pixels a frame, so
    // leftovers would spoil the pixel comparison below.
    player->Dirty().Restore();
    player->Draw(&front_);
  }
  EXPECT_GE(furthestColumn, 2) << "the counter goes on past the two dive pictures";

  // The last drawn picture is the second dive picture, unmirrored for a dive to the right.
  const Rect at = player->GetRect();
  const Rect source = lastDive->GetRect();
  int32_t drawn = 0;
  for (int32_t j = 0; j < 64; ++j) {
    for (int32_t i = 0; i < 64; ++i) {
      const uint8_t want = test::PixelAt(lastDive->GetBitmap()->View(), source.x + i, source.y + j);
      // Pixels of value 0 are compared too, so the area around the figure must be empty as well.
      EXPECT_EQ(test::PixelAt(front_.View(), at.x + i, at.y + j), want);
      drawn += want != 0;
    }
  }
  // Guards against a blank picture, which would match without proving anything.
  EXPECT_GT(drawn, 0);

  Frame(*player, kNone);
  EXPECT_EQ(player->State(), PlayerState::Lying) << "lands in the 12th frame as always";
  for (int32_t frame = 1; frame <= 5; ++frame) {
    Frame(*player, kNone);
  }
  Frame(*player, kNone);
  EXPECT_EQ(player->State(), PlayerState::Win);
}

TEST_F(PlayerTest, DrawsItsPictureFacingTheNetOrItsDiveAndRecordsIt) {
  struct Case {
    const char* what;
    int32_t side;
    PlayerState state;
    int32_t diveDirection;
    int32_t column;
    bool wantMirror;
  };
  // The sheet's pictures face right. Standing, jumping and end poses are mirrored for the right
  // side; Dive and Lying go by the dive's direction, whichever side the puffin plays on.
  const Case cases[] = {
      {"left puffin standing", 0, PlayerState::Normal, 1, 2, false},
      {"right puffin standing", 1, PlayerState::Normal, 1, 2, true},
      {"right puffin jumping", 1, PlayerState::Jump, -1, 1, true},
      {"right puffin diving right", 1, PlayerState::Dive, 1, 0, false},
      {"left puffin diving left", 0, PlayerState::Dive, -1, 0, true},
      {"left puffin lying after a dive left", 0, PlayerState::Lying, -1, 0, true},
      {"right puffin lying after a dive left", 1, PlayerState::Lying, -1, 1, true},
      {"right puffin losing", 1, PlayerState::Lose, 1, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t x = c.side == 0 ? 100 : 330;
    auto player = Standing(c.side, x);
    player->PlaceForTest(x, 200, 0, c.state);
    player->SetDiveForTest(c.diveDirection, 0);
    player->SetAnimationForTest(c.column, 0, 1);
    EXPECT_EQ(player->Mirrored(), c.wantMirror ? 1 : 0);

    // Wipes the picture of the case before, since all cases draw on the same surface.
    front_.Clear();
    player->Draw(&front_);
    ASSERT_EQ(player->Dirty().Count(), 1);
    // The recorded area is the whole 64 by 64 picture around the position, so with y = 200 its top
    // is 168.
    EXPECT_EQ(player->Dirty().At(0), (Rect{x - 32, 168, 64, 64}));
    const SpriteFrame* frame = player->Frame(c.state, c.column);
    ASSERT_NE(frame, nullptr);
    const Rect source = frame->GetRect();
    int32_t mismatches = 0;
    for (int32_t j = 0; j < 64; ++j) {
      for (int32_t i = 0; i < 64; ++i) {
        // Mirroring reads the source row backwards: screen column 0 shows source column 63.
        const int32_t sx = source.x + (c.wantMirror ? 63 - i : i);
        const uint8_t want = test::PixelAt(frame->GetBitmap()->View(), sx, source.y + j);
        // Differences are counted and checked once, so a wrong picture gives one failure and not
        // thousands.
        mismatches += test::PixelAt(front_.View(), x - 32 + i, 168 + j) != want;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace pv
