// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap::LoadFromMemory on arbitrary bytes: a damaged resource is refused, and whatever loads
// can be drawn from without reading past its pixels.
#include <cstddef>
#include <cstdint>

#include "gfx/Bitmap.h"
#include "gfx/SpriteFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pv::Bitmap bitmap;
  if (bitmap.LoadFromMemory(data, size) == 0) {
    return 0;
  }
  // Touch every pixel the view claims, through the blitters as the game would.
  pv::Bitmap screen;
  if (screen.CreateBlank(nullptr, nullptr, 64, 48) == 0) {
    return 0;
  }
  const pv::Rect bounds = bitmap.GetBounds();
  bitmap.CopyTo(screen.View(), 0, 0, bounds);
  pv::SpriteFrame frame;
  frame.Set(&bitmap, bounds);
  frame.Draw(screen.View(), -3, -2, 1);
  frame.DrawScaled(screen.View(), -5, 4, 70, 30);
  return 0;
}
