// SPDX-License-Identifier: GPL-3.0-or-later
// The court: the composed picture on both surfaces, drifting and wrapping clouds, the wave line
// turning at top and bottom, the score digits, what the dirty list erases, and the exact order of
// the random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Point.h"
#include "core/Random.h"
#include "gfx/Bitmap.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"
#include "platform/resources/resource_table.h"
#include "resources/ResourceIds.h"
#include "scene/Court.h"

namespace pv {
namespace {

// Rows are stored bottom up, so row y counted from the top sits at height - 1 - y: in a picture
// 304 high, y = 0 reads buffer row 303. Width serves as the row length, and nothing checks the
// range, so callers must keep x and y inside the picture.
uint8_t PixelAt(const PixelView& v, int32_t x, int32_t y) {
  return v.pixels[(v.height - 1 - y) * v.width + x];
}

// The sizes are compared first, so memcmp runs only when both buffers hold the same number of
// bytes.
bool SamePixels(const Surface& a, const Surface& b) {
  const PixelView& va = a.View();
  const PixelView& vb = b.View();
  return va.width == vb.width && va.height == vb.height &&
         std::memcmp(va.pixels, vb.pixels, static_cast<size_t>(va.width) * va.height) == 0;
}

// The next `n` values the generator would give from its current state, leaving it unchanged.
std::vector<int32_t> UpcomingDraws(int32_t n) {
  const uint32_t saved = RandomState();
  std::vector<int32_t> draws;
  draws.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    draws.push_back(pv::random());
  }
  SetRandomState(saved);
  return draws;
}

// Counterpart of UpcomingDraws: a test that finds the generator in this state after a call has
// shown that the call took exactly n draws, neither more nor fewer.
uint32_t StateAfter(int32_t n) {
  const uint32_t saved = RandomState();
  for (int32_t i = 0; i < n; ++i) {
    pv::random();
  }
  const uint32_t after = RandomState();
  SetRandomState(saved);
  return after;
}

// Starts each test from a composed court with a fixed seed. Most tests then set clouds and wave by
// hand, predict the draws, run Animate and compare the front with the background, which serves as
// the clean picture. court_ is declared last, so it is destroyed before the surfaces whose
// addresses it was given.
class CourtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The colour values play no part here, because the tests compare palette indexes and not
    // colours.
    std::vector<platform::RGBQUAD> colours(256);
    ASSERT_EQ(front_.Create(nullptr, colours.data(), 432, 304), 1);
    ASSERT_EQ(background_.Create(nullptr, colours.data(), 432, 304), 1);
    ASSERT_EQ(pieces_.LoadResource(IDB_COURT), 1);
    ASSERT_EQ(digits_.LoadResource(IDB_DIGITS), 1);
    ASSERT_EQ(court_.Init(&front_, &background_), 1);
    // Seeding has to come before Compose, which draws the cloud positions; otherwise the starting
    // scene would depend on the tests run before.
    SetRandomState(12345);
    ASSERT_EQ(court_.Compose(), 1);
  }

  // Every cloud out of sight and the wave line below the picture for the next frame.
  void ParkScenery() {
    for (int32_t k = 0; k < Court::kCloudCount; ++k) {
      // One step takes such a cloud to x = -299. Even at its largest swell of 5 its right edge is
      // near -246, so it stays off the picture, and it is far from the wrap at 432, so it takes no
      // draws.
      court_.SetCloud(k, -300, 40, 1, 0);
    }
    // The next frame raises the offset to 2, which puts the pieces at 312 or lower, under the last
    // row 303. All clouds and the wave are overwritten here, so a test must set its own values
    // after this call.
    court_.SetWave(0, 2);
  }

  // The front shows `frame` of `bitmap` at (x, y) over the background, transparent index 0.
  void ExpectFrameAt(const Bitmap& bitmap, const Rect& frame, int32_t x, int32_t y) const {
    // There is no clipping: the caller must pass a frame that fits on the picture at (x, y),
    // cutting its height if need be.
    for (int32_t j = 0; j < frame.height; ++j) {
      for (int32_t i = 0; i < frame.width; ++i) {
        const uint8_t p = PixelAt(bitmap.View(), frame.x + i, frame.y + j);
        const uint8_t want = p != 0 ? p : PixelAt(background_.View(), x + i, y + j);
        // A failed ASSERT leaves this helper, not the test that called it, so the test goes on to
        // its next check.
        ASSERT_EQ(PixelAt(front_.View(), x + i, y + j), want) << "at " << i << ", " << j;
      }
    }
  }

  void ExpectBackgroundIn(const Rect& r) const {
    for (int32_t j = r.y; j < r.y + r.height; ++j) {
      for (int32_t i = r.x; i < r.x + r.width; ++i) {
        ASSERT_EQ(PixelAt(front_.View(), i, j), PixelAt(background_.View(), i, j))
            << "at " << i << ", " << j;
      }
    }
  }

  Surface front_;
  Surface background_;
  Bitmap pieces_;
  Bitmap digits_;
  Court court_;
};

