// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_glyphs/Glyphs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "common/Unifont.h"

namespace tools {
namespace {

// Marks drawn by the menu bar and the dialog besides the template texts: check mark, submenu
// arrows, close cross, ellipsis.
constexpr char32_t kExtraMarks[] = {U'\u2713', U'\u25B6', U'\u25B8', U'\u00D7', U'\u2026'};

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void PutU16(std::vector<unsigned char>* out, uint32_t v) {
  out->push_back(static_cast<unsigned char>(v & 0xFF));
  out->push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

bool MakeGlyphResource(const std::string& resourceDir, const std::string& fontPath,
                       std::vector<unsigned char>* out, std::string* error) {
  std::set<char32_t> wanted;
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    wanted.insert(c);
  }
  for (char32_t c : kExtraMarks) {
    wanted.insert(c);
  }
  for (const char* file :
       {"/menu/101.txt", "/dialog/117.txt", "/dialog/118.txt", "/dialog/127.txt",
        "/menu/101-en.txt", "/dialog/117-en.txt", "/dialog/118-en.txt", "/dialog/127-en.txt"}) {
    std::string text;
    if (!ReadText(resourceDir + file, &text)) {
      *error = "cannot read " + resourceDir + file;
      return false;
    }
    for (char32_t c : pv::DecodeUtf8(text)) {
      if (c >= 0x20 && c != 0x7F) {
        wanted.insert(c);
      }
    }
  }

  Unifont font;
  if (!font.Load(fontPath, std::u32string(wanted.begin(), wanted.end()))) {
    *error = "cannot read " + fontPath;
    return false;
  }

  out->assign({'P', 'V', 'G', 'L', 0, 0, 0, 0});
  uint32_t count = 0;
  for (char32_t c : wanted) {
    const Glyph* g = font.Find(c);
    if (g == nullptr) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      *error = std::string("Unifont has no glyph for ") + code;
      return false;
    }
    PutU32(out, c);
    PutU16(out, static_cast<uint32_t>(g->width));
    PutU16(out, 0);
    for (uint16_t row : g->rows) {
      PutU16(out, row);
    }
    ++count;
  }
  for (int i = 0; i < 4; ++i) {
    (*out)[4 + i] = static_cast<unsigned char>((count >> (8 * i)) & 0xFF);
  }
  return true;
}

}  // namespace tools
