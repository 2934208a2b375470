// Makes the UI glyph resource (resources/ui/glyphs.bin) from GNU Unifont: every printable ASCII
// character, every character of the menu and dialog templates, and a few marks the menu bar and
// the dialog draw. The game then needs no font at run time.
//
//   pv_make_glyphs [RESOURCE_DIR [UNIFONT_HEX]]
//
// RESOURCE_DIR defaults to ./resources; the templates are read from RESOURCE_DIR/menu/101.txt and
// RESOURCE_DIR/dialog/117.txt and the result is written to RESOURCE_DIR/ui/glyphs.bin. The same
// inputs always give the same bytes.
//
// Format (all numbers little-endian):
//   bytes 0-3   "PVGL"
//   bytes 4-7   glyph count N
//   then N records of 40 bytes, in strictly ascending code point order:
//     uint32 code point, uint16 width in pixels (8 or 16), uint16 zero,
//     16 uint16 rows, top row first; bit 15 is the leftmost pixel.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/Unifont.h"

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

int main(int argc, char** argv) {
  const std::string resourceDir = argc > 1 ? argv[1] : "resources";
  const std::string fontPath = argc > 2 ? argv[2] : tools::kUnifontPath;

  std::set<char32_t> wanted;
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    wanted.insert(c);
  }
  for (char32_t c : kExtraMarks) {
    wanted.insert(c);
  }
  for (const char* file : {"/menu/101.txt", "/dialog/117.txt"}) {
    std::string text;
    if (!ReadText(resourceDir + file, &text)) {
      std::fprintf(stderr, "pv_make_glyphs: cannot read %s%s\n", resourceDir.c_str(), file);
      return 1;
    }
    for (char32_t c : tools::DecodeUtf8(text)) {
      if (c >= 0x20 && c != 0x7F) {
        wanted.insert(c);
      }
    }
  }

  tools::Unifont font;
  if (!font.Load(fontPath, std::u32string(wanted.begin(), wanted.end()))) {
    std::fprintf(stderr, "pv_make_glyphs: cannot read %s\n", fontPath.c_str());
    return 1;
  }

  std::vector<unsigned char> out = {'P', 'V', 'G', 'L', 0, 0, 0, 0};
  uint32_t count = 0;
  for (char32_t c : wanted) {
    const tools::Glyph* g = font.Find(c);
    if (g == nullptr) {
      std::fprintf(stderr, "pv_make_glyphs: Unifont has no glyph for U+%04X\n",
                   static_cast<unsigned>(c));
      return 1;
    }
    PutU32(&out, c);
    PutU16(&out, static_cast<uint32_t>(g->width));
    PutU16(&out, 0);
    for (uint16_t row : g->rows) {
      PutU16(&out, row);
    }
    ++count;
  }
  for (int i = 0; i < 4; ++i) {
    out[4 + i] = static_cast<unsigned char>((count >> (8 * i)) & 0xFF);
  }

  const std::string outPath = resourceDir + "/ui/glyphs.bin";
  std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "pv_make_glyphs: cannot write %s\n", outPath.c_str());
    return 1;
  }
  std::printf("%s: %u glyphs\n", outPath.c_str(), static_cast<unsigned>(count));
  return 0;
}
