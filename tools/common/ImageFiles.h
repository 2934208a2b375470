// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing pictures: 8-bit .bmp files as the game's resources are stored, and PNGs for people.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IndexedImage.h"
#include "common/Palette.h"

namespace tools {

struct BmpOptions {
  // Write 0 in the image-size field (the loader then computes stride x height).
  bool zeroImageSize = false;
  // The colours-used field; that many entries of the colour table count.
  uint32_t coloursUsed = 256;
  // The colour stored for index 0 (the transparent index); only people looking at the file
  // see it, the game takes its colours from the master palette.
  Colour transparentShownAs{0, 255, 0};
  bool showTransparentAs = true;
};

// A complete .bmp file (14-byte file header, 40-byte info header, 256 colours, rows bottom-up
// padded to 4 bytes). Deterministic: the same picture gives the same bytes.
std::vector<uint8_t> EncodeBmp8(const IndexedImage& image, const BmpOptions& options = {});
bool WriteBmp8(const std::string& path, const IndexedImage& image, const BmpOptions& options = {});

// Reads an 8-bit .bmp written by EncodeBmp8 (or any uncompressed bottom-up 8-bit .bmp).
bool ReadBmp8(const std::string& path, IndexedImage* image);

// A true-colour picture: 0x00RRGGBB, rows top-down.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

RgbPicture RenderThroughPalette(const IndexedImage& image, const Palette& palette,
                                uint32_t transparentAs);
bool WritePng(const std::string& path, const RgbPicture& picture);

// A picture with see-through parts: 0xRRGGBBAA, rows top-down.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

bool WriteRgbaPng(const std::string& path, const RgbaPicture& picture);
// Reads any 8-bit PNG as RGBA; false when the file is not one.
bool ReadRgbaPng(const std::string& path, RgbaPicture* picture);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);

}  // namespace tools
