#pragma once
// Inside the platform layer: what a device context is.
#include "core/RgbImage.h"
#include "platform/wintypes.h"

struct platform::HDC__ {
  enum class Kind { Image, Window };
  Kind kind = Kind::Image;
  pv::RgbImage image;       // Kind::Image: the caller's picture
  HWND window = nullptr;    // Kind::Window: the window whose client area is drawn
  bool fromBeginPaint = false;
};

namespace platform {

// paint of a window device context: defined with the window system (windows.cpp / paint.cpp).
int WindowStretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                        int ySrc, int srcWidth, int srcHeight, const uint8_t* bits,
                        const BITMAPINFO* info);

}  // namespace platform
