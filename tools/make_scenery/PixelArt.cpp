// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_scenery/PixelArt.h"

#include <algorithm>
#include <cmath>

namespace scenery {

// A default-constructed mask has no pixels at all, so it counts as empty too.
bool Mask::Empty() const {
  return std::find(on_.begin(), on_.end(), 1) == on_.end();
}

// Each set pixel stamps a whole neighbourhood into a fresh mask, so growth never feeds on itself.
// The result keeps this mask's size and whatever grows past its border is dropped; a radius of 0
// gives a plain copy.
Mask Mask::Grown(int radius, bool round) const {
  Mask out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!On(x, y)) {
        continue;
      }
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          // The radius / 2 slack keeps the disc from looking pinched: at radius 2 the limit is 5,
          // so (2, 1) stays and the corner (2, 2), at 8, is cut. Radius 1 keeps its full 3 x 3
          // square even when round.
          if (round && radius > 1 && dx * dx + dy * dy > radius * radius + radius / 2) {
            continue;
          }
          out.Set(x + dx, y + dy);
        }
      }
    }
  }
  return out;
}

Mask Mask::Shifted(int dx, int dy) const {
  Mask out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (On(x, y)) {
        out.Set(x + dx, y + dy);
      }
    }
  }
  return out;
}

// The masks may differ in size, since pixels outside the other one read as off and leave this one
// alone.
Mask Mask::Minus(const Mask& other) const {
  Mask out = *this;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (other.On(x, y)) {
        out.Set(x, y, false);
      }
    }
  }
  return out;
}

// The result keeps this mask's size, so pixels of the other mask beyond it are lost.
Mask Mask::Or(const Mask& other) const {
  Mask out = *this;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (other.On(x, y)) {
        out.Set(x, y);
      }
    }
  }
  return out;
}

// All four edges are inclusive. On an empty mask the outputs are left unwritten, so check the
// result before reading them.
bool Mask::Bounds(int* left, int* top, int* right, int* bottom) const {
  int l = width_, t = height_, r = -1, b = -1;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (On(x, y)) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
    }
  }
  if (r < 0) {
    return false;
  }
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
  return true;
}

void PaintMask(tools::IndexedImage& image, const Mask& mask, uint8_t index) {
  for (int y = 0; y < mask.Height(); ++y) {
    for (int x = 0; x < mask.Width(); ++x) {
      if (mask.On(x, y)) {
        image.Set(x, y, index);
      }
    }
  }
}

namespace {

// One glyph's pixels at 1x, widened when bold; columns past the glyph hold the widening.
struct GlyphInk {
  // The 17th column takes the bold copy of a pixel in column 15.
  bool on[16][17] = {};
  int left = 0;
  int right = -1;  // inclusive; -1 when the glyph has no ink
};

GlyphInk InkOf(const tools::Glyph& glyph, bool bold) {
  GlyphInk ink;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      if (glyph.On(x, y)) {
        ink.on[y][x] = true;
        if (bold) {
          ink.on[y][x + 1] = true;
        }
      }
    }
  }
  ink.left = 17;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 17; ++x) {
      if (ink.on[y][x]) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
    }
  }
  return ink;
}

// Keeps only the outer ring of each row, which drops the slash across the font's zero.
tools::Glyph PlainZero(const tools::Glyph& zero) {
  tools::Glyph plain = zero;
  for (uint16_t& row : plain.rows) {
    // A blank row must be skipped, because the search for its highest bit below would never end.
    if (row == 0) {
      continue;
    }
    // Negating keeps just the lowest set bit in common. A row of 0x2640 gives low 0x0040 and high
    // 0x2000, and becomes 0x2040.
    const uint16_t low = row & static_cast<uint16_t>(-row);
    uint16_t high = 0x8000;
    while ((row & high) == 0) {
      high >>= 1;
    }
    row = low | high;
  }
  return plain;
}

}  // namespace

