// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/SpriteFrame.h"

#include "gfx/Blit.h"

namespace pv {
namespace {

// Draws a rectangle of a Bitmap through the shared blits, skipping a range of colour indices. The
// view is fetched again for each draw, so pixels reloaded into the same Bitmap are picked up. With
// no bitmap set, the empty source makes both blits return 0.
blit::Source SourceOf(const Bitmap* bitmap) {
  if (bitmap == nullptr) {
    return {};
  }
  const PixelView& v = bitmap->View();
  return {v.pixels, v.width, v.height};
}

}  // namespace

SpriteFrame::SpriteFrame() {
  SetTransparentRange(0, 0);
}

int32_t SpriteFrame::Set(const Bitmap* bitmap, const Rect& rect) {
  // Null is stored too, which turns later draws off; the old rectangle then stays.
  bitmap_ = bitmap;
  if (bitmap == nullptr) {
    return 0;
  }
  rect_ = rect;
  return 1;
}

int32_t SpriteFrame::SetTransparentRange(int32_t low, int32_t high) {
  // These bounds let the draws narrow both ends to a byte without loss. A refused range leaves the
  // previous one in force.
  if (low < 0 || low > high || high > 255) {
    return 0;
  }
  transparentLow_ = low;
  transparentHigh_ = high;
  return 1;
}

int32_t SpriteFrame::Draw(const PixelView& destination, int32_t x, int32_t y,
                          int32_t mirror) const {
  const blit::Key key{true, static_cast<uint8_t>(transparentLow_),
                      static_cast<uint8_t>(transparentHigh_)};
  return blit::Copy(destination, x, y, SourceOf(bitmap_), rect_, key, mirror != 0);
}

int32_t SpriteFrame::DrawScaled(const PixelView& destination, int32_t x, int32_t y, int32_t width,
                                int32_t height) const {
  const blit::Key key{true, static_cast<uint8_t>(transparentLow_),
                      static_cast<uint8_t>(transparentHigh_)};
  return blit::Scaled(destination, x, y, width, height, SourceOf(bitmap_), rect_, key);
}

}  // namespace pv
