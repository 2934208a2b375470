#pragma once
// The court's size in pixels; the surfaces, the window's client area and all game coordinates
// are measured against it.
#include <cstdint>

namespace pv {

inline constexpr int32_t kCourtWidth = 432;
inline constexpr int32_t kCourtHeight = 304;
inline constexpr int32_t kNetX = 216;  // the net's centre line

// Private window message from the controller to the main window: wParam 1 when a match starts,
// 0 when it is over.
inline constexpr uint32_t WM_MATCH_ACTIVE = 0x0400 + 1;

}  // namespace pv