Mask TextMask(const tools::Unifont& font, const std::u32string& text, const TextStyle& style) {
  std::vector<GlyphInk> inks;
  int width = 0;
  for (char32_t c : text) {
    if (c == U' ') {
      GlyphInk space;
      space.left = 0;
      // The gap is added to every entry below, so it is taken off here to make the whole advance
      // equal spaceWidth: with 4 and a gap of 1, three blank columns plus the gap.
      space.right = style.spaceWidth - 1 - style.gap;
      inks.push_back(space);
    } else {
      const tools::Glyph* glyph = font.Find(c);
      if (glyph == nullptr) {
        return Mask();
      }
      inks.push_back(InkOf(style.plainZero && c == U'0' ? PlainZero(*glyph) : *glyph, style.bold));
    }
    width += inks.back().right - inks.back().left + 1 + style.gap;
  }
  // No gap follows the last glyph. Empty text ends up at minus one gap here and is caught by the
  // next test.
  width -= style.gap;
  if (width <= 0) {
    return Mask();
  }
  Mask line(width, 16);
  int at = 0;
  for (const GlyphInk& ink : inks) {
    for (int y = 0; y < 16; ++y) {
      for (int x = ink.left; x <= ink.right; ++x) {
        if (ink.on[y][x]) {
          line.Set(at + x - ink.left, y);
        }
      }
    }
    at += ink.right - ink.left + 1 + style.gap;
  }
  int l, t, r, b;
  if (!line.Bounds(&l, &t, &r, &b)) {
    return Mask();
  }
  // Blank rows above and below the ink are cropped, so callers centre the visible letters and not
  // the 16-row cell.
  Mask out(width * style.scaleX + style.weight, (b - t + 1) * style.scaleY);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      // A pixel is set if ink lies at it or up to weight pixels to its left, so a one-pixel stroke
      // at scaleX 3 and weight 2 comes out 5 wide. Stopping at w <= x matters because a negative
      // offset would divide to column 0 and smear it.
      for (int w = 0; w <= style.weight && w <= x; ++w) {
        if (x - w < width * style.scaleX && line.On((x - w) / style.scaleX, t + y / style.scaleY)) {
          out.Set(x, y);
        }
      }
    }
  }
  return out;
}

Mask Placed(const Mask& shape, int width, int height, int x, int y) {
  Mask out(width, height);
  for (int j = 0; j < shape.Height(); ++j) {
    for (int i = 0; i < shape.Width(); ++i) {
      if (shape.On(i, j)) {
        out.Set(x + i, y + j);
      }
    }
  }
  return out;
}

namespace {

// Does the work for ShadeBody and ShadeBands, which differ in whether left and right edges get a
// rim. An empty body or a material without shades paints nothing.
void Shade(tools::IndexedImage& image, const Mask& body, const Material& material, bool sides) {
  int l, t, r, b;
  if (!body.Bounds(&l, &t, &r, &b) || material.shades.empty()) {
    return;
  }
  const int n = static_cast<int>(material.shades.size());
  const int height = b - t + 1;
  for (int y = t; y <= b; ++y) {
    for (int x = l; x <= r; ++x) {
      if (!body.On(x, y)) {
        continue;
      }
      // Gradient over the two middle shades, lighter at the top.
      const int mid = n >= 3 ? 1 : 0;
      // The lightest and darkest shades are kept for the rims when there are three or more. With
      // four, the upper half of the body takes shade 2 and the lower half shade 1; with three, the
      // inside is flat.
      const int top = n >= 3 ? n - 2 : n - 1;
      int shade = top - ((y - t) * (top - mid + 1)) / height;
      shade = std::clamp(shade, mid, top);
      // The light rim is tested first, so a stroke one pixel high is drawn wholly in the lightest
      // shade.
      if (!body.On(x, y - 1) || (sides && !body.On(x - 1, y))) {
        shade = n - 1;
      } else if (!body.On(x, y + 1) || (sides && !body.On(x + 1, y))) {
        shade = 0;
      }
      image.Set(x, y, material.shades[shade]);
    }
  }
}

}  // namespace

void ShadeBody(tools::IndexedImage& image, const Mask& body, const Material& material) {
  Shade(image, body, material, true);
}

void ShadeBands(tools::IndexedImage& image, const Mask& body, const Material& material) {
  Shade(image, body, material, false);
}