TEST_F(CourtTest, ComposesTheSamePictureOnBothSurfacesInLayerOrder) {
  EXPECT_TRUE(SamePixels(front_, background_));
  const PixelView& court = background_.View();
  const PixelView& p = pieces_.View();
  struct Case {
    const char* what;
    int32_t x, y;    // on the court
    int32_t px, py;  // in bitmap 106
  };
  // The expected source is the tile's corner in the bitmap plus the position within a 16-pixel
  // tile. For x = 431 that is 431 % 16 = 15 and for y = 187 it is 11. The line tiles start at row
  // 264, so y = 270 reads row 6. The second sand row starts at 296, so y = 303 reads row 7 and the
  // tile's lower half is cut off.
  const Case cases[] = {
      {"sky", 5, 3, 16 + 5, 3},
      {"sky in the last tile column above the horizon", 431, 187, 16 + 15, 11},
      {"border row over the horizon strip", 35, 249, 88 + 3, 1},
      {"sand row", 7, 290, 7, 10},
      {"sand row cut at the bottom", 300, 303, 300 % 16, 7},
      {"left line end", 9, 270, 40 + 9, 6},
      {"line middle", 100, 266, 56 + 4, 2},
      {"right line end", 430, 277, 72 + 14, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PixelAt(court, c.x, c.y), PixelAt(p, c.px, c.py));
  }
  // The horizon strip lies whole over the sky down to the border row, except behind the post.
  for (int32_t y = 188; y < 248; ++y) {
    for (int32_t x = 0; x < 432; ++x) {
      if (x < 213 || x > 220) {
        ASSERT_EQ(PixelAt(court, x, y), PixelAt(p, x, 48 + y - 188)) << x << ", " << y;
      }
    }
  }
  // The post stands over whatever lies beneath: the court-line row at its foot, the sky at its
  // cap, with index 0 of its pieces leaving those showing through.
  for (int32_t i = 0; i < 13; ++i) {
    // Thirteen 8 x 8 pieces are stacked upwards from the foot: i = 0 has its top at 34 * 8 = 272
    // and i = 12, the cap, at 176. The cap comes from bitmap row 0, the other twelve from row 8.
    const int32_t pieceY = i == 12 ? 0 : 8;
    const int32_t top = (34 - i) * 8;
    for (int32_t j = 0; j < 8; ++j) {
      for (int32_t k = 0; k < 8; ++k) {
        const uint8_t piece = PixelAt(p, 32 + k, pieceY + j);
        if (piece != 0) {
          ASSERT_EQ(PixelAt(court, 213 + k, top + j), piece) << i << ": " << k << ", " << j;
        }
      }
    }
  }
  // Index 0 of the pieces is never the picture behind the post at its foot: the line tile shows.
  bool footShowsTheLine = false;
  for (int32_t j = 0; j < 8; ++j) {
    for (int32_t k = 0; k < 8; ++k) {
      if (PixelAt(p, 32 + k, 8 + j) == 0) {
        footShowsTheLine = true;
        // The line tile starts at row 264, so the foot at 272 lies over its row 8. Columns 213 to
        // 220 give tile columns 5 to 12.
        ASSERT_EQ(PixelAt(court, 213 + k, 272 + j), PixelAt(p, 56 + (213 + k) % 16, 8 + j));
      }
    }
  }
  // Without a transparent pixel in the piece the loop above would compare nothing and still pass.
  EXPECT_TRUE(footShowsTheLine) << "the post piece should have transparent pixels";
  EXPECT_EQ(court_.WaveOffset(), 0);
  EXPECT_EQ(court_.WaveVelocity(), 2);
}

