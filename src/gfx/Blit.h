// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pixel loops shared by Bitmap and SpriteFrame: clipped copies into a PixelView, with or
// without a transparent index range, mirrored, or scaled with 10-bit fixed-point factors.
#include <cstdint>

#include "core/Rect.h"
#include "gfx/PixelView.h"

namespace pv::blit {

// Where a blit reads: the whole pixel memory of the source bitmap, rows bottom-up.
struct Source {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;  // row stride
  int32_t height = 0;
};

// Pixel values low..high are not drawn; an opaque blit draws everything.
struct Key {
  bool transparent = false;
  uint8_t low = 0;
  uint8_t high = 0;
};

// Each returns 1 when drawn (possibly clipped to nothing) and 0, drawing nothing, when the
// destination rectangle lies wholly outside the clip or the draw would read outside the source:
// Copy checks the part of `rect` that survives clipping; Scaled wants all of `rect` inside, factors
// that can be formed, and every read position inside the source's memory.
int32_t Copy(const PixelView& destination, int32_t x, int32_t y, const Source& source,
             const Rect& rect, Key key, bool mirror);
int32_t Scaled(const PixelView& destination, int32_t x, int32_t y, int32_t width, int32_t height,
               const Source& source, const Rect& rect, Key key);

}  // namespace pv::blit
