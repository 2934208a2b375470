// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GNU Unifont glyphs (Debian package `unifont`, /usr/share/unifont/unifont.hex): 16 rows, 8 or
// 16 columns per character. Used at build time only: generators draw text into pictures and
// make the UI glyph resource from them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "core/Utf8.h"

namespace tools {

struct Glyph {
  int width = 0;           // 8 or 16
  uint16_t rows[16] = {};  // bit 15 is the leftmost column (for 8-wide glyphs, bits 15..8)
  bool On(int x, int y) const { return (rows[y] >> (15 - x)) & 1; }
};

inline constexpr const char* kUnifontPath = "/usr/share/unifont/unifont.hex";

class Unifont {
 public:
  // Loads only the characters that are asked for (all of them when `wanted` is empty).
  bool Load(const std::string& path = kUnifontPath, const std::u32string& wanted = U"");
  const Glyph* Find(char32_t c) const;
  // Total advance of a text in pixels at 1x.
  int TextWidth(const std::u32string& text) const;

 private:
  std::map<char32_t, Glyph> glyphs_;
};

// Draws UTF-8 `text` at 1x with its top left at (x, y) in `colour` (0x00RRGGBB), clipped to the
// picture; a character the font lacks leaves an 8-pixel gap.
void DrawText(RgbPicture& picture, const Unifont& font, const std::string& text, int x, int y,
              uint32_t colour);

}  // namespace tools
