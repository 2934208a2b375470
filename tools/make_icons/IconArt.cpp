#include "make_icons/IconArt.h"

#include <png.h>

#include <cstdio>

#include "common/Palette.h"
#include "make_sprites/SpriteArt.h"

namespace icons {
namespace {

// Above this the window icon's own pixels are enlarged, each to a square of whole pixels, so a
// large icon keeps the look of the small one; at and below it the head is drawn again at the
// size, which keeps its outline one pixel wide where every pixel counts.
constexpr int kLargestDrawn = 64;

RgbaPicture ThroughPalette(const tools::IndexedImage& image, int factor) {
  const tools::Palette& palette = tools::MasterPalette();
  RgbaPicture out{image.Width() * factor, image.Height() * factor, {}};
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint8_t v = image.At(x / factor, y / factor);
      const tools::Colour& c = palette[v];
      // Index 0 is the icon's transparent colour.
      out.pixels[static_cast<size_t>(y) * out.width + x] =
          v == 0 ? 0 : (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | 0xFF;
    }
  }
  return out;
}

}  // namespace

const std::vector<int>& IconSizes() {
  static const std::vector<int> sizes = {16, 32, 48, 64, 128, 256};
  return sizes;
}

RgbaPicture IconPicture(int side) {
  if (side <= kLargestDrawn || side % 64 != 0) {
    return ThroughPalette(sprites::MakeIconAt(side), 1);
  }
  return ThroughPalette(sprites::MakeIcon(), side / 64);
}

std::string IconPath(int side) {
  const std::string n = std::to_string(side);
  return n + "x" + n + "/apps/puffin-volley.png";
}

bool WriteRgbaPng(const std::string& path, const RgbaPicture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 4);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      for (int i = 0; i < 4; ++i) {
        row[x * 4 + i] = static_cast<uint8_t>(p >> (24 - 8 * i));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool ReadRgbaPng(const std::string& path, RgbaPicture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.assign(bytes.size() / 4, 0);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    picture->pixels[i] = (uint32_t{bytes[4 * i]} << 24) | (uint32_t{bytes[4 * i + 1]} << 16) |
                         (uint32_t{bytes[4 * i + 2]} << 8) | bytes[4 * i + 3];
  }
  return true;
}

}  // namespace icons
