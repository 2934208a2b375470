// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of the program's dialog controls. The resources' own numbers are generated from
// resources/resources.txt into resources/ResourceIds.h; the menu commands are in
// core/MenuCommands.h.
#include <cstdint>

#include "core/MenuCommands.h"
#include "platform/window/text.h"
#include "resources/ResourceIds.h"

namespace pv {

// The window system draws its text with the glyphs it knows by this number.
static_assert(IDR_GLYPHS == platform::kGlyphResource);

inline constexpr int32_t IDC_KEY_HELP_CLOSE = 1002;
inline constexpr int32_t IDC_KEY_HELP_KEYS = 1003;  // the keys in use, filled in when it opens
// The keys dialog: one button per action of each side, the status line, the close button.
inline constexpr int32_t IDC_KEYS_FIRST = 1201;  // left jump; +action, +6 for the right side
inline constexpr int32_t IDC_KEYS_STATUS = 1213;
inline constexpr int32_t IDC_KEYS_CLOSE = 1214;

}  // namespace pv
