// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The UI text of the menu bar, the dialogs and the captions, drawn with the glyph resource made
// from GNU Unifont (GLYPHS 1): 16 pixels high, 8 or 16 wide per character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"
#include "core/RgbImage.h"

namespace platform {

// The number of the glyph resource the UI text is drawn with: a program that shows text embeds
// its glyphs as GLYPHS 1.
inline constexpr int32_t kGlyphResource = 1;

inline constexpr int32_t kGlyphHeight = 16;

// Width in pixels of a UTF-8 text drawn with the UI glyphs (8 or 16 per character). With
// mnemonics, "&x" draws x underlined and "&&" draws one "&".
int32_t TextWidth(std::string_view utf8, bool mnemonics = false);
// Draws the text with its top-left at (x, y) in `colour` (0x00RRGGBB), clipped to `clip` and to
// the image.
void DrawText(const pv::RgbImage& image, int32_t x, int32_t y, std::string_view utf8,
              uint32_t colour, const pv::Rect& clip, bool mnemonics = false);
// The mnemonic letter of a text ("&Game" -> 'G', upper-cased), 0 when it has none.
char MnemonicOf(std::string_view utf8);
// Splits a text into lines that fit `width` pixels (at spaces, or between wide characters),
// keeping explicit "\n".
std::vector<std::string> WrapText(std::string_view utf8, int32_t width);
// Whether every character of the text has a glyph in the resource (else it draws as a box).
bool HasGlyphs(std::string_view utf8);

}  // namespace platform
