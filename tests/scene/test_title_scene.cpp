// SPDX-License-Identifier: GPL-3.0-or-later
// The title sequence: the intro and its fades, the animation and its skip, the mode menu with its
// cursor, confirmation and time-out, the results it hands back, and where its pictures land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "audio/SoundDevice.h"
#include "gfx/Bitmap.h"
#include "gfx/Surface.h"
#include "platform/backends/headless/headless.h"
#include "platform/resources/resource_table.h"
#include "platform/sound/dsound.h"
#include "resources/ResourceIds.h"
#include "scene/TitleScene.h"

namespace pv {
namespace {

// The buffer holds the bottom row first, hence height - 1 - y. There is no range check;
// ExpectDrawn skips places outside the front before it calls this.
uint8_t PixelAt(const PixelView& v, int32_t x, int32_t y) {
  return v.pixels[(v.height - 1 - y) * v.width + x];
}

// powerHit is the press that ends the intro, skips the animation and confirms a menu item; the
// other fields keep their defaults.
PlayerInput Press() {
  PlayerInput in;
  in.powerHit = 1;
  return in;
}

// 1 moves the menu cursor down and -1 moves it up.
PlayerInput Vertical(int32_t v) {
  PlayerInput in;
  in.vertical = v;
  return in;
}

PlayerInput Horizontal(int32_t h) {
  PlayerInput in;
  in.horizontal = h;
  return in;
}

// Runs the title without a window or real sound: the headless platform records each effect played,
// and the tests compare those records with the two menu sounds. Each test begins with a fresh
// Reset, at the start of the intro's fade-in.
class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Install();
    device_ = std::make_unique<SoundDevice>();
    // The handle only has to be something other than null, as no real window stands behind it.
    ASSERT_TRUE(
        device_->Open(reinterpret_cast<platform::HWND>(uintptr_t{1}), platform::DSSCL_NORMAL));
    moveSound_ = SoundHash(WAVE_MENU_MOVE);
    selectSound_ = SoundHash(WAVE_MENU_SELECT);
    // Sounds are told apart by these values alone, so equal ones would let a test accept the wrong
    // sound.
    ASSERT_NE(moveSound_, selectSound_);
    // SoundHash plays each sound to learn its value, and those plays must not count in the tests.
    platform::headless::Current().ClearEffectPlays();

    Bitmap palette;
    ASSERT_EQ(palette.LoadResource(IDB_PALETTE), 1);
    for (Surface* s : {&front_, &background_}) {
      ASSERT_EQ(s->Create(nullptr, palette.ColourTable(), 432, 304), 1);
    }
    // Indexes 0 to 127 belong to the sprites and 128 to 255 to the tiles. The two halves fade
    // separately, and Reset already starts fades on both, so the ranges are defined before it.
    front_.DefineRange(0, 0, 127);
    front_.DefineRange(1, 128, 255);
    ASSERT_EQ(title_.Init(&front_, &background_), 1);
    ASSERT_EQ(title_.Reset(), 1);
  }
  void TearDown() override {
    // A test may end with its own table still set, either by design or because an ASSERT left it
    // early; the entries point into buffers local to that test.
    platform::SetResourceTableForTesting({});
    device_.reset();
  }

  // Identifies a sound by playing it and reading the newest record. This adds an entry to the list
  // of plays, so callers that count plays must clear it afterwards.
  static uint64_t SoundHash(int32_t id) {
    WaveSound sound;
    EXPECT_TRUE(sound.LoadFromResourceId(id));
    EXPECT_TRUE(sound.Play(0));
    return platform::headless::Current().EffectPlays().back().sound;
  }
  static std::vector<uint64_t> Played() {
    std::vector<uint64_t> sounds;
    for (const platform::headless::EffectPlay& play : platform::headless::Current().EffectPlays()) {
      sounds.push_back(play.sound);
    }
    return sounds;
  }