// One scatter takes four draws for each of the ten clouds, so two take 80. The first 40 are used
// up but leave no trace in the final positions.
TEST_F(CourtTest, ComposeScattersTheCloudsTwiceAndKeepsTheSecondScatter) {
  SetRandomState(777);
  const std::vector<int32_t> d = UpcomingDraws(80);
  const uint32_t after = StateAfter(80);
  // Values other than the starting ones, so that the checks at the end prove Compose resets the
  // wave to 0 and 2.
  court_.SetWave(17, -1);
  ASSERT_EQ(court_.Compose(), 1);
  EXPECT_EQ(RandomState(), after);
  for (int32_t k = 0; k < Court::kCloudCount; ++k) {
    SCOPED_TRACE(k);
    // Skips the 40 draws of the first scatter; each cloud then reads its four in the order x, y,
    // speed, phase.
    const int32_t* c = &d[40 + 4 * k];
    EXPECT_EQ(court_.CloudX(k), c[0] % 432);
    EXPECT_EQ(court_.CloudY(k), c[1] % 152);
    EXPECT_EQ(court_.CloudSpeed(k), c[2] % 2 + 1);
    EXPECT_EQ(court_.CloudPhase(k), c[3] % 11);
  }
  EXPECT_EQ(court_.WaveOffset(), 0);
  EXPECT_EQ(court_.WaveVelocity(), 2);
}

