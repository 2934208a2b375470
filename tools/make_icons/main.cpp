// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the desktop icons, one PNG per size, into a hicolor theme folder:
//   make_icons THEME_DIR      (THEME_DIR/16x16/apps/puffin-volley.png, ...)
#include <cstdio>
#include <filesystem>
#include <string>

#include "make_icons/IconArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons THEME_DIR\n");
    return 2;
  }
  bool ok = true;
  for (int side : icons::IconSizes()) {
    const std::filesystem::path path = std::filesystem::path(argv[1]) / icons::IconPath(side);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (!tools::WriteRgbaPng(path.string(), icons::IconPicture(side))) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
