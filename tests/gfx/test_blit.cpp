// SPDX-License-Identifier: GPL-3.0-or-later
// The four blitters: clipping on every side, mirroring, transparency, and the fixed-point
// scaling with its exact source columns and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GfxFixtures.h"
#include "gfx/Bitmap.h"
#include "gfx/Blit.h"
#include "gfx/SpriteFrame.h"

namespace pv {
namespace {

using test::Paint;
using test::PixelAt;

// Draws sources whose pixel values encode their own column or row, then reads the screen back to
// see which source pixel landed where. Paint fills the sheet, a SpriteFrame is set on a rectangle
// of it, and Draw, DrawScaled or CopyTo writes to a zeroed screen, where 0 means untouched.
// DrawScaledSampled runs a scaled draw twice to recover both coordinates, and the scaling tests
// compare these with integer formulas. The last test calls blit::Copy directly and compares it
// with a simple loop.
constexpr int kW = 432;
// The width of 432 is a multiple of 4, so CreateBlank does not round it up and kW * kH covers the
// whole pixel buffer.
constexpr int kH = 304;

// Value 1 + column, so 0 (transparent) never appears and every column is recognisable.
uint8_t ByColumn(int32_t x, int32_t) {
  // The code holds for columns up to 254; at column 255 the sum of 256 would wrap to 0 and read as
  // transparent.
  return static_cast<uint8_t>(1 + x);
}
uint8_t ByRow(int32_t, int32_t y) {
  return static_cast<uint8_t>(1 + y);
}

// The frame is given a pointer to the sheet, so the two live together here. Cases build a new
// Fixture to start with a blank screen, because leftovers from an earlier draw would look like
// drawn pixels.
struct Fixture {
  Bitmap screen;
  Bitmap sheet;
  SpriteFrame frame;
  Fixture() { screen.CreateBlank(nullptr, nullptr, kW, kH); }
};

TEST(SpriteFrameDraw, ClipsAndMirrorsAtTheEdges) {
  struct Case {
    const char* what;
    int x, mirror;
    int firstColumn, lastColumn;  // destination columns drawn
    int sourceAtFirst, sourceAtLast;
  };
  // The sheet is 64 wide, so at x = -10 ten columns fall off the left. Unmirrored, screen column 0
  // shows source 10; mirrored, it shows 63 - 10 = 53. At x = 400, 32 columns fit before 432.
  const Case cases[] = {
      {"left clip", -10, 0, 0, 53, 10, 63},
      {"left clip mirrored", -10, 1, 0, 53, 53, 0},
      {"right clip", 400, 0, 400, 431, 0, 31},
      {"right clip mirrored", 400, 1, 400, 431, 63, 32},
      {"inside mirrored", 100, 1, 100, 163, 63, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Paint(f.sheet, 64, 64, ByColumn);
    f.frame.Set(&f.sheet, f.sheet.GetBounds());
    ASSERT_EQ(f.frame.Draw(f.screen.View(), c.x, 20, c.mirror), 1);
    const PixelView& v = f.screen.View();
    const int direction = c.sourceAtLast > c.sourceAtFirst ? 1 : -1;
    for (int dx = 0; dx < kW; ++dx) {
      const bool drawn = dx >= c.firstColumn && dx <= c.lastColumn;
      // The leading 1 undoes the offset in ByColumn. In the mirrored left clip, column 0 expects 1
      // + 53 = 54 and column 53 expects 1.
      const int want = drawn ? 1 + c.sourceAtFirst + direction * (dx - c.firstColumn) : 0;
      // Rows 20 and 83 are the first and last of the 64 drawn; rows 19 and 84, tested after the
      // loop, must stay blank.
      ASSERT_EQ(PixelAt(v, dx, 20), want) << "column " << dx;
      ASSERT_EQ(PixelAt(v, dx, 83), want) << "column " << dx;
    }
    EXPECT_EQ(PixelAt(v, c.firstColumn, 19), 0);
    EXPECT_EQ(PixelAt(v, c.firstColumn, 84), 0);
  }
}

TEST(SpriteFrameDraw, BottomClipKeepsTheTopRowsOnly) {
  Fixture f;
  Paint(f.sheet, 64, 64, ByRow);
  f.frame.Set(&f.sheet, f.sheet.GetBounds());
  // From y = 280, 24 rows fit above 304, so source rows 0 to 23 appear. Pixels are stored bottom
  // row first, so the rows cut off are the ones that come first in the source's memory.
  ASSERT_EQ(f.frame.Draw(f.screen.View(), 10, 280, 0), 1);
  for (int y = 280; y < kH; ++y) {
    EXPECT_EQ(PixelAt(f.screen.View(), 10, y), 1 + (y - 280));
  }
  EXPECT_EQ(PixelAt(f.screen.View(), 10, 279), 0);
}

TEST(SpriteFrameDraw, TopClipStartsLowerInTheSource) {
  Fixture f;
  Paint(f.sheet, 64, 64, ByRow);
  f.frame.Set(&f.sheet, {0, 0, 64, 64});
  ASSERT_EQ(f.frame.Draw(f.screen.View(), 10, -30, 0), 1);
  // Thirty rows are above the screen, so row 0 shows source row 30, coded 31. The last source row,
  // 63, lands on row 33.
  EXPECT_EQ(PixelAt(f.screen.View(), 10, 0), 31);
  EXPECT_EQ(PixelAt(f.screen.View(), 10, 33), 64);
  EXPECT_EQ(PixelAt(f.screen.View(), 10, 34), 0);
}

TEST(Blit, RejectsOnlyRectanglesStrictlyOutside) {
  struct Case {
    const char* what;
    int x, y;
    int want;
  };
  // A result of 1 means that the position was accepted, not that pixels were written. At x = 432
  // or x = -64 the sprite only shares an edge with the screen and gives 1; one pixel further gives
  // 0.
  const Case cases[] = {
      {"touching right", 432, 10, 1},  {"beyond right", 433, 10, 0},
      {"touching left", -64, 10, 1},   {"beyond left", -65, 10, 0},
      {"touching bottom", 10, 304, 1}, {"beyond bottom", 10, 305, 0},
      {"touching top", 10, -64, 1},    {"beyond top", 10, -65, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Paint(f.sheet, 64, 64, ByColumn);
    f.frame.Set(&f.sheet, f.sheet.GetBounds());
    EXPECT_EQ(f.frame.Draw(f.screen.View(), c.x, c.y, 0), c.want);
    EXPECT_EQ(f.frame.Draw(f.screen.View(), c.x, c.y, 1), c.want);
    EXPECT_EQ(f.frame.DrawScaled(f.screen.View(), c.x, c.y, 64, 64), c.want);
    EXPECT_EQ(f.sheet.CopyTo(f.screen.View(), c.x, c.y, f.sheet.GetBounds()), c.want);
    // The whole buffer is compared after four draws, so a stray write by one of them fails the
    // case, whether its result is 1 or 0.
    const std::vector<uint8_t> untouched(kW * kH, 0);
    EXPECT_EQ(std::vector<uint8_t>(f.screen.View().pixels, f.screen.View().pixels + kW * kH),
              untouched);
  }
}

TEST(Blit, TransparentRangeIsSkippedAndCopiesAreOpaque) {
  Fixture f;
  // Columns hold 0, 1, 2, ... 7.
  Paint(f.sheet, 8, 1, [](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
  // The background is 200 rather than 0, so that a skipped pixel differs from one written with
  // index 0.
  std::fill(f.screen.View().pixels, f.screen.View().pixels + kW * kH, uint8_t{200});
  f.frame.Set(&f.sheet, f.sheet.GetBounds());
  f.frame.Draw(f.screen.View(), 0, 0, 0);
  f.frame.DrawScaled(f.screen.View(), 0, 1, 8, 1);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(PixelAt(f.screen.View(), 0, y), 200) << "index 0 never reaches the screen";
    EXPECT_EQ(PixelAt(f.screen.View(), 1, y), 1);
  }
  // Both ends of the range are inclusive, and it replaces the default of index 0 alone: 3, 4 and 5
  // are now skipped, while index 0 is drawn.
  ASSERT_EQ(f.frame.SetTransparentRange(3, 5), 1);
  f.frame.Draw(f.screen.View(), 0, 2, 0);
  f.frame.DrawScaled(f.screen.View(), 0, 5, 8, 1);
  const uint8_t want[8] = {0, 1, 2, 200, 200, 200, 6, 7};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(PixelAt(f.screen.View(), x, 2), want[x]);
    EXPECT_EQ(PixelAt(f.screen.View(), x, 5), want[x]);
  }
  // A low end above the high end is refused, and so is 256, which does not fit an 8-bit pixel.
  EXPECT_EQ(f.frame.SetTransparentRange(6, 5), 0);
  EXPECT_EQ(f.frame.SetTransparentRange(0, 256), 0);
  // Bitmap copies draw index 0 too.
  f.sheet.CopyTo(f.screen.View(), 0, 3, f.sheet.GetBounds());
  EXPECT_EQ(PixelAt(f.screen.View(), 0, 3), 0);
}

// What a scaled draw shows, read back as (source column, source row) per destination pixel
// from two runs over column- and row-coded copies of the same source.
struct Sampled {
  std::vector<int> column, row;  // kW * kH entries, -1 where nothing was drawn
  // Starts at a value that differs from the 0 and 1 the tests expect from a draw.
  int result = -1;
};

// One byte cannot hold both coordinates, hence a pass with column codes and another with row
// codes. Both use the same geometry, so the second pass's result stands for the two. The codes are
// unique for sources up to 255 pixels a side.
Sampled DrawScaledSampled(int sourceW, int sourceH, const Rect& rect, int x, int y, int w, int h,
                          const platform::RECT* clip = nullptr) {
  Sampled s;
  s.column.assign(kW * kH, -1);
  s.row.assign(kW * kH, -1);
  for (int pass = 0; pass < 2; ++pass) {
    Fixture f;
    if (clip != nullptr) {
      f.screen.SetClip(*clip);
    }
    Paint(f.sheet, sourceW, sourceH, pass == 0 ? ByColumn : ByRow);
    f.frame.Set(&f.sheet, rect);
    s.result = f.frame.DrawScaled(f.screen.View(), x, y, w, h);
    for (int dy = 0; dy < kH; ++dy) {
      for (int dx = 0; dx < kW; ++dx) {
        // Subtracting 1 turns a code back into its source index and a blank 0 into -1.
        const int v = PixelAt(f.screen.View(), dx, dy);
        (pass == 0 ? s.column : s.row)[dy * kW + dx] = v - 1;
      }
    }
  }
  return s;
}

TEST(SpriteFrameDrawScaled, NearestPixelWithExactFactors) {
  // 48 x 24 -> 58 x 34: e = 1237, f = 1450.
  const Sampled s = DrawScaledSampled(64, 32, {8, 4, 48, 24}, 100, 50, 58, 34);
  ASSERT_EQ(s.result, 1);
  for (int j = 0; j < 34; ++j) {
    for (int i = 0; i < 58; ++i) {
      const int at = (50 + j) * kW + 100 + i;
      // The factor is 1024 times the destination size over the source size, rounded down: 58 *
      // 1024 / 48 gives 1237. Dividing back, the last column, i = 57, reads 58368 / 1237 = 47, the
      // last one of the rectangle.
      ASSERT_EQ(s.column[at], 8 + 1024 * i / 1237) << i << "," << j;
      ASSERT_EQ(s.row[at], 4 + 1024 * j / 1450) << i << "," << j;
    }
  }
  EXPECT_EQ(s.column[50 * kW + 157], 8 + 47);
  EXPECT_EQ(s.row[83 * kW + 100], 4 + 23);
  EXPECT_EQ(s.column[50 * kW + 158], -1);
  EXPECT_EQ(s.row[84 * kW + 100], -1);
}

TEST(SpriteFrameDrawScaled, StrongReductionDriftsEachRowRight) {
  // 160 x 160 -> 4 x 4: e = f = 25, steps 40, 41, 41, 41 add up to 163, not 160.
  const Sampled s = DrawScaledSampled(160, 160, {0, 0, 160, 160}, 10, 10, 4, 4);
  ASSERT_EQ(s.result, 1);
  const int rows[4] = {0, 40, 81, 122};
  const int offsets[4] = {0, 40, 81, 122};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const int at = (10 + j) * kW + 10 + i;
      EXPECT_EQ(s.row[at], rows[j]);
      // Each row advances the read position by 163 columns but only 160 are taken back, so the
      // next row starts 3 further right. Row 3, column 3 therefore reads 9 + 122 = 131. Source
      // rows show no such shift.
      EXPECT_EQ(s.column[at], 3 * j + offsets[i]) << i << "," << j;
    }
  }
}

TEST(SpriteFrameDrawScaled, OneSideClippedDrawsKeepTheirCorrespondenceAndDrift) {
  {
    SCOPED_TRACE("cloud five rows above the top");
    const Sampled s = DrawScaledSampled(48, 24, {0, 0, 48, 24}, 20, -5, 58, 34);
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.row[20], 3);  // 5 * 1024 / 1450, accumulator 770
    // Five of the 34 rows are cut off, which leaves 29. Adding 5 to j keeps the rows aligned with
    // the unclipped draw.
    for (int j = 0; j < 29; ++j) {
      ASSERT_EQ(s.row[j * kW + 20], 1024 * (j + 5) / 1450) << j;
      ASSERT_EQ(s.column[j * kW + 20], 0);
    }
    EXPECT_EQ(s.row[29 * kW + 20], -1);
  }
  {
    SCOPED_TRACE("left clip, enlarging");
    const Sampled s = DrawScaledSampled(48, 24, {0, 0, 48, 24}, -7, 30, 58, 34);
    for (int j = 0; j < 34; ++j) {
      for (int i = 0; i < 51; ++i) {
        // Seven columns are cut off and 51 remain. Column 0 reads 7 * 1024 / 1237 = 5, the same
        // source column as in an unclipped draw.
        ASSERT_EQ(s.column[(30 + j) * kW + i], 1024 * (i + 7) / 1237) << i << "," << j;
      }
    }
  }
  {
    SCOPED_TRACE("left clip, strong reduction keeps the drift");
    // d = 1: sx += 40, sw = 120, carry 24; the three steps 41, 41, 41 add up to 123.
    const Sampled s = DrawScaledSampled(160, 160, {0, 0, 160, 160}, -1, 10, 4, 4);
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.column[(10 + j) * kW + i], 40 + 3 * j + 41 * i) << i << "," << j;
      }
    }
  }
}

