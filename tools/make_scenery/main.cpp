// SPDX-License-Identifier: GPL-3.0-or-later
// make_scenery [bitmap folder]: writes the scenery and title bitmaps, by default into this
// checkout's resources/bitmap.
#include <cstdio>
#include <string>

#include "make_scenery/Scenery.h"

// Loads the font for the characters the pictures need, makes the whole set in memory, then writes
// each picture to its numbered file, returning 1 at the first failure.
int main(int argc, char** argv) {
  // Arguments after the first are ignored.
  const std::string dir = argc > 1 ? argv[1] : scenery::SourceResourceDir() + "/bitmap";
  tools::Unifont font;
  if (!font.Load(tools::kUnifontPath, scenery::TextCharacters())) {
    std::fprintf(stderr, "make_scenery: cannot read %s\n", tools::kUnifontPath);
    return 1;
  }
  std::vector<scenery::Picture> pictures;
  if (!scenery::MakeScenery(font, &pictures)) {
    std::fprintf(stderr, "make_scenery: the font lacks a glyph the pictures need\n");
    return 1;
  }
  for (const scenery::Picture& picture : pictures) {
    const std::string path = dir + "/" + std::to_string(picture.id) + ".bmp";
    // A failed write ends the run, but the pictures written before it stay on disk.
    if (!tools::WriteBmp8(path, picture.image, picture.options)) {
      std::fprintf(stderr, "make_scenery: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
