// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The volleyball: five turning frames, the burst star and two fading after-images.
#include "common/IndexedImage.h"

namespace sprites {

tools::IndexedImage MakeBallSheet();

}  // namespace sprites
