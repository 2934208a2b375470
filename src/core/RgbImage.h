// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A true-colour picture in memory that someone else owns: 0x00RRGGBB pixels, rows top-down.
#include <cstdint>

namespace pv {

struct RgbImage {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // pixels from one row to the next
};

}  // namespace pv
