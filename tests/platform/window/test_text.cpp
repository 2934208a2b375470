// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/resources/resource_table.h"
#include "platform/resources/resources.h"
#include "resources/ResourceIds.h"

namespace {

using platform::DrawText;
using platform::MnemonicOf;
using platform::TextWidth;
using platform::WrapText;

// A white-on-black canvas with a margin of guard pixels on the right, past the image width,
// that nothing may ever write to.
struct Canvas {
  // The colours drawn in these tests have a zero top byte, so no text pixel can look like a guard.
  static constexpr uint32_t kGuard = 0xDEADBEEF;
  int32_t width, height, stride;
  std::vector<uint32_t> pixels;
  // Members are initialised in the order of their declaration, so stride is already set when the
  // size of pixels is worked out from it. Moving pixels above stride would size the buffer from an
  // unset value.
  Canvas(int32_t w, int32_t h) : width(w), height(h), stride(w + 4), pixels(stride * h, 0) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = w; x < stride; ++x) {
        pixels[y * stride + x] = kGuard;
      }
    }
  }
  // Passes the true width along with the wider stride, so drawing code that mixes them up runs
  // into the guards.
  pv::RgbImage Image() { return {pixels.data(), width, height, stride}; }
  pv::Rect All() const { return {0, 0, width, height}; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[y * stride + x]; }
  int32_t CountLit() const {
    int32_t n = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        n += At(x, y) == 0xFFFFFF;
      }
    }
    return n;
  }
  // The guards also catch writes left of the image: column -1 of a row is the last guard of the
  // row above.
  bool GuardsIntact() const {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = width; x < stride; ++x) {
        if (At(x, y) != kGuard) {
          return false;
        }
      }
    }
    return true;
  }
};

// Unifont's "A", as its hex file gives it: one byte per row, bit 7 leftmost.
constexpr const char* kUnifontA = "0000000018242442427E424242420000";

// Two hex digits make one row, so row 4 is read at offset 8 and gives 0x18. The row must be 0 to
// 15.
uint32_t HexRow(const char* hex, int row) {
  return static_cast<uint32_t>(std::stoul(std::string(hex + row * 2, 2), nullptr, 16));
}

TEST(Text, WidthsCountNarrowAndWideGlyphsAndMnemonics) {
  struct Case {
    const char* text;
    bool mnemonics;
    int32_t width;
  };
  // Narrow characters count 8 pixels and wide ones 16. With mnemonics on, the single & takes no
  // room: 32 for the two wide characters plus 24 for "(G)" makes 56, against 64 with it shown.
  const Case cases[] = {
      {"", false, 0},
      {"A", false, 8},
      {"Puffin Volley", false, 13 * 8},
      {"文件", false, 32},
      {"文件(&G)", false, 32 + 4 * 8},
      {"文件(&G)", true, 32 + 3 * 8},
      {"&&", true, 8},
      {"a&", true, 8},     // a lone "&" at the end shows nothing
      {"龍", false, 16},   // not in the resource: a wide box
      {"Ж", false, 8},     // not in the resource: a narrow box
      {"\xFF", false, 8},  // a broken byte is one box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextWidth(c.text, c.mnemonics), c.width);
  }
}

TEST(Text, MnemonicIsTheUpperCasedLetterAfterASingleAmpersand) {
  struct Case {
    const char* text;
    char letter;
  };
  // Pairs are consumed from the left: in "A&&&b" the first two form a literal ampersand and the
  // third marks b.
  const Case cases[] = {
      {"&Game", 'G'}, {"文件(&G)", 'G'}, {"e&xit", 'X'}, {"A&&B", 0},
      {"A&&&b", 'B'}, {"暂停", 0},       {"&", 0},       {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MnemonicOf(c.text), c.letter);
  }
}

