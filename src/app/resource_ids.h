#pragma once
// The numbers of the program's own resources and dialog controls; the menu commands are in
// core/MenuCommands.h.
#include <cstdint>

#include "core/MenuCommands.h"

namespace pv {

inline constexpr int32_t IDR_MENU1 = 101;
inline constexpr int32_t IDI_GAME_ICON = 102;
inline constexpr int32_t IDD_KEY_HELP = 117;
inline constexpr int32_t IDC_KEY_HELP_CLOSE = 1002;
inline constexpr int32_t IDC_KEY_HELP_KEYS = 1003;  // the keys in use, filled in when it opens
// The English menu and key help (--lang en): the same layout, commands and controls.
inline constexpr int32_t IDR_MENU_ENGLISH = 1101;
// The keys dialog: one button per action of each side, the status line, the close button.
inline constexpr int32_t IDD_KEYS = 118;
inline constexpr int32_t IDD_KEYS_ENGLISH = 1118;
inline constexpr int32_t IDC_KEYS_FIRST = 1201;  // left jump; +action, +6 for the right side
inline constexpr int32_t IDC_KEYS_STATUS = 1213;
inline constexpr int32_t IDC_KEYS_CLOSE = 1214;
inline constexpr int32_t IDD_KEY_HELP_ENGLISH = 1117;

}  // namespace pv
