// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the master palette bitmap: one pixel of index 0 under the 256 colours of the rule.
//   make_palette [OUTPUT]   (default resources/bitmap/133.bmp)
#include <cstdio>
#include <string>

#include "common/ImageFiles.h"
#include "common/IndexedImage.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: make_palette [OUTPUT.bmp]\n");
    return 2;
  }
  const std::string output = argc == 2 ? argv[1] : "resources/bitmap/133.bmp";
  tools::BmpOptions options;
  // The colour table is the palette itself, so index 0 keeps its black.
  options.showTransparentAs = false;
  options.coloursUsed = 256;
  if (!tools::WriteBmp8(output, tools::IndexedImage(1, 1, 0), options)) {
    std::fprintf(stderr, "make_palette: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
