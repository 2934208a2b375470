// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pixel loops behind presentation: an 8-bit bottom-up picture converted through a 256-entry
// lookup of 0x00RRGGBB colours, and a true-colour picture, each stretched nearest-pixel into a
// rectangle of a true-colour image and clipped to it.
//
// Nearest-pixel rule, the same for both: destination pixel (dx, dy) of a dstWidth x dstHeight
// rectangle shows source (srcX + dx * srcWidth / dstWidth, srcY + dy * srcHeight / dstHeight),
// truncated, whatever part of the rectangle the clipping leaves.
#include <cstdint>

#include "core/Rect.h"
#include "core/RgbImage.h"

namespace platform {

// `pixels` holds `height` rows of `stride` bytes, the top picture row last (bottom-up).
// Returns false when nothing was drawn (empty or fully clipped rectangle, source outside the
// picture).
bool StretchIndexedToRgb(const uint8_t* pixels, int32_t stride, int32_t height,
                         const uint32_t lookup[256], const pv::Rect& source,
                         const pv::RgbImage& destination, const pv::Rect& target);

// `source` lies inside `picture` (rows top-down).
bool StretchRgb(const pv::RgbImage& picture, const pv::Rect& source,
                const pv::RgbImage& destination, const pv::Rect& target);

}  // namespace platform
