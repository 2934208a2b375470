// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one UTF-8 decoder of the game and its tools: the menu and dialog templates check their
// texts with it, the UI text draws with it, and the glyph generator picks its glyphs with it.
#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

// Decodes the character at *i into *c and moves past it. A byte that starts no valid sequence
// (a stray continuation, a truncated, overlong or surrogate form, past U+10FFFF) gives false,
// sets *c to U+FFFD and moves one byte on. *i must be inside `s`.
bool DecodeUtf8(std::string_view s, size_t* i, char32_t* c);

// Whether the whole text is valid UTF-8.
bool IsValidUtf8(std::string_view s);

// The characters of the whole text, U+FFFD for each byte that starts no valid sequence.
std::u32string DecodeUtf8(std::string_view s);

}  // namespace pv
