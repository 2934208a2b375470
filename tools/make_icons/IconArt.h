// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon for desktops: the window icon's puffin head as PNG pictures with a
// transparent background, in the sizes a desktop's icon theme holds.
#include <string>
#include <vector>

#include "common/ImageFiles.h"

namespace icons {

// The sizes in pixels (square) that are installed.
const std::vector<int>& IconSizes();

// The icon at `side` pixels.
tools::RgbaPicture IconPicture(int side);

// Where the icon of `side` pixels lives under a hicolor theme folder, e.g. "48x48/apps/...".
std::string IconPath(int side);

}  // namespace icons
