// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pictures for the graphics tests, built in code.
#include <cstdint>
#include <functional>

#include "gfx/Bitmap.h"
#include "gfx/PixelView.h"

namespace pv::test {

inline uint8_t PixelAt(const PixelView& v, int32_t x, int32_t y) {
  return v.pixels[(v.height - 1 - y) * v.width + x];
}

inline void SetPixel(const PixelView& v, int32_t x, int32_t y, uint8_t value) {
  v.pixels[(v.height - 1 - y) * v.width + x] = value;
}

// A blank bitmap whose picture pixel (x, y) is value(x, y).
inline void Paint(Bitmap& bitmap, int32_t width, int32_t height,
                  const std::function<uint8_t(int32_t, int32_t)>& value) {
  bitmap.CreateBlank(nullptr, nullptr, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      SetPixel(bitmap.View(), x, y, value(x, y));
    }
  }
}

}  // namespace pv::test
