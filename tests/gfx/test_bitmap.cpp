// SPDX-License-Identifier: GPL-3.0-or-later
// Loading BITMAP resources: the stride, the image size, the colour count, and every kind of
// damaged resource refused without reading past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "GfxFixtures.h"
#include "gfx/Bitmap.h"
#include "gfx/SpriteFrame.h"
#include "platform/resources/resource_table.h"

namespace pv {
namespace {

// Builds BITMAP resources in memory and checks what Bitmap makes of them. Fields carries the
// header values a case can vary; MakeResource turns them into a 40-byte header, a 1024-byte colour
// table and numbered pixel bytes, so a test can work out the byte expected at an index. The
// buffers go to LoadFromMemory directly or through a resource table installed for one test, and a
// refused load must leave an earlier picture in place. The last two tests start from CreateBlank
// and cover clipping, release and a frame without a bitmap.
struct Fields {
  int32_t width = 5;
  int32_t height = 3;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t imageSize = 24;  // 8 x 3
  uint32_t coloursUsed = 256;
};

// Copies the value in the machine's own byte order, which matches the resource layout on a
// little-endian machine. The caller must leave four bytes free from `at`.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  std::memcpy(&b[at], &v, 4);
}

// A resource of `pixelBytes` pixel bytes; pixel byte n holds n + 1 and colour i is (i, 2i, 3i).
std::vector<uint8_t> MakeResource(const Fields& f, size_t pixelBytes) {
  // 1064 is the 40-byte header plus 256 colours of 4 bytes. The table has its full size whatever
  // coloursUsed says, so the pixel offset is the same in each case.
  std::vector<uint8_t> b(1064 + pixelBytes, 0);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<uint32_t>(f.width));
  Put32(b, 8, static_cast<uint32_t>(f.height));
  b[12] = 1;
  std::memcpy(&b[14], &f.bits, 2);
  Put32(b, 16, f.compression);
  Put32(b, 20, f.imageSize);
  Put32(b, 24, 2835);
  Put32(b, 32, f.coloursUsed);
  Put32(b, 36, 7);
  for (int i = 0; i < 256; ++i) {
    // An RGBQUAD is stored blue, green, red, reserved, so the 3i component comes first. Values
    // wrap at 256: colour 100 has blue 300 - 256 = 44.
    b[40 + 4 * i] = static_cast<uint8_t>(3 * i);
    b[41 + 4 * i] = static_cast<uint8_t>(2 * i);
    b[42 + 4 * i] = static_cast<uint8_t>(i);
  }
  for (size_t n = 0; n < pixelBytes; ++n) {
    b[1064 + n] = static_cast<uint8_t>(n + 1);
  }
  return b;
}