TEST(SpriteFrameDrawScaled, ClippedOnBothSidesDoesNotShear) {
  {
    SCOPED_TRACE("the Game Set! banner zooming in");
    // 96 x 24 into (-4, 8, 440, 108): e = 4693; the left clip leaves a carry of 4096.
    const Sampled s = DrawScaledSampled(96, 24, {0, 0, 96, 24}, -4, 8, 440, 108);
    ASSERT_EQ(s.result, 1);
    for (int j = 0; j < 108; ++j) {
      for (int i = 0; i < kW; ++i) {
        const int at = (8 + j) * kW + i;
        // The expected column does not depend on j: a row that started even one column off would
        // show up as a slant. Column 0 reads 4096 / 4693 = 0, and column 1 already reads 5120 /
        // 4693 = 1.
        ASSERT_EQ(s.column[at], 1024 * (i + 4) / 4693) << i << "," << j;
        ASSERT_EQ(s.row[at], 1024 * j / 4608) << i << "," << j;
      }
    }
  }
  {
    SCOPED_TRACE("a strong reduction between a narrow clip");
    // 160 -> 6 at x = -1 into a 4-wide clip: e = 38, sw after both clips = 108 = sum of steps.
    const platform::RECT clip{0, 0, 4, kH};
    const Sampled s = DrawScaledSampled(160, 160, {0, 0, 160, 160}, -1, 10, 6, 4, &clip);
    ASSERT_EQ(s.result, 1);
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        // One skipped pixel gives 1024 / 38 = 26 with 36 carried, and the following steps are 27
        // each. Four of them make 108, equal to the clipped source width, so the rows do not
        // drift.
        EXPECT_EQ(s.column[(10 + j) * kW + i], 26 + 27 * i) << i << "," << j;
      }
      EXPECT_EQ(s.column[(10 + j) * kW + 4], -1);
    }
  }
}

