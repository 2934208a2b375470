// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the little-endian numbers of the game's file formats (pictures, waves, the tune, the
// glyphs) whatever order the machine keeps its own numbers in.
#include <cstdint>

namespace pv {

inline uint16_t ReadLe16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline uint32_t ReadLe32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}

}  // namespace pv
