// SPDX-License-Identifier: GPL-3.0-or-later
// Surfaces: creation, clearing, palette ranges and fades, and presentation through the colours
// last pushed, stretched nearest-pixel into a true-colour image.
#include <gtest/gtest.h>

#include <vector>

#include "GfxFixtures.h"
#include "gfx/Surface.h"
#include "platform/window/paint.h"

namespace pv {
namespace {

using test::SetPixel;

// Base colours with every component distinct: entry i is (255 - i, i, 31 + i / 2).
std::vector<platform::RGBQUAD> TestColours() {
  std::vector<platform::RGBQUAD> c(256);
  for (int i = 0; i < 256; ++i) {
    // RGBQUAD stores blue, green, red and then the reserved byte, so the values here run opposite
    // to the red, green, blue order of the text above. The reserved 99 lets the creation test tell
    // a surface that zeroes this byte from one that merely copies it.
    c[i] = {static_cast<uint8_t>(31 + i / 2), static_cast<uint8_t>(i),
            static_cast<uint8_t>(255 - i), 99};
  }
  return c;
}

// Packs a colour as 0xRRGGBB, the form the window image is compared in. The reserved byte is left
// out, so the 99 from TestColours cannot upset a comparison.
uint32_t Rgb(const platform::RGBQUAD& q) {
  return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// The expected fade arithmetic: component * level / 255 in integers, rounded down. Entry 60 is
// (195, 60, 61), so level 10 gives (7, 2, 2), and level 255 gives the colour back unchanged.
uint32_t Scaled(const platform::RGBQUAD& q, int level) {
  return (uint32_t(q.rgbRed * level / 255) << 16) | (uint32_t(q.rgbGreen * level / 255) << 8) |
         uint32_t(q.rgbBlue * level / 255);
}

// A true-colour window image and a device context drawing into it.
struct Screen {
  std::vector<uint32_t> pixels;
  RgbImage image;
  platform::HDC dc;
  // The fill value has a non-zero top byte, which Rgb and Scaled never produce, so a pixel that
  // was not drawn cannot pass for a palette colour. The image points into the vector, which
  // therefore must not be resized while dc is in use.
  Screen(int w, int h) : pixels(static_cast<size_t>(w) * h, 0xDEADBEEF) {
    image = {pixels.data(), w, h, w};
    dc = platform::CreateImageDC(image);
  }
  // The destructor body runs before the members are destroyed, so the device context goes while
  // its pixel memory still exists.
  ~Screen() { platform::DeleteDC(dc); }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * image.width + x]; }
};

struct Front {
  std::vector<platform::RGBQUAD> colours = TestColours();
  Surface surface;
  // EXPECT instead of ASSERT, because a gtest ASSERT returns from the function and cannot be used
  // in a constructor. The two ranges split the 256 entries in halves; the other ranges stay
  // undefined, which the refusal cases depend on.
  Front() {
    EXPECT_EQ(surface.Create(nullptr, colours.data(), 432, 304), 1);
    EXPECT_EQ(surface.DefineRange(0, 0, 127), 1);
    EXPECT_EQ(surface.DefineRange(1, 128, 255), 1);
  }
};

TEST(Surface, CreateRoundsTheWidthAndKeepsTheColoursAsBase) {
  const std::vector<platform::RGBQUAD> colours = TestColours();
  // Rows of an 8-bit bitmap are padded to multiples of four bytes: 430 becomes 432, while 432
  // stays as it is.
  for (int width : {430, 432}) {
    Surface s;
    ASSERT_EQ(s.Create(nullptr, colours.data(), width, 304), 1);
    EXPECT_EQ(s.View().width, 432);
    EXPECT_EQ(s.View().height, 304);
    EXPECT_EQ(s.View().clipRight, 432);
    EXPECT_EQ(s.Header().bmiHeader.biSizeImage, 432u * 304u);
    EXPECT_EQ(Rgb(s.BaseColours()[200]), Rgb(colours[200]));
    EXPECT_EQ(s.BaseColours()[200].rgbReserved, 0) << "reserved bytes stay 0";
    EXPECT_EQ(Rgb(s.WorkingColours()[7]), Rgb(colours[7]));
    for (int r = 0; r < Surface::kRangeCount; ++r) {
      EXPECT_EQ(s.Range(r).first, -1);
      EXPECT_EQ(s.GetLevel(r), 0);
    }
  }
  Surface s;
  EXPECT_EQ(s.Create(nullptr, nullptr, 432, 304), 0);
  EXPECT_EQ(s.Create(nullptr, colours.data(), 0, 304), 0);
}

TEST(Surface, ClearTurnsEveryPixelToIndexZero) {
  Front f;
  std::fill(f.surface.View().pixels, f.surface.View().pixels + 432 * 304, uint8_t{77});
  f.surface.Clear();
  EXPECT_EQ(std::count(f.surface.View().pixels, f.surface.View().pixels + 432 * 304, 0), 432 * 304);
}

TEST(PaletteRange, RefusedCallsChangeNothing) {
  Front f;
  struct Case {
    const char* what;
    int result;
  };
  // The initialisers run in order, so by the time the loop starts these calls have all been made
  // on the same surface. The checks after the loop therefore look at the state left by the whole
  // batch.
  const Case cases[] = {
      {"define range 16", f.surface.DefineRange(16, 0, 10)},
      {"define range -1", f.surface.DefineRange(-1, 0, 10)},
      {"define first -1", f.surface.DefineRange(2, -1, 10)},
      {"define last 256", f.surface.DefineRange(2, 0, 256)},
      {"define first after last", f.surface.DefineRange(2, 11, 10)},
      {"level 256", f.surface.SetLevel(0, 256)},
      {"level -1", f.surface.SetLevel(0, -1)},
      {"level of range 16", f.surface.SetLevel(16, 10)},
      {"level of an undefined range", f.surface.SetLevel(5, 10)},
      {"fade step 0", f.surface.StartFade(0, 0, 0)},
      {"fade from 256", f.surface.StartFade(0, 256, 10)},
      {"fade from -1", f.surface.StartFade(0, -1, 10)},
      {"fade range 16", f.surface.StartFade(16, 0, 10)},
      {"fade an undefined range", f.surface.StartFade(5, 0, 10)},
      {"stop an undefined range", f.surface.StopFade(5)},
      {"stop range -1", f.surface.StopFade(-1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, 0) << c.what;
  }
  EXPECT_EQ(f.surface.Range(2).first, -1);
  // A range starts at full brightness when it is defined, so 255 here means that neither refused
  // SetLevel call got through.
  EXPECT_EQ(f.surface.GetLevel(0), 255);
  EXPECT_EQ(f.surface.Range(0).step, 0);
  EXPECT_EQ(f.surface.GetLevel(5), 0);
  EXPECT_EQ(f.surface.GetLevel(-3), 0);
  EXPECT_FALSE(f.surface.ColoursChanged());
  EXPECT_EQ(Rgb(f.surface.WorkingColours()[10]), Rgb(f.colours[10]));
}

TEST(PaletteRange, SetLevelScalesOnlyItsOwnEntries) {
  Front f;
  ASSERT_EQ(f.surface.SetLevel(1, 0), 1);
  EXPECT_TRUE(f.surface.ColoursChanged());
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(Rgb(f.surface.WorkingColours()[k]), k < 128 ? Rgb(f.colours[k]) : 0u) << k;
  }
  ASSERT_EQ(f.surface.SetLevel(1, 128), 1);
  // Entry 255 is (0, 255, 158); entry 224 has red 31.
  EXPECT_EQ(f.surface.WorkingColours()[255].rgbGreen, 128);
  // 31 * 128 / 255 is 15.56, so this entry tells rounding down (15) from rounding to nearest (16).
  EXPECT_EQ(f.surface.WorkingColours()[224].rgbRed, 15);
  EXPECT_EQ(f.surface.GetLevel(1), 128);
  // Full level must bring back the exact colours even after levels 0 and 128. That works only if
  // scaling starts from the base colours; starting from the working ones, the black of level 0
  // would stay black.
  ASSERT_EQ(f.surface.SetLevel(1, 255), 1);
  for (int k = 128; k < 256; ++k) {
    EXPECT_EQ(Rgb(f.surface.WorkingColours()[k]), Rgb(f.colours[k])) << k;
  }
}

TEST(PaletteRange, FadesMoveOneStepPerPresent) {
  struct Case {
    const char* what;
    int start, step;
    int presents;  // until the fade stops
    int firstShown, lastShown;
  };
  // A fade stops on the present whose step would pass 0 or 255, not on the one that lands there.
  // With step 15, present 17 reaches 255 exactly and the fade still runs; present 18 would give
  // 270, is clamped to 255 and stops it. With step 10, present 26 would give 260 and stops at
  // once.
  const Case cases[] = {
      {"entering the title", 0, 10, 26, 10, 255},
      {"starting a match", 0, 15, 18, 15, 255},
      {"fade-out between points", 255, -25, 11, 230, 0},
      {"fade-in between points", 0, 16, 16, 16, 255},
      {"title fade-in", 0, 8, 32, 8, 255},
      {"title fade-out", 255, -16, 16, 239, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Front f;
    Screen screen(432, 304);
    // One pixel from each range: index 60 lies in range 0 and index 200 in range 1, so both fades
    // are checked on the screen.
    SetPixel(f.surface.View(), 0, 0, 60);
    SetPixel(f.surface.View(), 1, 0, 200);
    ASSERT_EQ(f.surface.StartFade(0, c.start, c.step), 1);
    ASSERT_EQ(f.surface.StartFade(1, c.start, c.step), 1);
    std::vector<int> shown;
    // The bound of 40 ends the loop if a fade never stops; the longest case needs 32 presents.
    for (int n = 1; n <= 40 && f.surface.Range(0).step != 0; ++n) {
      f.surface.Present(screen.dc, {0, 0, 432, 304});
      const int level = f.surface.GetLevel(0);
      shown.push_back(level);
      ASSERT_EQ(level, std::clamp(c.start + n * c.step, 0, 255)) << "present " << n;
      ASSERT_EQ(f.surface.GetLevel(1), level);
      ASSERT_EQ(screen.At(0, 0), Scaled(f.colours[60], level)) << "present " << n;
      ASSERT_EQ(screen.At(1, 0), Scaled(f.colours[200], level)) << "present " << n;
    }
    EXPECT_EQ(static_cast<int>(shown.size()), c.presents);
    EXPECT_EQ(shown.front(), c.firstShown);
    EXPECT_EQ(shown.back(), c.lastShown);
    EXPECT_EQ(f.surface.Range(1).step, 0);
  }
}

TEST(PaletteRange, StartFadeWaitsForThePresentAndStopFadeFreezes) {
  Front f;
  Screen screen(432, 304);
  SetPixel(f.surface.View(), 0, 0, 60);
  ASSERT_EQ(f.surface.StartFade(0, 0, 10), 1);
  // StartFade leaves the working colours alone. The first Present takes a step before it shows
  // anything, so level 10 appears and the start level 0 is never seen.
  EXPECT_EQ(Rgb(f.surface.WorkingColours()[60]), Rgb(f.colours[60]));
  EXPECT_FALSE(f.surface.ColoursChanged());
  f.surface.Present(screen.dc, {0, 0, 432, 304});
  EXPECT_EQ(screen.At(0, 0), Scaled(f.colours[60], 10));
  f.surface.Present(screen.dc, {0, 0, 432, 304});
  ASSERT_EQ(f.surface.StopFade(0), 1);
  for (int n = 0; n < 3; ++n) {
    f.surface.Present(screen.dc, {0, 0, 432, 304});
  }
  EXPECT_EQ(f.surface.GetLevel(0), 20);
  EXPECT_EQ(screen.At(0, 0), Scaled(f.colours[60], 20));
}

TEST(SurfacePresent, ShowsTheColoursLastPushed) {
  const std::vector<platform::RGBQUAD> colours = TestColours();
  Surface s;
  ASSERT_EQ(s.Create(nullptr, colours.data(), 432, 304), 1);
  SetPixel(s.View(), 5, 7, 42);
  Screen screen(432, 304);
  EXPECT_EQ(s.Present(screen.dc, {0, 0, 432, 304}), 1);
  EXPECT_EQ(screen.At(5, 7), Rgb(colours[42])) << "no range yet: the creation colours";
  EXPECT_EQ(screen.At(0, 0), Rgb(colours[0]));
  ASSERT_EQ(s.DefineRange(0, 0, 127), 1);
  s.Present(screen.dc, {0, 0, 432, 304});
  EXPECT_EQ(screen.At(5, 7), Rgb(colours[42])) << "defining a range recomputes nothing";
  ASSERT_EQ(s.SetLevel(0, 100), 1);
  s.Present(screen.dc, {0, 0, 432, 304});
  EXPECT_FALSE(s.ColoursChanged());
  EXPECT_EQ(screen.At(5, 7), Scaled(colours[42], 100));
  // Nothing has changed since the last Present, so this one draws with the colours already pushed
  // and must not lose the level.
  s.Present(screen.dc, {0, 0, 432, 304});
  EXPECT_EQ(screen.At(5, 7), Scaled(colours[42], 100));
}

TEST(SurfacePresent, StretchesNearestPixel) {
  const std::vector<platform::RGBQUAD> colours = TestColours();
  Surface s;
  ASSERT_EQ(s.Create(nullptr, colours.data(), 432, 304), 1);
  for (int y = 0; y < 304; ++y) {
    for (int x = 0; x < 432; ++x) {
      // Neighbours differ by 7 across and 13 down, modulo 256, and each index has its own green
      // value, so a source position off by one gives a wrong colour.
      SetPixel(s.View(), x, y, static_cast<uint8_t>(x * 7 + y * 13));
    }
  }
  auto source = [&](int x, int y) { return Rgb(colours[static_cast<uint8_t>(x * 7 + y * 13)]); };
  struct Case {
    const char* what;
    int imageW, imageH;
    Rect rect;
  };
  const Case cases[] = {
      {"pixel for pixel", 432, 304, {0, 0, 432, 304}},
      {"twice the size", 864, 608, {0, 0, 864, 608}},
      {"an odd size, offset", 520, 400, {7, 11, 500, 333}},
      {"smaller than the surface", 300, 200, {0, 0, 300, 200}},
      {"partly off the image", 400, 300, {-30, -20, 864, 608}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen(c.imageW, c.imageH);
    s.Present(screen.dc, c.rect);
    for (int y = 0; y < c.imageH; ++y) {
      for (int x = 0; x < c.imageW; ++x) {
        const int dx = x - c.rect.x;
        const int dy = y - c.rect.y;
        const bool inside = dx >= 0 && dy >= 0 && dx < c.rect.width && dy < c.rect.height;
        // The offset is scaled to the surface size and rounded down. In the last case image pixel
        // (0, 0) has offset (30, 20), which picks source (30 * 432 / 864, 20 * 304 / 608) = (15,
        // 10). Pixels outside the rectangle must keep their fill value.
        const uint32_t want =
            inside ? source(dx * 432 / c.rect.width, dy * 304 / c.rect.height) : 0xDEADBEEF;
        ASSERT_EQ(screen.At(x, y), want) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace pv
