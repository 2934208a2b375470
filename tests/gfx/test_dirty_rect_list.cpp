// SPDX-License-Identifier: GPL-3.0-or-later
// Dirty-rectangle lists: the capacity of 50, and restores clipped to the front surface.
#include <gtest/gtest.h>

#include <vector>

#include "GfxFixtures.h"
#include "gfx/DirtyRectList.h"
#include "gfx/Surface.h"

namespace pv {
namespace {

using test::PixelAt;
using test::SetPixel;

// Checks that restoring a list of rectangles copies exactly those areas from a background surface
// to a front one. Court fills the background with a pattern, paints the front with a marker value
// and binds both to the list. Tests add rectangles, call Restore, and let RepairedExactly compare
// the whole front with the pattern inside the expected areas and the marker elsewhere.
constexpr int kW = 432;
constexpr int kH = 304;

// A background whose every pixel is distinct enough to tell where a copy came from, and a
// front painted over with 255.
struct Court {
  // Both surfaces are created with a pointer into this vector. Members are destroyed in reverse
  // order, so it outlives them.
  std::vector<platform::RGBQUAD> colours = std::vector<platform::RGBQUAD>(256);
  Surface front, background;
  DirtyRectList list;
  Court() {
    front.Create(nullptr, colours.data(), kW, kH);
    background.Create(nullptr, colours.data(), kW, kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        SetPixel(background.View(), x, y, static_cast<uint8_t>(Pattern(x, y)));
      }
    }
    Scribble();
    // EXPECT is used because ASSERT returns from the function, which does not compile in a
    // constructor.
    EXPECT_EQ(list.Bind(&front, &background), 1);
  }
  // The remainder stays within 0 to 253, so a repaired pixel can never equal the 255 that marks
  // the front.
  static int Pattern(int x, int y) { return (x * 3 + y * 5) % 254; }
  void Scribble() { std::fill(front.View().pixels, front.View().pixels + kW * kH, uint8_t{255}); }
  // True when exactly the pixels inside `rects` (clipped) show the background.
  ::testing::AssertionResult RepairedExactly(const std::vector<Rect>& rects) const {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        bool inside = false;
        for (const Rect& r : rects) {
          // Right and bottom edges are exclusive. The flag accumulates over the rectangles, so
          // overlaps and their order make no difference.
          inside |= x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        }
        const int want = inside ? Pattern(x, y) : 255;
        if (PixelAt(front.View(), x, y) != want) {
          return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST(DirtyRectList, HoldsFiftyRectanglesAndDropsTheRest) {
  Court c;
  for (int i = 0; i < DirtyRectList::kCapacity; ++i) {
    ASSERT_EQ(c.list.Add({i, 2 * i, 3, 4}), 1);
  }
  // The held rectangles end at x = 52 and y = 102, so this one touches none of them, and a wrongly
  // restored copy would be visible.
  EXPECT_EQ(c.list.Add({300, 200, 10, 10}), 0);
  EXPECT_EQ(c.list.Count(), 50);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(c.list.At(i), (Rect{i, 2 * i, 3, 4}));
  }
  c.list.Restore();
  EXPECT_EQ(c.list.Count(), 0);
  std::vector<Rect> held;
  held.reserve(50);
  for (int i = 0; i < 50; ++i) {
    held.push_back({i, 2 * i, 3, 4});
  }
  EXPECT_TRUE(c.RepairedExactly(held)) << "the dropped rectangle is not repaired";
}

TEST(DirtyRectList, RestoresOnlyWhatLiesOnTheSurface) {
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    std::vector<Rect> repaired;
  };
  // The cloud's right edge is -68 + 68 = 0, so none of it is on the surface. At the left edge, -20
  // + 48 leaves 28 columns; in the corner, 432 - 420 = 12 columns and 304 - 290 = 14 rows remain.
  const Case cases[] = {
      {"empty list", {}, {}},
      {"a cloud that has just wrapped around", {{-68, 20, 68, 34}}, {}},
      {"straddling the left edge", {{-20, 30, 48, 24}}, {{0, 30, 28, 24}}},
      {"straddling the bottom right corner", {{420, 290, 40, 40}}, {{420, 290, 12, 14}}},
      {"overlapping", {{10, 10, 50, 50}, {40, 40, 50, 50}}, {{10, 10, 50, 50}, {40, 40, 50, 50}}},
      {"the same, in the other order",
       {{40, 40, 50, 50}, {10, 10, 50, 50}},
       {{10, 10, 50, 50}, {40, 40, 50, 50}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    Court c;
    for (const Rect& r : t.rects) {
      c.list.Add(r);
    }
    c.list.Restore();
    EXPECT_EQ(c.list.Count(), 0);
    EXPECT_TRUE(c.RepairedExactly(t.repaired));
    // The list is empty now: a second restore repairs nothing new.
    c.Scribble();
    c.list.Restore();
    // With no rectangles expected, each front pixel must still be 255.
    EXPECT_TRUE(c.RepairedExactly({}));
  }
}

}  // namespace
}  // namespace pv
