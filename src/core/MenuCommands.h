// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu commands, as WM_COMMAND carries them in the low word of wParam: the window answers
// them, and a replay keeps those that change the game.
#include <cstdint>

namespace pv {

inline constexpr uint32_t ID_GAME_EXIT = 40001;
inline constexpr uint32_t ID_HELP_KEYS = 40002;
inline constexpr uint32_t ID_GAME_RESTART = 40003;
inline constexpr uint32_t ID_SPEED_SLOW = 40004;
inline constexpr uint32_t ID_SPEED_MEDIUM = 40005;
inline constexpr uint32_t ID_SPEED_FAST = 40006;
inline constexpr uint32_t ID_POINTS_5 = 40009;
inline constexpr uint32_t ID_POINTS_10 = 40010;
inline constexpr uint32_t ID_POINTS_15 = 40011;
inline constexpr uint32_t ID_HELP_DEFAULT_SIZE = 40012;
inline constexpr uint32_t ID_GAME_PAUSE = 40013;
// The volumes: each of the tune and the effects off, quiet or normal.
inline constexpr uint32_t ID_MUSIC_OFF = 40014;
inline constexpr uint32_t ID_MUSIC_QUIET = 40015;
inline constexpr uint32_t ID_MUSIC_NORMAL = 40016;
inline constexpr uint32_t ID_EFFECTS_OFF = 40017;
inline constexpr uint32_t ID_EFFECTS_QUIET = 40018;
inline constexpr uint32_t ID_EFFECTS_NORMAL = 40019;
inline constexpr uint32_t ID_CONFIGURE_KEYS = 40020;  // the keys dialog
// The computer's level, in the order of ComputerLevel: ID_COMPUTER_BEGINNER + level.
inline constexpr uint32_t ID_COMPUTER_BEGINNER = 40021;
inline constexpr uint32_t ID_COMPUTER_EASY = 40022;
inline constexpr uint32_t ID_COMPUTER_NORMAL = 40023;
inline constexpr uint32_t ID_COMPUTER_HARD = 40024;

}  // namespace pv