TEST(Text, DrawsTheUnifontGlyphInTheColourAndLeavesOtherPixels) {
  Canvas canvas(12, 20);
  DrawText(canvas.Image(), 2, 3, "A", 0xFFFFFF, canvas.All());
  for (int32_t y = 0; y < canvas.height; ++y) {
    for (int32_t x = 0; x < canvas.width; ++x) {
      const int32_t row = y - 3;
      const int32_t col = x - 2;
      // The range checks come first so that HexRow never gets a row outside the glyph and the
      // shift is never negative. Row 4 is 0x18, bits 4 and 3, which lights columns 3 and 4, on the
      // canvas x = 5 and 6 at y = 7.
      const bool on = row >= 0 && row < 16 && col >= 0 && col < 8 &&
                      ((HexRow(kUnifontA, row) >> (7 - col)) & 1);
      EXPECT_EQ(canvas.At(x, y), on ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
}

TEST(Text, MnemonicUnderlinesItsLetterOnly) {
  Canvas plain(16, 16);
  Canvas marked(16, 16);
  DrawText(plain.Image(), 0, 0, "AB", 0xFFFFFF, plain.All(), true);
  DrawText(marked.Image(), 0, 0, "A&B", 0xFFFFFF, marked.All(), true);
  // Row 14 is blank in the unmarked text, so whatever is lit there is the underline. B starts at x
  // = 8 because the ampersand takes no space.
  for (int32_t x = 0; x < 16; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(plain.At(x, 14), 0u);
    EXPECT_EQ(marked.At(x, 14), x >= 8 ? 0xFFFFFFu : 0u);
  }
}

TEST(Text, ClipsToTheRectangleAndTheImage) {
  Canvas whole(16, 16);
  DrawText(whole.Image(), 0, 0, "AB", 0xFFFFFF, whole.All());

  Canvas left(16, 16);
  DrawText(left.Image(), 0, 0, "AB", 0xFFFFFF, {0, 0, 8, 16});
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(left.At(x, y), x < 8 ? whole.At(x, y) : 0u) << x << "," << y;
    }
  }

  // Text hanging over every edge, with a clip larger than the image.
  const pv::Rect huge{-100, -100, 1000, 1000};
  // The start at INT32_MAX - 4 is there for overflow: adding one glyph width of 8 no longer fits
  // an int32_t.
  for (const auto& [x, y] : {std::pair{-5, -7}, {10, 9}, {-3, 12}, {INT32_MAX - 4, 0}}) {
    Canvas edge(16, 16);
    DrawText(edge.Image(), x, y, "文件AB&&龍", 0xFFFFFF, huge, true);
    EXPECT_TRUE(edge.GuardsIntact()) << x << "," << y;
  }
  Canvas none(16, 16);
  // First a clip of zero width, then one that begins at x = 20, beyond the 16-pixel image; neither
  // may light a pixel.
  DrawText(none.Image(), 0, 0, "AB", 0xFFFFFF, {4, 4, 0, 8});
  DrawText(none.Image(), 0, 0, "AB", 0xFFFFFF, {20, 0, 8, 8});
  EXPECT_EQ(none.CountLit(), 0);
}

TEST(Text, MissingCharacterDrawsABox) {
  Canvas canvas(16, 16);
  DrawText(canvas.Image(), 0, 0, "龍", 0xFFFFFF, canvas.All());
  EXPECT_EQ(canvas.At(1, 2), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(14, 13), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(7, 7), 0u);  // hollow
  EXPECT_EQ(canvas.At(0, 0), 0u);
  EXPECT_FALSE(platform::HasGlyphs("龍"));
  EXPECT_TRUE(platform::HasGlyphs("文件(&G) Puffin Volley ( PAUSED! )"));
}

TEST(Text, DamagedGlyphResourceDrawsBoxesOnly) {
  const platform::HMODULE module = platform::GetModuleHandleA(nullptr);
  const platform::HRSRC found =
      platform::FindResourceA(module, platform::MAKEINTRESOURCEA(pv::IDR_GLYPHS), "GLYPHS");
  ASSERT_NE(found, nullptr);
  const auto* real = static_cast<const unsigned char*>(
      platform::LockResource(platform::LoadResource(module, found)));
  const std::vector<unsigned char> good(real, real + platform::SizeofResource(module, found));
  // The cases below write into the second 40-byte record after the 8-byte header, so at least that
  // much must exist.
  ASSERT_GT(good.size(), 8u + 2 * 40);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only, count says many", {'P', 'V', 'G', 'L', 0xFF, 0xFF, 0xFF, 0xFF}},
      {"truncated", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"bad magic", good},
      {"bad width", good},
      {"out of order", good},
  };
  // Damage is applied by position in the list, so a case inserted higher up means adjusting these
  // indices.
  cases[3].bytes[0] = 'X';
  cases[4].bytes[8 + 4] = 12;
  std::memcpy(&cases[5].bytes[8 + 40], &cases[5].bytes[8], 4);  // second code point = first

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table points into this case's bytes, so both must stay alive until the reset below. The
    // checks in between are all EXPECTs, which don't return early, so the reset is always reached.
    const platform::EmbeddedResource table[] = {
        {"GLYPHS", 1, nullptr, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())}};
    platform::SetResourceTableForTesting(table);
    Canvas canvas(16, 16);
    DrawText(canvas.Image(), 0, 0, "A", 0xFFFFFF, canvas.All());
    EXPECT_EQ(canvas.At(1, 2), 0xFFFFFFu);  // the box's corner, which "A" never lights
    // Widths don't depend on the glyph data: 8 for the narrow letter and 16 for the wide one, even
    // when both are drawn as boxes.
    EXPECT_EQ(TextWidth("A文"), 24);
    EXPECT_FALSE(platform::HasGlyphs("A"));
    platform::SetResourceTableForTesting({});
  }
  EXPECT_TRUE(platform::HasGlyphs("A"));  // the real resource is used again
}

TEST(Text, WrapsAtSpacesAndBetweenWideCharacters) {
  struct Case {
    const char* what;
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  };
  // At 48 pixels "hello" takes 40 and the next word no longer fits. In the comma case two wide
  // characters fill the 32 pixels, but a line may not begin with the comma, so the break moves
  // back before 果. When even one character is too wide, each line still takes one, otherwise
  // wrapping would never advance.
  const Case cases[] = {
      {"fits", "hello world", 200, {"hello world"}},
      {"at the space", "hello world", 48, {"hello", "world"}},
      {"spaces dropped at the break", "ab   cd", 24, {"ab", "cd"}},
      {"long word cut", "abcdefgh", 32, {"abcd", "efgh"}},
      {"between wide characters", "单人模式时", 48, {"单人模", "式时"}},
      {"between wide and narrow", "用按键Z进入", 64, {"用按键Z", "进入"}},
      {"comma stays with its word", "如果，则", 32, {"如", "果，", "则"}},
      {"explicit newlines kept", "注意：\n单人\n\nb", 400, {"注意：", "单人", "", "b"}},
      {"empty", "", 100, {""}},
      {"narrower than a character", "文件", 4, {"文", "件"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapText(c.text, c.width), c.lines);
  }
}

}  // namespace
