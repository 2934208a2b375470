// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/face.h"

#include <algorithm>
#include <cstddef>

namespace platform {

void Fill(const pv::RgbImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
          uint32_t colour) {
  if (image.pixels == nullptr || width <= 0 || height <= 0) {
    return;
  }
  // In 64 bits, so a rectangle far off the image cannot wrap back onto it.
  const int64_t x0 = std::max<int64_t>(0, x);
  const int64_t y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(image.width, int64_t{x} + width);
  const int64_t y1 = std::min<int64_t>(image.height, int64_t{y} + height);
  if (x0 >= x1 || y0 >= y1) {
    return;  // a title that starts past the bar's end, say, draws nothing
  }
  for (int64_t row = y0; row < y1; ++row) {
    uint32_t* const line = image.pixels + static_cast<ptrdiff_t>(row) * image.stride;
    std::fill(line + x0, line + x1, colour);
  }
}

void Frame(const pv::RgbImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
           uint32_t topLeft, uint32_t bottomRight) {
  Fill(image, x, y, width, 1, topLeft);
  Fill(image, x, y, 1, height, topLeft);
  Fill(image, x, y + height - 1, width, 1, bottomRight);
  Fill(image, x + width - 1, y, 1, height, bottomRight);
}

void DrawShape(const pv::RgbImage& image, int32_t x, int32_t y, const char* const* rows,
               int32_t count, uint32_t colour) {
  for (int32_t r = 0; r < count; ++r) {
    for (int32_t c = 0; rows[r][c] != '\0'; ++c) {
      if (rows[r][c] == 'X') {
        Fill(image, x + c, y + r, 1, 1, colour);
      }
    }
  }
}

}  // namespace platform