TEST(SpriteFrameDrawScaled, RefusesWhatItCannotDrawSafely) {
  struct Case {
    const char* what;
    int sourceW, sourceH;
    Rect rect;
    int x, y, w, h;
    int want;
  };
  // An empty destination inside the screen counts as success with nothing to draw. For 2052
  // columns into 2 the factor is 2048 / 2052 = 0, which cannot serve as a divisor. In the drift
  // case, row 13 would already reach column 39 + 122 = 161 of 160, and the draw is refused as a
  // whole, not cut short.
  const Case cases[] = {
      {"0 x 0 inside", 48, 24, {0, 0, 48, 24}, 10, 10, 0, 0, 1},
      {"0 x 0 outside", 48, 24, {0, 0, 48, 24}, 500, 10, 0, 0, 0},
      {"factor 0: more than 1024 source columns per pixel",
       2052,
       1,
       {0, 0, 2052, 1},
       0,
       0,
       2,
       1,
       0},
      {"source rectangle outside the bitmap", 48, 24, {40, 0, 48, 24}, 10, 10, 58, 34, 0},
      {"empty source rectangle", 48, 24, {0, 0, 0, 24}, 10, 10, 58, 34, 0},
      // 160 x 1 -> 4 x 100: each row starts 3 columns further right on the same source row
      // until the reads would leave the bitmap.
      {"drift past the end of the source", 160, 1, {0, 0, 160, 1}, 10, 10, 4, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Sampled s = DrawScaledSampled(c.sourceW, c.sourceH, c.rect, c.x, c.y, c.w, c.h);
    EXPECT_EQ(s.result, c.want);
    EXPECT_EQ(std::count(s.column.begin(), s.column.end(), -1), kW * kH) << "nothing drawn";
  }
}

TEST(BitmapCopyTo, CopiesTheClippedPartOfARectangle) {
  Fixture f;
  // Values wrap at 256, but source rows 2 to 5 begin at 128, 192, 0 and 64, so the copied rows
  // stay distinct and none of their pixels is 0.
  Paint(f.sheet, 64, 64, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x + 64 * y); });
  // Source (8, 2, 16, 4) at (-3, 300): columns 11..23 of rows 2..5 reach (0..12, 300..303).
  ASSERT_EQ(f.sheet.CopyTo(f.screen.View(), -3, 300, {8, 2, 16, 4}), 1);
  for (int y = 300; y < 304; ++y) {
    // Column 13 is one past the copied part and must still be 0.
    for (int x = 0; x < 14; ++x) {
      const int want = x < 13 ? static_cast<uint8_t>(11 + x + 64 * (2 + y - 300)) : 0;
      EXPECT_EQ(PixelAt(f.screen.View(), x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(PixelAt(f.screen.View(), 0, 299), 0);
}

// The mirrored rows go in blocks, with a last block overlapping the one before; each result
// must be what the one-pixel-at-a-time definition gives, beside the rectangle too.
TEST(BlitCopy, MirroredRowsMatchAPlainReference) {
  constexpr int kSourceW = 200, kSourceH = 3, kScreenW = 256, kScreenH = 5;
  std::vector<uint8_t> sourcePixels(kSourceW * kSourceH), start(kScreenW * kScreenH);
  // Both cycle through all 256 values, so every key range meets pixels inside and outside it.
  for (size_t i = 0; i < sourcePixels.size(); ++i) {
    // Odd multipliers step through all 256 byte values before repeating.
    sourcePixels[i] = static_cast<uint8_t>(i * 151 + 7);
  }
  for (size_t i = 0; i < start.size(); ++i) {
    start[i] = static_cast<uint8_t>(i * 29 + 3);
  }
  const blit::Source source{sourcePixels.data(), kSourceW, kSourceH};
  // The first key has no transparency, and the last one skips all values, so that copy must leave
  // the screen as it was.
  const blit::Key keys[] = {{}, {true, 0, 0}, {true, 3, 5}, {true, 128, 255}, {true, 0, 255}};
  struct Clip {
    int left, right;
  };
  const Clip clips[] = {{0, kScreenW}, {10, 40}};
  std::vector<int> widths;
  for (int w = 1; w <= 70; ++w) {
    widths.push_back(w);
  }
  // 197 is the widest row that still fits the 200-column source when sx is 3.
  widths.insert(widths.end(), {127, 128, 129, 197});
  for (const int w : widths) {
    for (const int sx : {0, 3}) {
      for (const blit::Key& key : keys) {
        for (const Clip& clip : clips) {
          // Inside, over the left edge, over the right edge (and over both for wide rows).
          for (const int x : {clip.left + 2, clip.left - 7, clip.right - w + 9}) {
            std::vector<uint8_t> got = start;
            const PixelView screen{got.data(), kScreenW,   kScreenH, clip.left,
                                   0,          clip.right, kScreenH};
            blit::Copy(screen, x, 1, source, {sx, 0, w, kSourceH}, key, true);
            std::vector<uint8_t> want = start;
            const PixelView reference{want.data(), kScreenW,   kScreenH, clip.left,
                                      0,           clip.right, kScreenH};
            for (int y = 1; y < 1 + kSourceH; ++y) {
              for (int dx = std::max(x, clip.left); dx < std::min(x + w, clip.right); ++dx) {
                // Mirroring maps the leftmost column, dx = x, to sx + w - 1 and the rightmost back
                // to sx.
                const int column = sx + w - 1 - (dx - x);
                // The copy starts at screen row 1, so row y shows picture row y - 1, which is
                // stored at memory row kSourceH - y because the bottom row comes first.
                const uint8_t v = sourcePixels[(kSourceH - y) * kSourceW + column];
                if (!key.transparent || v < key.low || v > key.high) {
                  test::SetPixel(reference, dx, y, v);
                }
              }
            }
            // Whole buffers are compared, including rows 0 and 4 and the columns outside the clip,
            // so a block that writes too far is found.
            const auto wrong = std::mismatch(got.begin(), got.end(), want.begin()).first;
            ASSERT_TRUE(wrong == got.end())
                << "w " << w << " sx " << sx << " x " << x << " clip " << clip.left << ".."
                << clip.right << " key " << key.transparent << " " << int{key.low} << ".."
                << int{key.high} << ": first wrong byte " << (wrong - got.begin());
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pv