tools::IndexedImage BigText(const tools::Unifont& font, const std::u32string& text,
                            const TextStyle& style, const Material& material, int outline,
                            int shadow, uint8_t outlineIndex, uint8_t shadowIndex) {
  // A missing glyph or blank text gives an image of size 0 x 0.
  const Mask ink = TextMask(font, text, style);
  if (ink.Width() == 0) {
    return tools::IndexedImage();
  }
  const int margin = outline;
  // The outline needs room on both sides, the shadow only right and below: outline 2 and shadow 3
  // add 7 pixels.
  const int width = ink.Width() + 2 * margin + shadow;
  const int height = ink.Height() + 2 * margin + shadow;
  const Mask body = Placed(ink, width, height, margin, margin);
  const Mask outer = body.Grown(outline, true);
  tools::IndexedImage out(width, height);
  // Painted back to front: shadow, outline, then letters, each covering the one before.
  if (shadow > 0) {
    PaintMask(out, outer.Shifted(shadow, shadow), shadowIndex);
  }
  PaintMask(out, outer, outlineIndex);
  ShadeBody(out, body, material);
  FillSmallHoles(out, 4, outlineIndex);
  return out;
}

// Flood-fills each region of index 0 through its four direct neighbours, so a speck that meets the
// background only at a corner still counts as enclosed.
void FillSmallHoles(tools::IndexedImage& image, int maxSize, uint8_t index) {
  const int w = image.Width(), h = image.Height();
  std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      if (image.At(sx, sy) != 0 || seen[sy * w + sx]) {
        continue;
      }
      std::vector<std::pair<int, int>> region, stack{{sx, sy}};
      seen[sy * w + sx] = 1;
      bool edge = false;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        region.push_back({x, y});
        // A region that reaches the picture's border is background and is left transparent,
        // whatever its size.
        edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
        const int nx[] = {x + 1, x - 1, x, x};
        const int ny[] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
          if (image.Inside(nx[k], ny[k]) && !seen[ny[k] * w + nx[k]] &&
              image.At(nx[k], ny[k]) == 0) {
            // Marked when pushed, not when popped, so no pixel enters the stack twice and
            // region.size() stays a true count.
            seen[ny[k] * w + nx[k]] = 1;
            stack.push_back({nx[k], ny[k]});
          }
        }
      }
      if (!edge && static_cast<int>(region.size()) < maxSize) {
        for (const auto& [x, y] : region) {
          image.Set(x, y, index);
        }
      }
    }
  }
}

// An odd leftover pixel goes to the right or bottom: a picture 27 wide in a cell of 32 starts at
// column 2.
void PasteCentred(tools::IndexedImage& image, const tools::IndexedImage& picture, int dx, int dy) {
  image.Paste(picture, (image.Width() - picture.Width()) / 2 + dx,
              (image.Height() - picture.Height()) / 2 + dy, 0);
}

// Depends on nothing but its arguments, so pictures come out the same on each run. Callers compare
// the result with a threshold: below 18 picks roughly 18 pixels in 256. Changing a constant moves
// every grain and glint.
uint32_t Noise(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  // Multiplication carries only upwards, so the shifts fold the high bits back into the low byte
  // that is returned.
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return h & 255;
}

// Tests pixel centres and adds to what the mask already holds. Centre 4 and radius 3.6 reach
// columns 0 to 7, both 3.5 away from the centre.
void FillEllipse(Mask& mask, double cx, double cy, double rx, double ry) {
  for (int y = 0; y < mask.Height(); ++y) {
    for (int x = 0; x < mask.Width(); ++x) {
      const double u = (x + 0.5 - cx) / rx;
      const double v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1.0) {
        mask.Set(x, y);
      }
    }
  }
}

// Counts the edges crossed by a ray going right from the pixel centre; an odd count means inside.
// The last point joins the first by itself, and ys needs as many entries as xs.
void FillPolygon(Mask& mask, const std::vector<double>& xs, const std::vector<double>& ys) {
  const size_t n = xs.size();
  for (int y = 0; y < mask.Height(); ++y) {
    const double py = y + 0.5;
    for (int x = 0; x < mask.Width(); ++x) {
      const double px = x + 0.5;
      bool inside = false;
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        // Comparing with > on both ends counts a shared corner once and skips level edges, which
        // would otherwise divide by zero.
        if ((ys[i] > py) != (ys[j] > py) &&
            px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i]) {
          inside = !inside;
        }
      }
      if (inside) {
        mask.Set(x, y);
      }
    }
  }
}

}  // namespace scenery
