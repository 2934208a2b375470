// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's three speeds: the milliseconds from the start of one frame tick to the next, as
// the speed menu sets them and the settings file, a replay and an online game keep them.
#include <cstdint>

#include "core/MenuCommands.h"

namespace pv {

inline constexpr uint32_t kSlowInterval = 50;
inline constexpr uint32_t kMediumInterval = 40;  // the game starts at it
inline constexpr uint32_t kFastInterval = 33;

// The interval a speed command sets; 0 for any other command.
constexpr uint32_t IntervalOfSpeedCommand(uint32_t id) {
  return id == ID_SPEED_SLOW     ? kSlowInterval
         : id == ID_SPEED_MEDIUM ? kMediumInterval
         : id == ID_SPEED_FAST   ? kFastInterval
                                 : 0;
}

// The speed command of an interval; 0 for an interval none of them sets.
constexpr uint32_t SpeedCommandOf(uint32_t interval) {
  return interval == kSlowInterval     ? ID_SPEED_SLOW
         : interval == kMediumInterval ? ID_SPEED_MEDIUM
         : interval == kFastInterval   ? ID_SPEED_FAST
                                       : 0;
}

}  // namespace pv
