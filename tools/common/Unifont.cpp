// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Unifont.h"

#include <fstream>

namespace tools {

// Reads a table of CODE:BITMAP lines, hex on both sides, into a map of glyphs, and answers
// lookups, text widths and drawing from that map. Load has to run first, since Find gives null for
// a character the map lacks. TextWidth and DrawText both advance 8 pixels for such a character, so
// measured and drawn widths agree. A second Load adds to the map and overwrites characters it
// meets again.
bool Unifont::Load(const std::string& path, const std::u32string& wanted) {
  std::ifstream in(path);
  if (!in) {
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    const char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    if (!wanted.empty() && wanted.find(cp) == std::u32string::npos) {
      continue;
    }
    const std::string hex = line.substr(colon + 1);
    Glyph g;
    if (hex.size() == 32) {
      g.width = 8;
      for (int r = 0; r < 16; ++r) {
        // Two hex digits make one 8-pixel row, moved to the high byte so that Glyph::On can count
        // columns from bit 15 for both widths: "18" is stored as 0x1800 and lights columns 3 and
        // 4.
        g.rows[r] = static_cast<uint16_t>(std::stoul(hex.substr(r * 2, 2), nullptr, 16) << 8);
      }
    } else if (hex.size() == 64) {
      g.width = 16;
      for (int r = 0; r < 16; ++r) {
        g.rows[r] = static_cast<uint16_t>(std::stoul(hex.substr(r * 4, 4), nullptr, 16));
      }
    } else {
      continue;
    }
    glyphs_[cp] = g;
  }
  return !glyphs_.empty();
}

const Glyph* Unifont::Find(char32_t c) const {
  const auto it = glyphs_.find(c);
  return it == glyphs_.end() ? nullptr : &it->second;
}

int Unifont::TextWidth(const std::u32string& text) const {
  int w = 0;
  for (char32_t c : text) {
    const Glyph* g = Find(c);
    w += g ? g->width : 8;
  }
  return w;
}

void DrawText(RgbPicture& picture, const Unifont& font, const std::string& text, int x, int y,
              uint32_t colour) {
  for (const char32_t c : pv::DecodeUtf8(text)) {
    const Glyph* g = font.Find(c);
    if (g == nullptr) {
      x += 8;
      continue;
    }
    for (int gy = 0; gy < 16; ++gy) {
      for (int gx = 0; gx < g->width; ++gx) {
        const int px = x + gx;
        const int py = y + gy;
        if (g->On(gx, gy) && px >= 0 && py >= 0 && px < picture.width && py < picture.height) {
          picture.pixels[static_cast<size_t>(py) * picture.width + px] = colour;
        }
      }
    }
    x += g->width;
  }
}

}  // namespace tools
