// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One rectangle of a Bitmap (an animation frame, a tile, a digit) with the range of colour
// indices that are not drawn.
#include <cstdint>

#include "core/Rect.h"
#include "gfx/Bitmap.h"
#include "gfx/PixelView.h"

namespace pv {

class SpriteFrame {
 public:
  SpriteFrame();

  // 0, rectangle unchanged, when `bitmap` is none; the rectangle is not checked against it.
  int32_t Set(const Bitmap* bitmap, const Rect& rect);
  // 0 and no change unless 0 <= low <= high <= 255.
  int32_t SetTransparentRange(int32_t low, int32_t high);

  // Draws the frame with its top-left pixel at (x, y); mirrored, each row is read from its
  // right end.
  int32_t Draw(const PixelView& destination, int32_t x, int32_t y, int32_t mirror) const;
  int32_t DrawScaled(const PixelView& destination, int32_t x, int32_t y, int32_t width,
                     int32_t height) const;

  const Bitmap* GetBitmap() const { return bitmap_; }
  const Rect& GetRect() const { return rect_; }

 private:
  const Bitmap* bitmap_ = nullptr;
  Rect rect_;
  int32_t transparentLow_ = 0;
  int32_t transparentHigh_ = 0;
};

}  // namespace pv
