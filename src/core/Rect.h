// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rectangle as the game writes it: left, top, width and height in pixels.
#include <cstdint>

namespace pv {

struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace pv
