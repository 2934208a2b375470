// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block of a bitmap that all drawing uses: its pixel memory and the rectangle drawing may
// write.
#include <cstdint>

namespace pv {

struct PixelView {
  // Rows bottom-up: picture row y (0 at the top) starts at byte (height - 1 - y) * width.
  uint8_t* pixels = nullptr;
  int32_t width = 0;  // a multiple of 4; also the row stride
  int32_t height = 0;
  // Right and bottom are exclusive.
  int32_t clipLeft = 0;
  int32_t clipTop = 0;
  int32_t clipRight = 0;
  int32_t clipBottom = 0;
};

}  // namespace pv
