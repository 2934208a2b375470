// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A brightness group of colour indices of a surface, with its level and its fade step.
#include <cstdint>

namespace pv {

struct PaletteRange {
  int32_t level = 0;   // 255 shows the base colours, 0 black
  int32_t step = 0;    // level change per present; 0 when not fading
  int32_t first = -1;  // -1 while the range is undefined
  int32_t last = -1;   // inclusive
};

}  // namespace pv
