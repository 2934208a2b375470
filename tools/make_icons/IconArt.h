#pragma once
// The program's icon for desktops: the window icon's puffin head as PNG pictures with a
// transparent background, in the sizes a desktop's icon theme holds.
#include <cstdint>
#include <string>
#include <vector>

namespace icons {

// The sizes in pixels (square) that are installed.
const std::vector<int>& IconSizes();

// An RGBA picture, 0xRRGGBBAA per pixel, rows top-down.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The icon at `side` pixels.
RgbaPicture IconPicture(int side);

// Where the icon of `side` pixels lives under a hicolor theme folder, e.g. "48x48/apps/...".
std::string IconPath(int side);

bool WriteRgbaPng(const std::string& path, const RgbaPicture& picture);
// Reads any 8-bit PNG as RGBA; false when the file is not one.
bool ReadRgbaPng(const std::string& path, RgbaPicture* picture);

}  // namespace icons
