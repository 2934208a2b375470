// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the sprite pictures into the resource folder, and on request PNG previews of them
// rendered through the master palette.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ImageFiles.h"
#include "common/Palette.h"
#include "make_sprites/SpriteArt.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--preview") == 0)) {
    std::fprintf(stderr, "usage: make_sprites RESOURCE_DIR [--preview PNG_DIR]\n");
    return 2;
  }
  const std::string resources = argv[1];
  bool ok = true;
  for (const sprites::SpriteResource& r : sprites::SpriteResources()) {
    const std::string path = resources + "/" + r.path;
    if (!tools::WriteBmp8(path, r.image, r.options)) {
      std::fprintf(stderr, "make_sprites: cannot write %s\n", path.c_str());
      ok = false;
    }
    if (argc == 4) {
      // Transparent pixels show as a sandy grey so outlines can be judged.
      const std::string png = std::string(argv[3]) + "/" + std::to_string(r.id) + ".png";
      if (!tools::WritePng(
              png, tools::RenderThroughPalette(r.image, tools::MasterPalette(), 0xC8C0A0))) {
        std::fprintf(stderr, "make_sprites: cannot write %s\n", png.c_str());
        ok = false;
      }
    }
  }
  return ok ? 0 : 1;
}