  // One frame as the controller runs it: the step, then the present that moves the fades on.
  int32_t Tick(PlayerInput left = {}, PlayerInput right = {}) {
    // Because the fades advance after the step, a level read after Tick is one stage further than
    // the step left it: a fade-out started at 255 already reads 239.
    const PlayerInput inputs[2] = {left, right};
    const int32_t result = title_.Step(inputs);
    front_.AdvanceFades();
    return result;
  }
  // From a fresh reset into the menu with one press to end the intro and one to skip.
  void SkipToMenu() {
    // The press that ends the intro is not a title frame yet. The second press is title frame 1,
    // and it already runs the menu once, so the highlight stands at 3 on return.
    Tick(Press());
    Tick(Press());
    ASSERT_EQ(title_.State(), TitleState::Menu);
  }

  std::unique_ptr<SoundDevice> device_;
  uint64_t moveSound_ = 0;
  uint64_t selectSound_ = 0;
  Surface front_;
  Surface background_;
  TitleScene title_;
};

// Checks that every visible pixel of `source` scaled into (x, y, w, h) of the front surface shows
// the source pixel that nearest-pixel sampling picks; pixels inside `hidden` are skipped (a
// later picture covers them). Returns how many pixels were checked.
int32_t ExpectDrawn(const PixelView& front, const Bitmap& picture, const Rect& source, int32_t x,
                    int32_t y, int32_t w, int32_t h, const Rect& hidden = {}) {
  // The scale is a whole number of 1024ths: a logo 276 wide squeezed to 185 gives 185 * 1024 / 276
  // = 686, and column 184 then samples source column 274. The rounding must be kept as it is,
  // since the comparison is exact to the pixel.
  const int32_t e = w * 1024 / source.width;
  const int32_t f = h * 1024 / source.height;
  // Rounding e down can make the division back come out larger than the source width. Here 185 *
  // 1024 / 686 is still 276, so the sampled rows stay in step.
  EXPECT_EQ(w * 1024 / e, source.width) << "a reduction this strong shifts the rows";
  int32_t checked = 0;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const int32_t dx = x + i;
      const int32_t dy = y + j;
      const bool covered = dx >= hidden.x && dx < hidden.x + hidden.width && dy >= hidden.y &&
                           dy < hidden.y + hidden.height;
      // Some pictures reach past the front on purpose, such as the sliding logo at x = 325 with
      // width 276, or the full burst that starts at y = -10.
      if (dx < 0 || dx >= 432 || dy < 0 || dy >= 304 || covered) {
        continue;
      }
      const uint8_t want =
          PixelAt(picture.View(), source.x + 1024 * i / e, source.y + 1024 * j / f);
      if (want == 0) {
        continue;  // transparent: whatever lies below shows
      }
      // Transparent, hidden and clipped pixels are not counted, so a caller that demands more than
      // 0 knows something was really compared.
      ++checked;
      if (PixelAt(front, dx, dy) != want) {
        // Stops at the first wrong pixel, so a misplaced picture gives one message instead of
        // thousands.
        ADD_FAILURE() << "pixel (" << dx << ", " << dy << ")";
        return checked;
      }
    }
  }
  return checked;
}

