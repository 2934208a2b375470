// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/IndexedImage.h"

namespace tools {

// Area operations on palette pictures, done pixel by pixel through Set, which drops writes outside
// the picture, and At, which does not check. Filling and pasting change the picture in place,
// while cropping and mirroring return a new one.
void IndexedImage::FillRect(int x, int y, int w, int h, uint8_t index) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      Set(i, j, index);
    }
  }
}

void IndexedImage::Paste(const IndexedImage& source, int x, int y, int transparent) {
  for (int j = 0; j < source.Height(); ++j) {
    for (int i = 0; i < source.Width(); ++i) {
      const uint8_t v = source.At(i, j);
      if (transparent < 0 || v != transparent) {
        Set(x + i, y + j, v);
      }
    }
  }
}

IndexedImage IndexedImage::Crop(int x, int y, int w, int h) const {
  IndexedImage out(w, h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // Guards the unchecked At; parts of the crop outside the source keep index 0.
      if (Inside(x + i, y + j)) {
        out.Set(i, j, At(x + i, y + j));
      }
    }
  }
  return out;
}

IndexedImage IndexedImage::MirroredX() const {
  IndexedImage out(width_, height_);
  for (int j = 0; j < height_; ++j) {
    for (int i = 0; i < width_; ++i) {
      // With width 4, column 0 lands in column 3.
      out.Set(width_ - 1 - i, j, At(i, j));
    }
  }
  return out;
}

}  // namespace tools
