#pragma once
// The numbers of the program's own resources, menu commands and dialog controls.
#include <cstdint>

namespace pv {

inline constexpr int32_t IDR_MENU1 = 101;
inline constexpr int32_t IDI_GAME_ICON = 102;
inline constexpr int32_t IDD_KEY_HELP = 117;
inline constexpr int32_t IDC_KEY_HELP_CLOSE = 1002;
// The English menu and key help (--lang en): the same layout, commands and controls.
inline constexpr int32_t IDR_MENU_ENGLISH = 1101;
inline constexpr int32_t IDD_KEY_HELP_ENGLISH = 1117;

// Menu commands, as WM_COMMAND carries them in the low word of wParam.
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

}  // namespace pv
