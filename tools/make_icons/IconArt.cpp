// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_icons/IconArt.h"

#include "common/Palette.h"
#include "make_sprites/SpriteArt.h"

namespace icons {
namespace {

// Above this the window icon's own pixels are enlarged, each to a square of whole pixels, so a
// large icon keeps the look of the small one; at and below it the head is drawn again at the
// size, which keeps its outline one pixel wide where every pixel counts.
constexpr int kLargestDrawn = 64;

tools::RgbaPicture ThroughPalette(const tools::IndexedImage& image, int factor) {
  const tools::Palette& palette = tools::MasterPalette();
  tools::RgbaPicture out{image.Width() * factor, image.Height() * factor, {}};
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint8_t v = image.At(x / factor, y / factor);
      const tools::Colour& c = palette[v];
      // Index 0 is the icon's transparent colour.
      out.pixels[static_cast<size_t>(y) * out.width + x] =
          v == 0 ? 0 : (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | 0xFF;
    }
  }
  return out;
}

}  // namespace

const std::vector<int>& IconSizes() {
  static const std::vector<int> sizes = {16, 32, 48, 64, 128, 256};
  return sizes;
}

tools::RgbaPicture IconPicture(int side) {
  if (side <= kLargestDrawn || side % 64 != 0) {
    return ThroughPalette(sprites::MakeIconAt(side), 1);
  }
  return ThroughPalette(sprites::MakeIcon(), side / 64);
}

std::string IconPath(int side) {
  const std::string n = std::to_string(side);
  return n + "x" + n + "/apps/puffin-volley.png";
}

}  // namespace icons
