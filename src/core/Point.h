// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A position in court pixels.
#include <cstdint>

namespace pv {

struct Point {
  int32_t x = 0;
  int32_t y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace pv
