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
// The English menu and key help (--lang en): the same layout, commands and controls.
inline constexpr int32_t IDR_MENU_ENGLISH = 1101;
inline constexpr int32_t IDD_KEY_HELP_ENGLISH = 1117;

}  // namespace pv