TEST_F(Title, TheIntroLastsHundredSixtyFiveFramesAndFadesOutFromTheHundredAndFirst) {
  for (int32_t range : {0, 1}) {
    EXPECT_EQ(front_.GetLevel(range), 0);  // fading in from black
    EXPECT_EQ(front_.Range(range).step, 8);
  }
  Bitmap intro;
  ASSERT_EQ(intro.LoadResource(IDB_INTRO), 1);
  // The picture is centred: (432 - 88) / 2 = 172 and (304 - 110) / 2 = 97. The two pixels checked
  // next lie just outside its left and right edges and must be black.
  EXPECT_GT(ExpectDrawn(front_.View(), intro, {0, 0, 88, 110}, 172, 97, 88, 110), 0);
  EXPECT_EQ(PixelAt(front_.View(), 171, 150), 0);
  EXPECT_EQ(PixelAt(front_.View(), 260, 150), 0);
  const std::vector<uint8_t> picture(front_.View().pixels, front_.View().pixels + 432 * 304);

  for (int32_t frame = 1; frame <= 165; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(Tick(), 0);
    ASSERT_EQ(title_.Phase(), TitleScene::kIntroPhase);
    ASSERT_EQ(title_.IntroCounter(), frame);
    if (frame == 100) {
      EXPECT_EQ(front_.GetLevel(0), 255);  // faded in long ago
      EXPECT_EQ(front_.Range(0).step, 0);
    }
    if (frame == 101) {
      for (int32_t range : {0, 1}) {
        // Frame 101 starts the fade-out and the same Tick advances it once: 255 - 16 = 239.
        EXPECT_EQ(front_.GetLevel(range), 239);
        EXPECT_EQ(front_.Range(range).step, -16);
      }
    }
  }
  // Nothing is drawn while the intro picture fades.
  EXPECT_EQ(std::memcmp(picture.data(), front_.View().pixels, picture.size()), 0);

  // The 166th step is the one that changes over to the title; it does not count as an idle frame.
  EXPECT_EQ(Tick(), 0);
  EXPECT_EQ(title_.Phase(), TitleScene::kTitlePhase);
  EXPECT_EQ(title_.State(), TitleState::BurstGrow);
  EXPECT_EQ(title_.IdleCounter(), 0);  // intro frames are not idle title frames
}

