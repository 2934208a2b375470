// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ImageFiles.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include "core/LittleEndian.h"

namespace tools {
namespace {

// Converts palette pictures and packed true-colour pictures to .bmp and .png files and back. A
// .bmp is built completely in memory, one little-endian field after another, and then handed to
// the plain byte writer; a PNG goes to disk row by row through libpng. The .bmp reader loads the
// whole file and checks its header before it copies a pixel. Functions that open files report
// failure by returning false, and the picture readers assign the caller's picture only once their
// checks have passed.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first: 1078 (0x436) goes out as the bytes 36 04 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One PNG of 8-bit channels from packed pixels, the first channel in the highest byte used
// (0x00RRGGBB for 3 channels, 0xRRGGBBAA for 4), at the strongest compression.
bool WritePngPixels(const std::string& path, int width, int height,
                    const std::vector<uint32_t>& pixels, int colourType, int channels) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  // With null handlers libpng reports an error by jumping to the setjmp below, not by a return
  // value.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp gives 0 on the first pass; a libpng error in the later calls comes back here with a
  // nonzero value. This one branch therefore serves both failed creation and failed writing, and
  // the destroy call accepts null pointers. The file already created at the path stays on disk.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // pixels must hold width * height entries, top row first; the index is not checked.
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      for (int i = 0; i < channels; ++i) {
        // With 3 channels the shifts are 16, 8, 0; with 4 they are 24, 16, 8, 0.
        row[x * channels + i] = static_cast<uint8_t>(p >> (8 * (channels - 1 - i)));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes what stdio still buffers, so a disk that fills up at the very end also makes
  // this false.
  return std::fclose(file) == 0;
}

}  // namespace

std::vector<uint8_t> EncodeBmp8(const IndexedImage& image, const BmpOptions& options) {
  // Rounds the row up to a multiple of 4: width 5 gives 8, width 8 stays 8.
  const uint32_t stride = (static_cast<uint32_t>(image.Width()) + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(image.Height());
  // The 1024 bytes are 256 colour entries of 4 bytes, so the pixels start at byte 1078.
  const uint32_t offset = 14 + 40 + 1024;
  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(image.Width()));
  // A positive height declares the rows bottom-up, which the pixel loop below must match.
  Put32(out, static_cast<uint32_t>(image.Height()));
  Put16(out, 1);
  Put16(out, 8);
  // Compression 0 means plain, unpacked pixels; ReadBmp8 accepts nothing else.
  Put32(out, 0);
  Put32(out, options.zeroImageSize ? 0 : imageSize);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, options.coloursUsed);
  Put32(out, 0);
  const Palette& palette = MasterPalette();
  for (int i = 0; i < 256; ++i) {
    Colour c = palette[i];
    // c is a copy, so the replacement colour reaches the file but not the shared master palette.
    if (i == 0 && options.showTransparentAs) {
      c = options.transparentShownAs;
    }
    // The format stores each entry as blue, green, red and a zero byte.
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = image.Height() - 1; y >= 0; --y) {
    for (uint32_t x = 0; x < stride; ++x) {
      // At does not check its bounds, so the padding columns past the width must be written as 0
      // without calling it.
      out.push_back(x < static_cast<uint32_t>(image.Width()) ? image.At(static_cast<int>(x), y)
                                                             : 0);
    }
  }
  return out;
}

bool WriteBmp8(const std::string& path, const IndexedImage& image, const BmpOptions& options) {
  return WriteFileBytes(path, EncodeBmp8(image, options));
}

bool ReadBmp8(const std::string& path, IndexedImage* image) {
  std::vector<uint8_t> b;
  // 54 bytes cover both headers, so the fixed offsets read below all lie inside the buffer.
  if (!ReadFileBytes(path, &b) || b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
    return false;
  }
  const uint32_t offset = pv::ReadLe32(&b[10]);
  const int32_t width = static_cast<int32_t>(pv::ReadLe32(&b[18]));
  const int32_t height = static_cast<int32_t>(pv::ReadLe32(&b[22]));
  const uint32_t bits = pv::ReadLe16(&b[28]);
  // A negative height, which marks a top-down .bmp, is refused here along with empty pictures.
  if (bits != 8 || pv::ReadLe32(&b[30]) != 0 || width <= 0 || height <= 0) {
    return false;
  }
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  // For 5 x 2 pixels at offset 1078 the file needs 1078 + 8 * 2 = 1094 bytes.
  if (offset + stride * height > b.size()) {
    return false;
  }
  *image = IndexedImage(width, height);
  for (int y = 0; y < height; ++y) {
    // Undoes the bottom-up order: with height 2, y = 0 reads the second stored row and y = 1 the
    // first. The file's own colour table is never consulted; just the indices are kept.
    const size_t row = offset + stride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      image->Set(x, y, b[row + x]);
    }
  }
  return true;
}

RgbPicture RenderThroughPalette(const IndexedImage& image, const Palette& palette,
                                uint32_t transparentAs) {
  RgbPicture out{image.Width(), image.Height(), {}};
  out.pixels.reserve(static_cast<size_t>(image.Width()) * image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const uint8_t v = image.At(x, y);
      const Colour& c = palette[v];
      // Index 0 alone counts as transparent; other black entries still go through the palette.
      out.pixels.push_back(v == 0 ? transparentAs
                                  : (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
    }
  }
  return out;
}

bool WritePng(const std::string& path, const RgbPicture& picture) {
  return WritePngPixels(path, picture.width, picture.height, picture.pixels, PNG_COLOR_TYPE_RGB, 3);
}

bool WriteRgbaPng(const std::string& path, const RgbaPicture& picture) {
  return WritePngPixels(path, picture.width, picture.height, picture.pixels, PNG_COLOR_TYPE_RGBA,
                        4);
}

bool ReadRgbaPng(const std::string& path, RgbaPicture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return false;
  }
  // Must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts the file's own
  // layout to four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels.assign(bytes.size() / 4, 0);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    // Built by shifts, so bytes 12 34 56 78 give 0x12345678 whatever the machine's byte order.
    picture->pixels[i] = (uint32_t{bytes[4 * i]} << 24) | (uint32_t{bytes[4 * i + 1]} << 16) |
                         (uint32_t{bytes[4 * i + 2]} << 8) | bytes[4 * i + 3];
  }
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so it is reported here too.
  return static_cast<bool>(out);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  // Replaces earlier contents; an empty file yields an empty vector and true.
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace tools
