// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing helpers for the scenery and title pictures: shape masks, big outlined text from
// Unifont glyphs, shading by light from the top left, and a repeatable pixel noise.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IndexedImage.h"
#include "common/Unifont.h"

namespace scenery {

// A yes/no picture of a shape, the same size as the picture it is painted into.
class Mask {
 public:
  Mask() = default;
  Mask(int width, int height) : width_(width), height_(height), on_(width * height, 0) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool On(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && on_[y * width_ + x] != 0;
  }
  void Set(int x, int y, bool on = true) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      on_[y * width_ + x] = on ? 1 : 0;
    }
  }
  bool Empty() const;

  // Every pixel within `radius` (square neighbourhood, corners cut when `round`).
  Mask Grown(int radius, bool round = true) const;
  Mask Shifted(int dx, int dy) const;
  Mask Minus(const Mask& other) const;
  Mask Or(const Mask& other) const;
  // The box holding the set pixels; false when the mask is empty.
  bool Bounds(int* left, int* top, int* right, int* bottom) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> on_;
};

// Paints `index` wherever `mask` is set.
void PaintMask(tools::IndexedImage& image, const Mask& mask, uint8_t index);

// How big text is drawn: each glyph pixel becomes scaleX x scaleY pixels; `bold` widens every
// stroke by one glyph pixel; glyphs are packed by their ink with `gap` glyph pixels between.
struct TextStyle {
  int scaleX = 1;
  int scaleY = 1;
  bool bold = true;
  int gap = 1;
  int spaceWidth = 4;      // advance of a space, in glyph pixels
  int weight = 0;          // extra picture pixels added to the right of every stroke after scaling
  bool plainZero = false;  // a zero without the font's inner slash, for big score digits
};

// The text's ink as a mask of its own size (no margin); empty when a glyph is missing.
Mask TextMask(const tools::Unifont& font, const std::u32string& text, const TextStyle& style);

// Places `shape` into a mask of width x height with its top-left at (x, y).
Mask Placed(const Mask& shape, int width, int height, int x, int y);

// The colours of one material, darkest first (three or four entries).
struct Material {
  std::vector<uint8_t> shades;
};

// Fills `body` with `material`: a gradient from the lightest shade at the top of `body` to the
// darkest at its bottom, a light rim where the body faces up or left, a dark rim where it
// faces down or right.
void ShadeBody(tools::IndexedImage& image, const Mask& body, const Material& material);
// The same with horizontal bands only: light on the edges that face up, dark on those facing
// down; for big letters, whose strokes would look hollow with a rim on every side.
void ShadeBands(tools::IndexedImage& image, const Mask& body, const Material& material);

// Big outlined text ready to paste: a black outline `outline` pixels wide, a drop shadow
// `shadow` pixels down and right in `shadowIndex`, and the letters shaded in `material`.
tools::IndexedImage BigText(const tools::Unifont& font, const std::u32string& text,
                            const TextStyle& style, const Material& material, int outline,
                            int shadow, uint8_t outlineIndex, uint8_t shadowIndex);

// Fills enclosed transparent specks smaller than `maxSize` pixels with `index`: a counter of a
// letter squeezed shut by its outline would otherwise show as stray see-through pixels.
void FillSmallHoles(tools::IndexedImage& image, int maxSize, uint8_t index);

// Pastes `picture` centred in `image` (offset by dx, dy), skipping index 0.
void PasteCentred(tools::IndexedImage& image, const tools::IndexedImage& picture, int dx = 0,
                  int dy = 0);

// A repeatable value 0..255 for a pixel and a seed.
uint32_t Noise(int x, int y, uint32_t seed);

// A filled ellipse with centre (cx, cy) and radii (rx, ry), in half pixels for even sizes.
void FillEllipse(Mask& mask, double cx, double cy, double rx, double ry);

// A filled polygon (even-odd rule, pixel centres).
void FillPolygon(Mask& mask, const std::vector<double>& xs, const std::vector<double>& ys);

}  // namespace scenery
