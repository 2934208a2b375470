// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's version (the project's version in CMake), as --version prints it and replays
// record it.

namespace pv {

inline constexpr const char* kGameVersion = PV_GAME_VERSION;

}  // namespace pv
