// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Unifont.h"

#include <fstream>

namespace tools {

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

}  // namespace tools
