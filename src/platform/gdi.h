#pragma once
// Device contexts as far as drawing goes: the stretch of an 8-bit picture through its colour
// table into a rectangle. A device context is either a window's (GetDC, BeginPaint; see user.h)
// or one over a true-colour image that the caller owns (CreateImageDC).
#include "core/RgbImage.h"
#include "platform/wintypes.h"

namespace platform {

inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// Copies the rectangle (xSrc, ySrc, srcWidth, srcHeight) of an 8-bit picture, converted through
// the colour table of `info`, into the destination rectangle, scaled nearest-pixel: destination
// pixel (dx, dy) shows source (xSrc + dx * srcWidth / destWidth, ySrc + dy * srcHeight /
// destHeight), truncated. `bits` holds info->bmiHeader.biHeight rows of
// info->bmiHeader.biWidth bytes (a multiple of 4), stored bottom-up; ySrc counts picture rows
// from the top. Only DIB_RGB_COLORS and SRCCOPY are supported. Returns the number of source
// rows copied, 0 when nothing was drawn.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);

// Our own: a device context that draws into `image` (tests, tools, screenshots). The image
// must outlive the device context.
HDC CreateImageDC(const pv::RgbImage& image);
BOOL DeleteDC(HDC dc);

}  // namespace platform
