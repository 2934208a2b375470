// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's sound effects into a folder (normally resources/sound).
#include <cstdio>
#include <fstream>
#include <string>

#include "make_sounds/Effects.h"

// Walks the Effects list, has MakeEffect build each image and writes it into the given folder,
// replacing a file of the same name. It stops at the first failure, leaving the files already
// written in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds OUTPUT-FOLDER\n");
    return 2;
  }
  for (const tools::EffectInfo& effect : tools::Effects()) {
    const std::vector<uint8_t> bytes = tools::MakeEffect(effect.id);
    const std::string path = std::string(argv[1]) + "/" + effect.file;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open ends here too, since writing to an unopened stream fails.
    if (!out) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
