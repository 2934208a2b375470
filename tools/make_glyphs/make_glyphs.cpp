// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the UI glyph resource (resources/ui/glyphs.bin; its format is in Glyphs.h) from GNU
// Unifont, so the game needs no font at run time:
//
//   pv_make_glyphs [RESOURCE_DIR [UNIFONT_HEX]]
//
// RESOURCE_DIR defaults to ./resources; the templates are read from RESOURCE_DIR/menu/ and
// RESOURCE_DIR/dialog/ (101.txt, 117.txt, 118.txt and 127.txt, and their English -en.txt) and
// the result is written to RESOURCE_DIR/ui/glyphs.bin. Run it again after changing a menu or
// dialog text; the same inputs always give the same bytes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/Unifont.h"
#include "make_glyphs/Glyphs.h"

int main(int argc, char** argv) {
  const std::string resourceDir = argc > 1 ? argv[1] : "resources";
  const std::string fontPath = argc > 2 ? argv[2] : tools::kUnifontPath;
  std::vector<unsigned char> bytes;
  std::string error;
  if (!tools::MakeGlyphResource(resourceDir, fontPath, &bytes, &error)) {
    std::fprintf(stderr, "pv_make_glyphs: %s\n", error.c_str());
    return 1;
  }
  const std::string outPath = resourceDir + "/ui/glyphs.bin";
  std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "pv_make_glyphs: cannot write %s\n", outPath.c_str());
    return 1;
  }
  std::printf("%s: %zu glyphs\n", outPath.c_str(), (bytes.size() - 8) / 40);
  return 0;
}
