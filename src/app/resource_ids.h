#pragma once
// The numbers of the program's dialog controls. The resources' own numbers are generated from
// resources/resources.txt into resources/ResourceIds.h; the menu commands are in
// core/MenuCommands.h.
#include <cstdint>

#include "core/MenuCommands.h"
#include "resources/ResourceIds.h"

namespace pv {

inline constexpr int32_t IDC_KEY_HELP_CLOSE = 1002;

}  // namespace pv