// A frame moves the cloud first and tests the edge afterwards: 430 + 2 = 432 stays, while 431 + 2
// = 433 is past the edge and becomes -68 with a new height and speed. The phase advances either
// way and runs from 0 to 10, so 10 is followed by 0.
TEST_F(CourtTest, CloudsDriftWrapAndPulse) {
  struct Case {
    const char* what;
    int32_t x, speed, phase;
    bool wraps;
    int32_t wantX, wantPhase, swell;
  };
  const Case cases[] = {
      {"at the edge, not past it", 430, 2, 0, false, 432, 1, 1},
      {"past the edge wraps in the same frame", 431, 2, 4, true, -68, 5, 5},
      {"slow cloud past the edge", 432, 1, 9, true, -68, 10, 0},
      {"pulse ends at its natural size", 100, 1, 10, false, 101, 0, 0},
      {"pulse peak", -50, 2, 4, false, -48, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParkScenery();
    court_.SetCloud(3, c.x, 60, c.speed, c.phase);
    // Taken after the set-up and before Animate. The parked clouds draw nothing and the wave line
    // comes later, so a wrap of cloud 3 gets the first two values.
    const std::vector<int32_t> d = UpcomingDraws(2);
    ASSERT_EQ(court_.Animate(), 1);
    EXPECT_EQ(court_.CloudX(3), c.wantX);
    EXPECT_EQ(court_.CloudPhase(3), c.wantPhase);
    const int32_t y = c.wraps ? d[0] % 152 : 60;
    EXPECT_EQ(court_.CloudY(3), y);
    EXPECT_EQ(court_.CloudSpeed(3), c.wraps ? d[1] % 2 + 1 : c.speed);
    const int32_t b = c.swell;
    // The clouds fill the first ten dirty entries in index order. The rectangle grows by the swell
    // on all four sides, so a swell of 5 turns 48 x 24 into 58 x 34 around the same centre.
    EXPECT_EQ(court_.Dirty().At(3), (Rect{c.wantX - b, y - b, 48 + 2 * b, 24 + 2 * b}));
  }
}

TEST_F(CourtTest, CloudAtItsNaturalSizeIsDrawnOverTheCourtAndErasedNextFrame) {
  ParkScenery();
  // Animate steps before it draws, so x = 99 becomes 100 and phase 10 becomes 0, where the swell
  // is 0 and the cloud can be compared pixel by pixel with its frame.
  court_.SetCloud(0, 99, 50, 1, 10);
  court_.Animate();
  ExpectFrameAt(pieces_, {0, 16, 48, 24}, 100, 50);
  ParkScenery();
  // With the cloud parked again, the background can come back at (100, 50) only if this frame
  // erased what the last one drew.
  court_.Animate();
  ExpectBackgroundIn({100, 50, 48, 24});
}

// The court keeps the cloud ready at each pulse size; wherever it stands, partly off the picture
// on any side, it must show exactly what scaling the cloud there shows.
TEST_F(CourtTest, PulsingCloudShowsWhatScalingTheCloudShowsEvenWhenClipped) {
  std::vector<platform::RGBQUAD> colours(256);
  Surface want;
  ASSERT_EQ(want.Create(nullptr, colours.data(), 432, 304), 1);
  SpriteFrame cloud;
  cloud.Set(&pieces_, {0, 16, 48, 24});
  const size_t bytes = static_cast<size_t>(432) * 304;
  std::vector<Point> places;
  for (int32_t x = -60; x <= 440; ++x) {
    places.push_back({x, 60});
  }
  for (int32_t y = -36; y <= 308; ++y) {
    places.push_back({150, y});
  }
  // The two corner places make the cloud cross two sides of the picture at once, which neither
  // sweep does.
  places.push_back({-20, -10});
  places.push_back({410, 290});
  for (int32_t phase = 0; phase < 11; ++phase) {
    // The swell is a triangle over the eleven phases: 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0.
    const int32_t b = phase <= 5 ? phase : 10 - phase;
    for (const Point& at : places) {
      ParkScenery();
      // Adding 10 goes one phase back modulo 11: phase 0 is set as 10 and steps to 11 % 11 = 0,
      // and phase 10 is set as 20 and steps to 21 % 11 = 10. This relies on Animate reducing the
      // phase by remainder.
      court_.SetCloud(0, at.x - 1, at.y, 1, phase + 10);  // one pixel on, one phase on
      court_.Animate();
      // The expected picture starts from the clean background each time, so a cloud left over on
      // the front from the previous place also shows up as a difference.
      std::memcpy(want.View().pixels, background_.View().pixels, bytes);
      cloud.DrawScaled(want.View(), at.x - b, at.y - b, 48 + 2 * b, 24 + 2 * b);
      ASSERT_TRUE(SamePixels(front_, want)) << "phase " << phase << " at " << at.x << ", " << at.y;
    }
  }
}

// The top is a clamp: 31 + 2 = 33 is cut to 32 and the line starts to sink at -1. The bottom turn
// needs both an offset below 0 and a sinking line, so 0 - 1 turns, while -3 + 2 = -1 simply keeps
// rising.
TEST_F(CourtTest, WaveLineTurnsAtTopAndBottom) {
  struct Case {
    const char* what;
    int32_t offset, velocity;
    bool turnsAtBottom;
    int32_t wantOffset, wantVelocity;  // wantOffset unused when the line turns at the bottom
  };
  const Case cases[] = {
      {"rising", 0, 2, false, 2, 2},
      {"reaches the top", 30, 2, false, 32, 2},
      {"clamped at the top", 31, 2, false, 32, -1},
      {"sinking", 5, -1, false, 4, -1},
      {"reaches the rest level", 1, -1, false, 0, -1},
      {"passes the rest level", 0, -1, true, 0, 2},
      {"below rest but rising", -3, 2, false, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParkScenery();
    court_.SetWave(c.offset, c.velocity);
    // Each of the 27 pieces takes one draw for its jitter; a turn at the bottom adds one more,
    // ahead of them.
    const int32_t draws = 27 + (c.turnsAtBottom ? 1 : 0);
    const std::vector<int32_t> d = UpcomingDraws(draws);
    const uint32_t after = StateAfter(draws);
    ASSERT_EQ(court_.Animate(), 1);
    EXPECT_EQ(RandomState(), after);
    // A turn restarts the line at a random depth from 0 to 39 below rest, so the time until the
    // pieces show again varies.
    const int32_t offset = c.turnsAtBottom ? -(d[0] % 40) : c.wantOffset;
    EXPECT_EQ(court_.WaveOffset(), offset);
    EXPECT_EQ(court_.WaveVelocity(), c.wantVelocity);
    const int32_t* jitter = &d[c.turnsAtBottom ? 1 : 0];
    ASSERT_EQ(court_.Dirty().Count(), 10 + 27);
    for (int32_t i = 0; i < 27; ++i) {
      // A higher offset means a smaller y. At offset 32 the pieces stand at 282 to 284, and at
      // offset 0 they start at 314 or lower, out of sight. The 27 pieces of 16 pixels span the
      // full 432.
      EXPECT_EQ(court_.Dirty().At(10 + i), (Rect{16 * i, jitter[i] % 3 - offset + 314, 16, 32}))
          << "piece " << i;
    }
  }
}

TEST_F(CourtTest, WavePiecesShowOnlyAboveTheirRestLevel) {
  // Right after composing the pieces lie below the picture.
  ParkScenery();
  court_.Animate();
  EXPECT_TRUE(SamePixels(front_, background_));

  // At the top of their rise they stand over the sand, drawn over the court.
  ParkScenery();
  court_.SetWave(31, 2);
  court_.Animate();
  for (int32_t i = 0; i < 27; ++i) {
    const Rect& piece = court_.Dirty().At(10 + i);
    // One step from 31 clamps the offset to 32, so y is 314 - 32 plus a jitter of 0 to 2.
    EXPECT_GE(piece.y, 282);
    EXPECT_LE(piece.y, 284);
    // The frame is cut to the rows still on the picture, for example 22 of them at y = 282,
    // because the helper reads the front without clipping.
    ExpectFrameAt(pieces_, {104, 0, 16, 304 - piece.y}, piece.x, piece.y);
  }
  EXPECT_FALSE(SamePixels(front_, background_));

  // The next frame erases them; with the line back below the picture nothing is left.
  ParkScenery();
  court_.Animate();
  EXPECT_TRUE(SamePixels(front_, background_));
}

TEST_F(CourtTest, RandomDrawsComeInCloudOrderThenTheWaveTurnThenTheJitter) {
  ParkScenery();
  // Both clouds reach 433 in this frame and wrap, one at speed 1 and the other at speed 2. Cloud 2
  // takes its height and speed before cloud 7 takes any, which fixes draws 0 to 3.
  court_.SetCloud(2, 432, 10, 1, 0);
  court_.SetCloud(7, 431, 20, 2, 0);
  court_.SetWave(0, -1);
  const std::vector<int32_t> d = UpcomingDraws(4 + 1 + 27);
  const uint32_t after = StateAfter(4 + 1 + 27);
  court_.Animate();
  EXPECT_EQ(RandomState(), after);
  EXPECT_EQ(court_.CloudY(2), d[0] % 152);
  EXPECT_EQ(court_.CloudSpeed(2), d[1] % 2 + 1);
  EXPECT_EQ(court_.CloudY(7), d[2] % 152);
  EXPECT_EQ(court_.CloudSpeed(7), d[3] % 2 + 1);
  EXPECT_EQ(court_.WaveOffset(), -(d[4] % 40));
  // The turn makes the offset negative, so subtracting it adds d[4] % 40 to y. Jitter starts at
  // d[5], and the last piece, entry 36, uses d[5 + 26] = d[31].
  EXPECT_EQ(court_.Dirty().At(10).y, d[5] % 3 + (d[4] % 40) + 314);
  EXPECT_EQ(court_.Dirty().At(36).y, d[31] % 3 + (d[4] % 40) + 314);
}

TEST_F(CourtTest, ScoresShowTheTensDigitOnlyWhenThereIsOne) {
  struct Case {
    int32_t left, right;
    std::vector<Rect> wantDirty;  // after the 37 rectangles of the scenery
  };
  // The ones digits keep their places at 46 and 386 and a tens digit goes 32 pixels to their left.
  // The list order is left before right and, within a score, tens before ones.
  const Case cases[] = {
      {0, 7, {{46, 10, 32, 32}, {386, 10, 32, 32}}},
      {12, 9, {{14, 10, 32, 32}, {46, 10, 32, 32}, {386, 10, 32, 32}}},
      {10, 15, {{14, 10, 32, 32}, {46, 10, 32, 32}, {354, 10, 32, 32}, {386, 10, 32, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ":" << c.right);
    ParkScenery();
    court_.Animate();
    // The scores are drawn after Animate, so their rectangles follow the 10 clouds and 27 wave
    // pieces and the next Animate can erase them.
    court_.DrawScores(c.left, c.right);
    ASSERT_EQ(court_.Dirty().Count(), 37 + static_cast<int32_t>(c.wantDirty.size()));
    for (size_t i = 0; i < c.wantDirty.size(); ++i) {
      EXPECT_EQ(court_.Dirty().At(37 + static_cast<int32_t>(i)), c.wantDirty[i]);
    }
    auto digit = [](int32_t d) { return Rect{32 * d, 0, 32, 32}; };
    ExpectFrameAt(digits_, digit(c.left % 10), 46, 10);
    ExpectFrameAt(digits_, digit(c.right % 10), 386, 10);
    if (c.left >= 10) {
      ExpectFrameAt(digits_, digit(c.left / 10), 14, 10);
    } else {
      // With the scenery parked nothing else can cover this spot, so a leading zero would show as
      // a difference.
      ExpectBackgroundIn({14, 10, 32, 32});
    }
    if (c.right >= 10) {
      ExpectFrameAt(digits_, digit(c.right / 10), 354, 10);
    } else {
      ExpectBackgroundIn({354, 10, 32, 32});
    }
  }
  // The next frame erases every digit.
  ParkScenery();
  court_.Animate();
  EXPECT_TRUE(SamePixels(front_, background_));
}

// Two scores of two digits give 10 + 27 + 4 = 41 entries. The same count after 600 frames shows
// that each frame starts its list afresh, while clouds wrap and the wave turns along the way.
TEST_F(CourtTest, ABusyFrameStaysWithinTheDirtyList) {
  for (int32_t frame = 0; frame < 600; ++frame) {
    court_.Animate();
    court_.DrawScores(15, 14);
    ASSERT_EQ(court_.Dirty().Count(), 41);
  }
}

// A BITMAP resource of width x height, every pixel 5.
std::vector<uint8_t> PictureResource(int32_t width, int32_t height) {
  // Rows of a BITMAP are padded to a multiple of four bytes, so a width of 5 would take 8; the
  // widths used below are multiples of four already.
  const int32_t stride = (width + 3) / 4 * 4;
  // 1064 is the 40-byte header plus 256 colours of 4 bytes. Everything is filled with 5 first and
  // the header fields are then written over it, so the colour table keeps that filling.
  std::vector<uint8_t> b(1064 + static_cast<size_t>(stride) * height, 5);
  auto put32 = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  b[12] = 1;
  b[13] = 0;
  // The plane count and the bits per pixel are 16-bit little-endian fields, written here byte by
  // byte: 1 plane, 8 bits.
  b[14] = 8;
  b[15] = 0;
  put32(16, 0);
  put32(20, 0);
  put32(24, 0);
  put32(28, 0);
  put32(32, 256);
  put32(36, 0);
  return b;
}

// The sizes just below what the pieces need are tried one dimension at a time. The expected result
// of Init is also that of Compose and Animate afterwards.
TEST(CourtInit, FailsWhenAPictureIsMissingOrSmallerThanItsPieces) {
  struct Case {
    const char* what;
    int32_t courtWidth, courtHeight, digitWidth, digitHeight;  // 0: the resource is missing
    int32_t want;
  };
  const Case cases[] = {
      {"both at their sizes", 432, 112, 320, 32, 1},
      {"larger pictures still serve", 436, 120, 324, 40, 1},
      {"court pieces missing", 0, 0, 320, 32, 0},
      {"court pieces too narrow", 428, 112, 320, 32, 0},
      {"court pieces too short", 432, 111, 320, 32, 0},
      {"digits missing", 432, 112, 0, 0, 0},
      {"digits too narrow", 432, 112, 316, 32, 0},
      {"digits too short", 432, 112, 320, 31, 0},
  };
  std::vector<platform::RGBQUAD> colours(256);
  Surface front;
  Surface background;
  ASSERT_EQ(front.Create(nullptr, colours.data(), 432, 304), 1);
  ASSERT_EQ(background.Create(nullptr, colours.data(), 432, 304), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For a missing picture this builds a buffer of zero size that is not entered in the table.
    // Both buffers outlive the court's use in this round, since the table holds plain pointers to
    // them.
    const std::vector<uint8_t> pieces = PictureResource(c.courtWidth, c.courtHeight);
    const std::vector<uint8_t> digits = PictureResource(c.digitWidth, c.digitHeight);
    std::vector<platform::EmbeddedResource> table;
    if (c.courtWidth != 0) {
      table.push_back(
          {"BITMAP", IDB_COURT, nullptr, pieces.data(), static_cast<uint32_t>(pieces.size())});
    }
    if (c.digitWidth != 0) {
      table.push_back(
          {"BITMAP", IDB_DIGITS, nullptr, digits.data(), static_cast<uint32_t>(digits.size())});
    }
    platform::SetResourceTableForTesting(table);
    Court court;
    EXPECT_EQ(court.Init(&front, &background), c.want);
    // The table is taken back before Compose and Animate run, so these have to manage with what
    // Init loaded.
    platform::SetResourceTableForTesting({});
    // A court that failed to start draws nothing and reports it.
    front.Clear();
    EXPECT_EQ(court.Compose(), c.want);
    EXPECT_EQ(court.Animate(), c.want);
    court.DrawScores(3, 4);
    if (c.want == 0) {
      const PixelView& v = front.View();
      EXPECT_TRUE(
          std::all_of(v.pixels, v.pixels + v.width * v.height, [](uint8_t p) { return p == 0; }));
      // DrawScores returns nothing to check, so the empty list and the black front are the
      // evidence that it left a failed court alone.
      EXPECT_EQ(court.Dirty().Count(), 0);
    }
  }
}

// Each call lacks a different surface, and the court stays unusable after both failures.
TEST(CourtInit, NeedsBothSurfaces) {
  std::vector<platform::RGBQUAD> colours(256);
  Surface surface;
  ASSERT_EQ(surface.Create(nullptr, colours.data(), 432, 304), 1);
  Court court;
  EXPECT_EQ(court.Init(nullptr, &surface), 0);
  EXPECT_EQ(court.Init(&surface, nullptr), 0);
  EXPECT_EQ(court.Compose(), 0);
  EXPECT_EQ(court.Animate(), 0);
}

}  // namespace
}  // namespace pv
