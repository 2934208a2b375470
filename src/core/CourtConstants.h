// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The court's size in pixels; the surfaces, the window's client area and all game coordinates
// are measured against it.
#include <cstdint>

namespace pv {

inline constexpr int32_t kCourtWidth = 432;
inline constexpr int32_t kCourtHeight = 304;
inline constexpr int32_t kNetX = 216;  // the net's centre line

}  // namespace pv