TEST(BitmapLoad, ReadsStrideImageSizeAndColours) {
  struct Case {
    const char* what;
    Fields fields;
    size_t pixelBytes;
    int32_t wantWidth, wantHeight;
    uint32_t wantImageSize;
    uint32_t coloursCopied;
  };
  // Each row lists the header, the pixel bytes supplied, and then the expected width, height,
  // image size and number of colours copied. The expected width is the stride, the width rounded
  // up to a multiple of 4, so 5 becomes 8 and 8 x 3 gives 24 bytes.
  const Case cases[] = {
      {"one pixel, stride 4", {1, 1, 8, 0, 4, 256}, 4, 4, 1, 4, 256},
      {"width 5 rounds to 8", {5, 3, 8, 0, 24, 256}, 24, 8, 3, 24, 256},
      {"image size 0 is stride x height",
       {104, 104, 8, 0, 0, 256},
       104 * 104,
       104,
       104,
       104 * 104,
       256},
      {"colours used 0 copies none", {4, 2, 8, 0, 8, 0}, 8, 4, 2, 8, 0},
      {"colours used 3 copies three", {4, 2, 8, 0, 8, 3}, 8, 4, 2, 8, 3},
      {"trailing bytes after the rows", {4, 2, 8, 0, 8, 256}, 20, 4, 2, 8, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = MakeResource(c.fields, c.pixelBytes);
    Bitmap b;
    ASSERT_EQ(b.LoadFromMemory(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(b.View().width, c.wantWidth);
    EXPECT_EQ(b.View().height, c.wantHeight);
    EXPECT_EQ(b.GetBounds(), (Rect{0, 0, c.wantWidth, c.wantHeight}));
    EXPECT_EQ(b.View().clipRight, c.wantWidth);
    EXPECT_EQ(b.View().clipBottom, c.wantHeight);
    const platform::BITMAPINFOHEADER& h = b.Header().bmiHeader;
    EXPECT_EQ(h.biWidth, c.wantWidth);
    EXPECT_EQ(h.biSizeImage, c.wantImageSize);
    // The loaded header reports 256 colours even when the resource declares 0 or 3; the entries
    // that were not copied are zero, as the loop below checks.
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 7u);
    EXPECT_EQ(h.biXPelsPerMeter, 2835);
    for (uint32_t i = 0; i < 256; ++i) {
      const platform::RGBQUAD& q = b.ColourTable()[i];
      const bool copied = i < c.coloursCopied;
      ASSERT_EQ(q.rgbRed, copied ? static_cast<uint8_t>(i) : 0) << i;
      ASSERT_EQ(q.rgbBlue, copied ? static_cast<uint8_t>(3 * i) : 0) << i;
    }
    // The rows come from offset 1064 as they are: memory byte n is n + 1.
    for (uint32_t n = 0; n < c.wantImageSize; ++n) {
      ASSERT_EQ(b.View().pixels[n], static_cast<uint8_t>(n + 1)) << n;
    }
  }
}

TEST(BitmapLoad, RefusesDamagedResourcesAndKeepsWhatItHeld) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* what;
    Fields fields;
    size_t pixelBytes;
  };
  // Each case breaks one rule. For example, 5 x 3 needs 8 x 3 = 24 bytes, so 23 is one short, and
  // a width of kMax - 1 cannot be rounded up to a multiple of 4 within int32_t.
  const Case cases[] = {
      {"24 bits per pixel", {4, 2, 24, 0, 8, 256}, 24},
      {"run-length compressed", {4, 2, 8, 1, 8, 256}, 8},
      {"height 0", {4, 0, 8, 0, 0, 256}, 8},
      {"negative height (top-down)", {4, -2, 8, 0, 8, 256}, 8},
      {"width 0", {0, 2, 8, 0, 0, 256}, 8},
      {"negative width", {-4, 2, 8, 0, 8, 256}, 8},
      {"image size larger than the bytes present", {4, 2, 8, 0, 12, 256}, 8},
      {"image size smaller than stride x height", {8, 2, 8, 0, 8, 256}, 16},
      {"rows shorter than stride x height", {5, 3, 8, 0, 0, 256}, 23},
      {"colours used above 256", {4, 2, 8, 0, 8, 257}, 8},
      {"width x height overflows", {kMax, kMax, 8, 0, 0, 256}, 16},
      {"stride overflows", {kMax - 1, 1, 8, 0, 0, 256}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap b;
    // A valid 4 x 1 picture is loaded first, so that a refusal can be told apart from a load that
    // had already discarded or overwritten the old state.
    const std::vector<uint8_t> good = MakeResource({4, 1, 8, 0, 4, 256}, 4);
    ASSERT_EQ(b.LoadFromMemory(good.data(), good.size()), 1);
    const uint8_t* before = b.View().pixels;
    // An exactly sized copy on the heap, so a read past its end is caught.
    const std::vector<uint8_t> bytes = MakeResource(c.fields, c.pixelBytes);
    EXPECT_EQ(b.LoadFromMemory(bytes.data(), bytes.size()), 0);
    // The same address means that the old pixel storage was neither freed nor replaced.
    EXPECT_EQ(b.View().pixels, before);
    EXPECT_EQ(b.View().width, 4);
    EXPECT_EQ(b.View().height, 1);
    EXPECT_EQ(b.ColourTable()[5].rgbBlue, 15);
  }
  Bitmap b;
  const std::vector<uint8_t> header = MakeResource({}, 0);
  // The sizes sit on the layout's boundaries: nothing, one byte short of the header, the header
  // alone, one byte short of the colour table, and a full table with no pixels for the 24 bytes
  // the header declares.
  for (size_t size : {size_t{0}, size_t{39}, size_t{40}, size_t{1063}, size_t{1064}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(b.LoadFromMemory(header.data(), size), 0);
  }
  EXPECT_EQ(b.LoadFromMemory(nullptr, 2000), 0);
}

TEST(BitmapLoad, LoadsByResourceNumber) {
  const std::vector<uint8_t> small = MakeResource({4, 2, 8, 0, 8, 256}, 8);
  const std::vector<uint8_t> large = MakeResource({320, 464, 8, 0, 0, 256}, 320 * 464);
  const std::vector<uint8_t> deep = MakeResource({4, 2, 24, 0, 24, 0}, 24);
  // The entries hold raw pointers into the vectors above, so those must stay alive and unchanged
  // while the table is installed.
  const platform::EmbeddedResource table[] = {
      {"BITMAP", 103, nullptr, large.data(), static_cast<uint32_t>(large.size())},
      {"BITMAP", 114, nullptr, small.data(), static_cast<uint32_t>(small.size())},
      {"BITMAP", 150, nullptr, deep.data(), static_cast<uint32_t>(deep.size())},
      {"WAVE", 140, nullptr, small.data(), static_cast<uint32_t>(small.size())},
  };
  platform::SetResourceTableForTesting(table);
  Bitmap b;
  EXPECT_EQ(b.LoadResource(114), 1);
  EXPECT_EQ(b.GetBounds(), (Rect{0, 0, 4, 2}));
  // A second load replaces the first picture.
  EXPECT_EQ(b.LoadResource(103), 1);
  EXPECT_EQ(b.GetBounds(), (Rect{0, 0, 320, 464}));
  // The last index is 148479, and its byte holds 148480 modulo 256, which is 0.
  EXPECT_EQ(b.View().pixels[320 * 464 - 1], static_cast<uint8_t>(320 * 464));
  EXPECT_EQ(b.LoadResource(150), 0);
  EXPECT_EQ(b.LoadResource(140), 0) << "a WAVE resource is not a BITMAP";
  EXPECT_EQ(b.LoadResource(999), 0);
  // The three failed loads above leave the picture from resource 103 in place.
  EXPECT_EQ(b.GetBounds(), (Rect{0, 0, 320, 464}));

  // The size the game cuts its frames at: as large or larger passes, a pixel short either way
  // or no picture at all does not.
  struct Case {
    int32_t id, width, height, want;
  };
  // Resource 114 is 4 x 2, so 5 x 2 is one column short and 4 x 3 one row short. Resources 150 and
  // 999 do not load, so even a request for 0 x 0 gives 0.
  const Case cases[] = {{114, 4, 2, 1}, {114, 3, 1, 1}, {114, 5, 2, 0},
                        {114, 4, 3, 0}, {150, 1, 1, 0}, {999, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << ": " << c.width << " x " << c.height);
    EXPECT_EQ(b.LoadResourceAtLeast(c.id, c.width, c.height), c.want);
  }
  // The table is global to the test program, so it is emptied before the vectors its entries point
  // into are destroyed.
  platform::SetResourceTableForTesting({});
}

TEST(Bitmap, SetClipRefusesAClipOutsideThePicture) {
  Bitmap b;
  ASSERT_EQ(b.CreateBlank(nullptr, nullptr, 30, 10), 1);
  // The blank bitmap's width is rounded up as well: 30 becomes 32, and the clip limits below are
  // measured against 32.
  EXPECT_EQ(b.GetBounds(), (Rect{0, 0, 32, 10}));
  ASSERT_EQ(b.SetClip({2, 3, 20, 9}), 1);
  // A RECT holds left, top, right and bottom, not a size. The first four each cross one edge of
  // the 32 x 10 picture; the last two have their left or top beyond the opposite side.
  const platform::RECT refused[] = {{0, 0, 33, 10}, {-1, 0, 32, 10}, {0, -1, 32, 10},
                                    {0, 0, 32, 11}, {9, 0, 8, 10},   {0, 5, 32, 4}};
  for (const platform::RECT& r : refused) {
    EXPECT_EQ(b.SetClip(r), 0);
  }
  EXPECT_EQ(b.View().clipLeft, 2);
  EXPECT_EQ(b.View().clipTop, 3);
  EXPECT_EQ(b.View().clipRight, 20);
  EXPECT_EQ(b.View().clipBottom, 9);
  b.ResetClip();
  EXPECT_EQ(b.View().clipRight, 32);
  EXPECT_EQ(b.View().clipBottom, 10);
  EXPECT_EQ(b.ReleaseSection(), 1);
  // The first release clears the pixel pointer, so a second one has nothing to release and reports
  // 0.
  EXPECT_EQ(b.ReleaseSection(), 0);
  EXPECT_EQ(b.View().pixels, nullptr);
}

TEST(SpriteFrame, SetKeepsTheRectangleWhenTheBitmapIsMissing) {
  Bitmap b;
  b.CreateBlank(nullptr, nullptr, 64, 64);
  SpriteFrame frame;
  EXPECT_EQ(frame.Set(&b, {0, 0, 32, 16}), 1);
  // This failing call still has an effect: the frame's bitmap becomes null while the rectangle
  // from the first call stays, and Draw then returns 0.
  EXPECT_EQ(frame.Set(nullptr, {5, 5, 5, 5}), 0);
  EXPECT_EQ(frame.GetRect(), (Rect{0, 0, 32, 16}));
  EXPECT_EQ(frame.GetBitmap(), nullptr);
  Bitmap screen;
  screen.CreateBlank(nullptr, nullptr, 64, 64);
  EXPECT_EQ(frame.Draw(screen.View(), 0, 0, 0), 0);
}

}  // namespace
}  // namespace pv
