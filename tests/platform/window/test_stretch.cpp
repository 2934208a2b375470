// SPDX-License-Identifier: GPL-3.0-or-later
// The nearest-pixel stretch loops behind presentation: destination pixel (dx, dy) of the target
// shows source (x + dx * w / W, y + dy * h / H), clipped to the destination image.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/stretch.h"

namespace {

// Checks both stretch routines, palette-indexed and direct RGB, against a slow per-pixel model of
// the mapping. Each case draws into a fresh image prefilled with kUntouched, and ExpectNearest
// then works out what every position should hold, so a stray write fails just as a wrong colour
// does. Both sources encode Colour(x, y), which lets one table of cases and one checker serve both
// routines. The last test passes rectangles that must be refused and checks that no pixel changed.
constexpr uint32_t kUntouched = 0xDEADBEEF;

struct Image {
  std::vector<uint32_t> pixels;
  pv::RgbImage view;
  // view borrows the vector's buffer, so a copied Image would still draw into the original's
  // pixels.
  Image(int w, int h, int stride) : pixels(static_cast<size_t>(stride) * h, kUntouched) {
    view = {pixels.data(), w, h, stride};
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * view.stride + x]; }
};

struct Case {
  const char* what;
  pv::Rect source;
  pv::Rect target;
};

const Case kCases[] = {
    {"same size", {0, 0, 12, 8}, {0, 0, 12, 8}},
    {"enlarged by an odd factor", {2, 1, 7, 5}, {3, 2, 20, 13}},
    {"reduced", {0, 0, 12, 8}, {1, 1, 5, 3}},
    {"hanging over every edge", {1, 1, 10, 6}, {-5, -4, 40, 30}},
    {"three times", {0, 0, 12, 8}, {1, 0, 36, 24}},
    {"eight times", {3, 2, 4, 3}, {0, 1, 32, 24}},
    {"nine times", {3, 2, 4, 3}, {2, 1, 36, 27}},
    {"a partial last run", {0, 0, 12, 8}, {10, 3, 36, 24}},
};

void ExpectNearest(const Image& out, const Case& c, uint32_t (*source)(int, int)) {
  for (int y = 0; y < out.view.height; ++y) {
    // Runs to the stride, not the width, so that the spare columns 40 and 41 are checked as well.
    for (int x = 0; x < out.view.stride; ++x) {
      const int dx = x - c.target.x;
      const int dy = y - c.target.y;
      const bool inside =
          x < out.view.width && dx >= 0 && dy >= 0 && dx < c.target.width && dy < c.target.height;
      // Multiplies before dividing, as the rule demands. With source {2, 1, 7, 5} on a target 20
      // wide, dx = 19 gives 19 * 7 / 20 = 6, hence source column 8, the last one of the rectangle.
      const uint32_t want = inside ? source(c.source.x + dx * c.source.width / c.target.width,
                                            c.source.y + dy * c.source.height / c.target.height)
                                   : kUntouched;
      ASSERT_EQ(out.At(x, y), want) << x << "," << y;
    }
  }
}

uint32_t Colour(int x, int y) {
  // The top byte stays zero, so no source colour can be mistaken for kUntouched.
  return 0x010000u * static_cast<uint32_t>(x + 16 * y) + 7;
}

TEST(StretchIndexedToRgb, FollowsTheNearestRuleThroughTheLookup) {
  // 12 x 8, bottom-up, stride 12; index x + 16 y, looked up as Colour.
  std::vector<uint8_t> pixels(12 * 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      // Row 0 of the picture goes to the last stored row, at offset 84; an unflipped read would
      // show the picture upside down.
      pixels[(7 - y) * 12 + x] = static_cast<uint8_t>(x + 16 * y);
    }
  }
  uint32_t lookup[256];
  for (int i = 0; i < 256; ++i) {
    lookup[i] = Colour(i % 16, i / 16);
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Image out(40, 30, 42);  // two spare pixels per row that must stay untouched
    ASSERT_TRUE(
        platform::StretchIndexedToRgb(pixels.data(), 12, 8, lookup, c.source, out.view, c.target));
    ExpectNearest(out, c, Colour);
  }
}

TEST(StretchRgb, FollowsTheNearestRule) {
  std::vector<uint32_t> pixels(12 * 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      pixels[y * 12 + x] = Colour(x, y);
    }
  }
  const pv::RgbImage picture{pixels.data(), 12, 8, 12};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Image out(40, 30, 42);
    ASSERT_TRUE(platform::StretchRgb(picture, c.source, out.view, c.target));
    ExpectNearest(out, c, Colour);
  }
}

TEST(StretchRgb, DrawsNothingForEmptyClippedOrOutsideRectangles) {
  std::vector<uint32_t> pixels(12 * 8, 1);
  const pv::RgbImage picture{pixels.data(), 12, 8, 12};
  // Several cases sit exactly on a limit: a target at x = 24 starts one column past the image, one
  // at -10 with width 10 ends just before column 0, and a source of 4 + 9 = 13 columns exceeds the
  // picture by one.
  const Case cases[] = {
      {"empty target", {0, 0, 12, 8}, {0, 0, 0, 5}},
      {"target off the image", {0, 0, 12, 8}, {24, 0, 10, 10}},
      {"target left of the image", {0, 0, 12, 8}, {-10, 0, 10, 10}},
      {"target above the image", {0, 0, 12, 8}, {0, -10, 10, 10}},
      {"source past the picture", {4, 0, 9, 8}, {0, 0, 10, 10}},
      {"negative source", {-1, 0, 4, 4}, {0, 0, 10, 10}},
      {"empty source", {0, 0, 0, 8}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image out(24, 16, 24);
    EXPECT_FALSE(platform::StretchRgb(picture, c.source, out.view, c.target));
    const std::vector<uint8_t> lookupPixels(12 * 8, 0);
    uint32_t lookup[256] = {};
    EXPECT_FALSE(platform::StretchIndexedToRgb(lookupPixels.data(), 12, 8, lookup, c.source,
                                               out.view, c.target));
    EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), kUntouched), 24 * 16);
  }
}

}  // namespace
