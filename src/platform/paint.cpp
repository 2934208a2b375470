/*
 * Draws 8-bit palette pictures onto a device context, which is either a window or an RGB image
 * held in memory. CreateImageDC allocates the image kind and DeleteDC frees it, refusing null and
 * any other kind. StretchDIBits checks its arguments first, then passes window contexts on to
 * WindowStretchDIBits, while for images it turns the palette into RGB values itself.
 */
#include <cstdint>

#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/stretch.h"

namespace platform {
namespace {

bool ValidPicture(const BITMAPINFO* info, const void* bits) {
  if (info == nullptr || bits == nullptr) {
    return false;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Bitmap rows are padded to 4 bytes, so a width divisible by 4 leaves no gap between rows.
  return h.biBitCount == 8 && h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight > 0 &&
         h.biWidth % 4 == 0;
}

}  // namespace

HDC CreateImageDC(const pv::RgbImage& image) {
  HDC dc = new HDC__;
  dc->kind = HDC__::Kind::Image;
  dc->image = image;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (dc == nullptr || dc->kind != HDC__::Kind::Image) {
    return FALSE;
  }
  delete dc;
  return TRUE;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (dc == nullptr || usage != DIB_RGB_COLORS || rop != SRCCOPY || !ValidPicture(info, bits)) {
    return 0;
  }
  const auto* pixels = static_cast<const uint8_t*>(bits);
  if (dc->kind == HDC__::Kind::Window) {
    return WindowStretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                               srcHeight, pixels, info);
  }
  uint32_t lookup[256];
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = info->bmiColors[i];
    // Packed as 0x00RRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
    lookup[i] = (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
  }
  const bool drawn = StretchIndexedToRgb(pixels, info->bmiHeader.biWidth, info->bmiHeader.biHeight,
                                         lookup, {xSrc, ySrc, srcWidth, srcHeight}, dc->image,
                                         {xDest, yDest, destWidth, destHeight});
  return drawn ? srcHeight : 0;
}

}  // namespace platform
