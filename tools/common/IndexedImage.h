// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An 8-bit picture being made by a generator: palette indices, rows top-down.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

class IndexedImage {
 public:
  IndexedImage() = default;
  IndexedImage(int width, int height, uint8_t fill = 0)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  uint8_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Writes outside the picture are ignored, so shapes may be drawn partly off the edge.
  void Set(int x, int y, uint8_t index) {
    if (Inside(x, y)) {
      pixels_[static_cast<size_t>(y) * width_ + x] = index;
    }
  }
  void Fill(uint8_t index) { pixels_.assign(pixels_.size(), index); }
  void FillRect(int x, int y, int w, int h, uint8_t index);

  // Copies `source` with its top-left at (x, y); pixels equal to `transparent` are skipped
  // unless transparent < 0.
  void Paste(const IndexedImage& source, int x, int y, int transparent = -1);
  IndexedImage Crop(int x, int y, int w, int h) const;
  IndexedImage MirroredX() const;

  const std::vector<uint8_t>& Pixels() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace tools