// Covers the three stages of the intro: fading in, fully visible or nearly so, and fading out. The
// press must replace whatever fade is running with the title's own.
TEST_F(Title, APressEndsTheIntroAtOnceFromEitherSide) {
  struct Case {
    const char* what;
    int32_t pressOnFrame;
    bool right;
  };
  const Case cases[] = {
      {"first frame, left", 1, false},
      {"while fading in, right", 40, true},
      {"while fading out, left", 110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(title_.Reset(), 1);
    for (int32_t frame = 1; frame < c.pressOnFrame; ++frame) {
      Tick();
    }
    const PlayerInput inputs[2] = {c.right ? PlayerInput{} : Press(),
                                   c.right ? Press() : PlayerInput{}};
    // Calls Step directly instead of Tick, so that the levels can be read before the first
    // advance; they are 0 here and the sprites reach 8 after it.
    EXPECT_EQ(title_.Step(inputs), 0);
    EXPECT_EQ(title_.Phase(), TitleScene::kTitlePhase);
    // The frame with the press is not counted as an intro frame, so a press on frame 40 leaves 39.
    EXPECT_EQ(title_.IntroCounter(), c.pressOnFrame - 1);
    // The sprites fade in from black; the tiles wait in black for the burst.
    EXPECT_EQ(front_.Range(0).step, 8);
    EXPECT_EQ(front_.GetLevel(0), 0);
    EXPECT_EQ(front_.Range(1).step, 0);
    EXPECT_EQ(front_.GetLevel(1), 0);
    const PixelView& v = front_.View();
    // The whole front is cleared to index 0, so nothing of the intro picture is left for the title
    // to fade in.
    EXPECT_EQ(std::count(v.pixels, v.pixels + 432 * 304, 0), 432 * 304);
    front_.AdvanceFades();
    EXPECT_EQ(front_.GetLevel(0), 8);
  }
}

TEST_F(Title, OnePressEndsTheIntroASecondSkipsTheAnimationAThirdConfirms) {
  Tick(Press());
  EXPECT_EQ(title_.Phase(), TitleScene::kTitlePhase);
  EXPECT_EQ(title_.State(), TitleState::BurstGrow);
  for (int32_t i = 0; i < 5; ++i) {
    Tick();
  }
  EXPECT_EQ(title_.State(), TitleState::BurstGrow);

  const PlayerInput inputs[2] = {{}, Press()};
  // Step without the advance shows that the skip itself sets both levels to 255, rather than a
  // fade getting there later.
  EXPECT_EQ(title_.Step(inputs), 0);
  EXPECT_EQ(title_.State(), TitleState::Menu);
  EXPECT_EQ(front_.GetLevel(0), 255);  // both at full level at once
  EXPECT_EQ(front_.GetLevel(1), 255);
  // Reset leaves the highlight at 2, and one menu frame makes it 3.
  EXPECT_EQ(title_.HighlightSize(), 3);  // the menu ran in the skipping frame
  front_.AdvanceFades();
  // Ending the intro and skipping the animation are silent; the first sound comes with the
  // confirmation.
  EXPECT_TRUE(Played().empty());

  EXPECT_EQ(Tick(Press()), 0);
  EXPECT_EQ(title_.State(), TitleState::Chosen);
  EXPECT_EQ(Played(), std::vector<uint64_t>{selectSound_});
  EXPECT_EQ(front_.Range(0).step, -16);
  EXPECT_EQ(front_.Range(1).step, -16);
}

TEST_F(Title, UntouchedTheAnimationRunsSeventyOneFramesAndTheDemoStartsOnFrame302) {
  struct Checkpoint {
    int32_t frame;
    TitleState state;
    int32_t logoCounter;
    int32_t burstCounter;
  };
  // The logo counter moves by 15 a frame: sliding from 200 on frame 30 to 5 on frame 43, squeezing
  // from 200 to 50, then stretching from 40 up to 280. The burst counter reaches 30 while growing
  // and then cycles from 0 to 8: 4 on frame 31, and 16 % 9 = 7 twelve frames later.
  const Checkpoint checkpoints[] = {
      {1, TitleState::BurstGrow, 0, 1},      {29, TitleState::BurstGrow, 0, 29},
      {30, TitleState::LogoSlide, 200, 30},  {31, TitleState::LogoSlide, 185, 4},
      {43, TitleState::LogoSlide, 5, 7},     {44, TitleState::LogoSqueeze, 200, 8},
      {54, TitleState::LogoSqueeze, 50, 0},  {55, TitleState::LogoStretch, 40, 1},
      {70, TitleState::LogoStretch, 265, 7}, {71, TitleState::Menu, 280, 8},
      {72, TitleState::Menu, 280, 0},
  };
  Tick(Press());  // the intro, cut short
  size_t next = 0;
  for (int32_t frame = 1; frame <= 301; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(Tick(), 0);
    // The tiles move two pixels a frame and repeat after 104, the tile size, so the offset is back
    // at 0 on frame 52.
    ASSERT_EQ(title_.ScrollOffset(), 2 * frame % 104);
    if (frame == 30) {
      EXPECT_EQ(front_.GetLevel(1), 8);  // the tiles start fading in as the burst is grown
    }
    // The table must stay in rising frame order: next moves on only when its frame comes up, so an
    // entry out of order would leave the ones after it unchecked.
    if (next < std::size(checkpoints) && checkpoints[next].frame == frame) {
      const Checkpoint& c = checkpoints[next++];
      EXPECT_EQ(title_.State(), c.state);
      EXPECT_EQ(title_.LogoCounter(), c.logoCounter);
      EXPECT_EQ(title_.BurstCounter(), c.burstCounter);
    }
  }
  EXPECT_EQ(title_.IdleCounter(), 301);
  EXPECT_EQ(title_.HighlightSize(), 10);
  // Frame 302 is the first to return something other than 0. The earlier frames are each checked
  // for 0 in the loop.
  EXPECT_EQ(Tick(), TITLE_DEMO);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(front_.Range(0).step, 0);  // no fade-out before a demonstration
}

TEST_F(Title, HeldDirectionsKeepTheDemoAwaySkippingDoesNot) {
  // Skipping the animation on title frame 10 leaves the count running from frame 1.
  Tick(Press());
  // The press on frame 10 does not restart the count, so the demonstration still comes after 301
  // frames from the start of the title.
  for (int32_t frame = 1; frame <= 301; ++frame) {
    ASSERT_EQ(Tick(frame == 10 ? Press() : PlayerInput{}), 0) << frame;
  }
  EXPECT_EQ(Tick(), TITLE_DEMO);

  // Up or down held on either side keeps the counter at 1; left and right do not.
  ASSERT_EQ(title_.Reset(), 1);
  SkipToMenu();
  for (int32_t frame = 0; frame < 400; ++frame) {
    // The left side holds down for 200 frames, then the right side holds up for another 200, well
    // past the usual time-out of 301.
    ASSERT_EQ(Tick(Vertical(frame < 200 ? 1 : 0), Vertical(frame < 200 ? 0 : -1)), 0) << frame;
    ASSERT_EQ(title_.IdleCounter(), 1);
  }
  // The counter stands at 1 after the last vertical frame, so 300 frames of left and right bring
  // it to 301 and the next one returns the demonstration.
  for (int32_t frame = 1; frame <= 300; ++frame) {
    ASSERT_EQ(Tick(Horizontal(1), Horizontal(-1)), 0) << frame;
  }
  EXPECT_EQ(Tick(), TITLE_DEMO);
}

TEST_F(Title, CursorMovesSoundAndRestartTheHighlightOnlyWhenTheItemChanges) {
  SkipToMenu();
  // The highlight grows by one a frame from 3 and stops at 10, so ten frames are enough to fill
  // it.
  for (int32_t i = 0; i < 10; ++i) {
    Tick();
  }
  EXPECT_EQ(title_.HighlightSize(), 10);

  struct Move {
    const char* what;
    int32_t left, right;
    int32_t cursor;
    bool restartsTheHighlight;
    size_t sounds;
  };
  // Up wins when both directions are held, whichever side holds it. The sounds column is a running
  // total over the rows, not the count for one move.
  const Move moves[] = {
      {"down", 1, 0, 1, true, 1},
      {"down again: no sound, no restart", 0, 1, 1, false, 1},
      {"up and down at once select item 0", -1, 1, 0, true, 2},
      {"down and up at once, already there", 1, -1, 0, false, 2},
      {"up at the top", -1, 0, 0, false, 2},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    // Twenty frames bring the highlight back to 10 after a restart, so the size after the next
    // move tells clearly whether it restarted.
    for (int32_t i = 0; i < 20; ++i) {
      Tick();  // the idle counter runs up in between
    }
    EXPECT_EQ(Tick(Vertical(m.left), Vertical(m.right)), 0);
    EXPECT_EQ(title_.Cursor(), m.cursor);
    EXPECT_EQ(title_.IdleCounter(), 1);
    EXPECT_EQ(Played(), std::vector<uint64_t>(m.sounds, moveSound_));
    // A restarted highlight already reads 3, because the frame that moves the cursor also grows it
    // once.
    EXPECT_EQ(title_.HighlightSize(), m.restartsTheHighlight ? 3 : 10);
  }
}

TEST_F(Title, TheChoiceBecomesTheModeOnTheFifteenthStepAfterConfirming) {
  struct Case {
    const char* what;
    bool twoPlayers;
    PlayerInput left, right;
    int32_t want;
  };
  // Left or right held by either side while the choice is confirmed turns the result into the
  // demonstration, for one player as well as for two. Otherwise the side that pressed decides the
  // value, and the second menu item adds TITLE_TWO_PLAYERS.
  const Case cases[] = {
      {"single player, left", false, Press(), {}, TITLE_LEFT_CONFIRMED},
      {"single player, right", false, {}, Press(), TITLE_RIGHT_CONFIRMED},
      {"two players, left", true, Press(), {}, TITLE_LEFT_CONFIRMED + TITLE_TWO_PLAYERS},
      {"two players, right", true, {}, Press(), TITLE_RIGHT_CONFIRMED + TITLE_TWO_PLAYERS},
      {"both at once count as the left", false, Press(), Press(), TITLE_LEFT_CONFIRMED},
      {"both at once, two players", true, Press(), Press(),
       TITLE_LEFT_CONFIRMED + TITLE_TWO_PLAYERS},
      {"left held by the other side", false, Press(), Horizontal(-1), TITLE_DEMO},
      {"right held while confirming two players", true, {0, 0, 1, 0}, {1, 0, 1, 0}, TITLE_DEMO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(title_.Reset(), 1);
    platform::headless::Current().ClearEffectPlays();
    SkipToMenu();
    if (c.twoPlayers) {
      Tick(Vertical(1));
    }
    // Moving the cursor to the second item has played the move sound, which would otherwise spoil
    // the check for a single select sound.
    platform::headless::Current().ClearEffectPlays();
    ASSERT_EQ(Tick(c.left, c.right), 0);
    ASSERT_EQ(title_.State(), TitleState::Chosen);
    // While the picture fades out, nothing the players do counts any more.
    PlayerInput everything{1, -1, 1, 1};
    int32_t step = 0;
    int32_t result = 0;
    // The limit of 40 keeps a title that returns no result from hanging the test; the step count
    // below then fails instead.
    while (result == 0 && step < 40) {
      ++step;
      result = Tick(everything, everything);
      EXPECT_EQ(title_.Cursor(), c.twoPlayers ? 1 : 0);
    }
    EXPECT_EQ(result, c.want);
    // The confirming Tick leaves the level at 239. Fourteen more leave 239 - 14 * 16 = 15, and the
    // fifteenth brings it to 0, so the result arrives with the last visible frame of the fade.
    EXPECT_EQ(step, 15);
    EXPECT_EQ(front_.GetLevel(0), 0);
    EXPECT_EQ(Played(), std::vector<uint64_t>{selectSound_});
  }
}

// The count would pass its limit during the fade-out. Once a choice is made the time-out no longer
// applies, and the chosen mode comes back instead of the demonstration.
TEST_F(Title, AChoiceJustBeforeTheTimeOutIsHonoured) {
  Tick(Press());
  for (int32_t frame = 1; frame <= 300; ++frame) {
    ASSERT_EQ(Tick(), 0);
  }
  ASSERT_EQ(Tick({}, Press()), 0);  // frame 301, the last before the demonstration
  int32_t result = 0;
  for (int32_t step = 0; step < 15 && result == 0; ++step) {
    result = Tick();
  }
  EXPECT_EQ(result, TITLE_RIGHT_CONFIRMED);
}

TEST_F(Title, AfterAMatchTheCursorIsBackOnTopAndTheTilesScrollOn) {
  SkipToMenu();
  Tick(Vertical(1));
  Tick(Press());
  int32_t result = 0;
  while (result == 0) {
    result = Tick();
  }
  ASSERT_EQ(result, TITLE_LEFT_CONFIRMED + TITLE_TWO_PLAYERS);
  const int32_t scroll = title_.ScrollOffset();
  // Skip, cursor move and confirmation are title frames 1 to 3, and the fade adds 15: 18 frames of
  // 2 pixels make 36.
  ASSERT_EQ(scroll, 2 * 18 % 104);  // confirmed on title frame 3

  ASSERT_EQ(title_.Reset(), 1);
  EXPECT_EQ(title_.Phase(), TitleScene::kIntroPhase);
  EXPECT_EQ(title_.IntroCounter(), 0);
  EXPECT_EQ(title_.State(), TitleState::BurstGrow);
  EXPECT_EQ(title_.Cursor(), 0);
  EXPECT_EQ(title_.HighlightSize(), 2);
  EXPECT_EQ(title_.IdleCounter(), 0);
  EXPECT_EQ(title_.LogoCounter(), 0);
  EXPECT_EQ(title_.BurstCounter(), 0);
  // Of the values checked here the scroll offset is the one that survives Reset.
  EXPECT_EQ(title_.ScrollOffset(), scroll);
  Tick(Press());
  Tick();
  // The press that ends the intro does not scroll; the title frame after it takes 36 to 38.
  EXPECT_EQ(title_.ScrollOffset(), scroll + 2);
}

TEST_F(Title, ThePicturesLandWhereTheyBelong) {
  Bitmap logo, burst, menu, caption, credits, tile;
  const std::pair<Bitmap*, int32_t> pictures[] = {{&logo, 119},    {&burst, 113},   {&menu, 125},
                                                  {&caption, 115}, {&credits, 126}, {&tile, 120}};
  for (const auto& [bitmap, id] : pictures) {
    ASSERT_EQ(bitmap->LoadResource(id), 1);
  }
  // The burst is drawn after the logo and covers it where they meet, so the logo and the
  // caption are checked only outside the burst's largest area.
  struct Check {
    int32_t frame;
    const char* what;
    const Bitmap* picture;
    Rect source;
    Rect destination;
    bool underTheBurst;
  };
  // All checks share one running title, so they must stay in rising frame order. The logo counter
  // gives its place or width: 185 on frame 31 means x = 140 + 185 = 325, and 115 on frame 60 means
  // a width of 115. The burst is centred on (100, 70) with half its width 80 * n / 30, so 22/30
  // gives 58 and a left edge at 42.
  const Check checks[] = {
      {10, "growing burst, 10/30", &burst, {0, 0, 160, 160}, {74, 44, 52, 52}, false},
      {31, "sliding logo", &logo, {0, 0, 276, 79}, {325, 80, 276, 79}, true},
      {45, "squeezed logo", &logo, {0, 0, 276, 79}, {140, 80, 185, 79}, true},
      {60, "stretching logo", &logo, {0, 0, 276, 79}, {140, 80, 115, 79}, true},
      {73, "pulsing burst, 22/30", &burst, {0, 0, 160, 160}, {42, 12, 116, 116}, false},
      {76, "pulsing burst at full size", &burst, {0, 0, 160, 160}, {20, -10, 160, 160}, false},
      {80, "logo", &logo, {0, 0, 276, 79}, {140, 80, 276, 79}, true},
      {80, "caption", &caption, {0, 0, 200, 32}, {170, 40, 200, 32}, true},
      {80, "selected item 0, full highlight", &menu, {0, 0, 120, 20}, {144, 174, 144, 40}, false},
      {80, "item 1", &menu, {0, 20, 120, 20}, {156, 214, 120, 20}, false},
      {80, "credits", &credits, {0, 0, 360, 20}, {36, 264, 360, 20}, false},
  };
  Tick(Press());
  int32_t frame = 0;
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    while (frame < c.frame) {
      Tick();
      ++frame;
      if (frame == 20) {
        // Outside the pictures the tiles cover everything, drifting up and to the left.
        const int32_t s = title_.ScrollOffset();
        for (int32_t y = 0; y < 264; ++y) {
          // Starts at column 184 because the burst reaches no further than 179, and stops above
          // row 264, where the credits line will stand. The logo has not appeared by frame 20.
          for (int32_t x = 184; x < 432; ++x) {
            ASSERT_EQ(PixelAt(front_.View(), x, y),
                      PixelAt(tile.View(), (x + s) % 104, (y + s) % 104))
                << x << ", " << y;
          }
        }
      }
    }
    const Rect& d = c.destination;
    // The count must be above 0, or a picture hidden by the burst or lying outside the front would
    // pass without a comparison.
    EXPECT_GT(ExpectDrawn(front_.View(), *c.picture, c.source, d.x, d.y, d.width, d.height,
                          c.underTheBurst ? Rect{20, -10, 160, 160} : Rect{}),
              0);
  }
}

// A BITMAP resource of the given size, every pixel index 1.
std::vector<uint8_t> PlainBitmap(int32_t width, int32_t height) {
  const int32_t stride = (width + 3) / 4 * 4;
  // 40 bytes of header, 256 colours of 4 bytes and then the rows, each padded to four bytes. The
  // header is copied over the filling afterwards.
  std::vector<uint8_t> bytes(1064 + static_cast<size_t>(stride * height), 1);
  platform::BITMAPINFOHEADER h{};
  // The colour count stays 0, which for 8 bits per pixel stands for the full 256 entries.
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  std::memcpy(bytes.data(), &h, sizeof h);
  return bytes;
}

// Walks through pictures that are missing or too small in one dimension, replacing one at a time,
// so each failure can be traced to that picture alone.
TEST_F(Title, InitFailsOnAMissingSurfaceOrAPictureItCannotUse) {
  TitleScene scene;
  EXPECT_EQ(scene.Init(nullptr, &background_), 0);
  EXPECT_EQ(scene.Init(&front_, nullptr), 0);
  EXPECT_EQ(scene.Reset(), 0);  // nothing to draw into

  struct Case {
    const char* what;
    int32_t id;
    int32_t width, height;  // 0: the picture is missing
  };
  const Case cases[] = {
      {"no logo", 119, 0, 0},
      {"no credits line", 126, 0, 0},
      {"a menu with one item strip", 125, 120, 20},
      {"a narrow tile", 120, 100, 104},
      {"a short burst", 113, 160, 156},
  };
  // Fetched before any replacement is set, so each round starts from the full list and changes one
  // entry.
  const auto embedded = platform::EmbeddedResources();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> small = PlainBitmap(c.width, c.height);
    std::vector<platform::EmbeddedResource> table;
    for (const platform::EmbeddedResource& r : embedded) {
      if (std::strcmp(r.type, "BITMAP") == 0 && r.id == c.id) {
        // Leaving the entry out of the copy is what makes the picture missing; the buffer built
        // for such a case goes unused.
        if (c.width == 0) {
          continue;
        }
        table.push_back({r.type, r.id, nullptr, small.data(), static_cast<uint32_t>(small.size())});
      } else {
        table.push_back(r);
      }
    }
    platform::SetResourceTableForTesting(table);
    TitleScene broken;
    EXPECT_EQ(broken.Init(&front_, &background_), 0);
    EXPECT_EQ(broken.Reset(), 0);
    const PlayerInput inputs[2] = {Press(), {}};
    // Even a press returns 0 and leaves the phase at the intro, so a scene that failed to start
    // does not advance.
    EXPECT_EQ(broken.Step(inputs), 0);
    EXPECT_EQ(broken.Phase(), TitleScene::kIntroPhase);
    platform::SetResourceTableForTesting({});
  }
  // The same pictures at their full size are fine.
  std::vector<uint8_t> big = PlainBitmap(124, 60);
  std::vector<platform::EmbeddedResource> table(embedded.begin(), embedded.end());
  for (platform::EmbeddedResource& r : table) {
    if (std::strcmp(r.type, "BITMAP") == 0 && r.id == IDB_TITLE_MENU) {
      // Only the copied table entry is redirected. big is 124 x 60 and therefore larger than the
      // menu's two strips of 120 x 20, which must be accepted.
      r.data = big.data();
      r.size = static_cast<uint32_t>(big.size());
    }
  }
  platform::SetResourceTableForTesting(table);
  // The same scene failed twice above for want of a surface, so this also shows that Init can be
  // tried again after a failure. The replaced table stays set until TearDown.
  EXPECT_EQ(scene.Init(&front_, &background_), 1);
  EXPECT_EQ(scene.Reset(), 1);
}

}  // namespace
}  // namespace pv
