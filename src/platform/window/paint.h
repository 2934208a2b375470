// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Painting: a window's device contexts and paint cycle, and the stretch of an 8-bit picture
// through its colour table into a rectangle. A device context is either a window's (GetDC,
// BeginPaint) or one over a true-colour image that the caller owns (CreateImageDC).
#include "core/RgbImage.h"
#include "platform/wintypes.h"

namespace platform {

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

// A device context for the client area; StretchDIBits on it shows the picture in the window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

// Copies the rectangle (xSrc, ySrc, srcWidth, srcHeight) of an 8-bit picture, converted through
// the colour table of `info`, into the destination rectangle, scaled nearest-pixel: destination
// pixel (dx, dy) shows source (xSrc + dx * srcWidth / destWidth, ySrc + dy * srcHeight /
// destHeight), truncated. `bits` holds info->bmiHeader.biHeight rows of
// info->bmiHeader.biWidth bytes (a multiple of 4), stored bottom-up; ySrc counts picture rows
// from the top. Only DIB_RGB_COLORS and SRCCOPY are supported. Returns the number of source
// rows copied, 0 when nothing was drawn.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// Our own: a device context that draws into `image` (tests, tools, screenshots). The image
// must outlive the device context.
HDC CreateImageDC(const pv::RgbImage& image);
BOOL DeleteDC(HDC dc);

// Our own: dims the picture the window presents and draws the UTF-8 `words` large over its
// middle, until called with null or "". Only what is presented changes: the pictures stretched
// in stay as they are. FALSE for a window that does not exist.
BOOL SetWindowVeil(HWND window, const char* words);

}  // namespace platform
