// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The UI glyph resource made from GNU Unifont: every printable ASCII character, every character
// of the menu and dialog templates, and a few marks the menu bar and the dialog draw.
//
// Format (all numbers little-endian):
//   bytes 0-3   "PVGL"
//   bytes 4-7   glyph count N
//   then N records of 40 bytes, in strictly ascending code point order:
//     uint32 code point, uint16 width in pixels (8 or 16), uint16 zero,
//     16 uint16 rows, top row first; bit 15 is the leftmost pixel.
#include <string>
#include <vector>

namespace tools {

// Reads the menu and dialog templates of both languages (RESOURCE_DIR/menu/101.txt,
// dialog/117.txt, 118.txt, 127.txt and their -en.txt) and the font; the same inputs always give
// the same bytes. False, with a reason, when a file cannot be read or the font has
// no glyph for a character.
bool MakeGlyphResource(const std::string& resourceDir, const std::string& fontPath,
                       std::vector<unsigned char>* out, std::string* error);

}  // namespace tools
