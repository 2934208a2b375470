// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a window: its device contexts, the picture stretched into its client area, and the
// window image (our menu bar, the client picture, open menu panels) handed to the backend; and
// device contexts over the caller's own images.
#include "platform/window/paint.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/window/stretch.h"
#include "platform/window/text.h"
#include "platform/window/window_system.h"

namespace platform {
namespace {

bool ValidPicture(const BITMAPINFO* info, const void* bits) {
  if (info == nullptr || bits == nullptr) {
    return false;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  return h.biBitCount == 8 && h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight > 0 &&
         h.biWidth % 4 == 0;
}

// The colour table of a picture as 0x00RRGGBB.
void ColourLookup(const BITMAPINFO* info, uint32_t lookup[256]) {
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& c = info->bmiColors[i];
    lookup[i] = (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
  }
}

int WindowStretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                        int ySrc, int srcWidth, int srcHeight, const uint8_t* bits,
                        const BITMAPINFO* info) {
  HWND window = dc != nullptr ? dc->window : nullptr;
  if (!IsLiveWindow(window) || window->minimized || destWidth <= 0 || destHeight <= 0 ||
      srcWidth <= 0 || srcHeight <= 0) {
    return 0;  // a minimised window has an empty client area: nothing to scale
  }
  uint32_t lookup[256];
  ColourLookup(info, lookup);
  // Converted at the picture's own size; the backend scales it to the destination.
  window->clientPixels.resize(static_cast<size_t>(srcWidth) * srcHeight);
  const pv::RgbImage layer{window->clientPixels.data(), srcWidth, srcHeight, srcWidth};
  if (!StretchIndexedToRgb(bits, info->bmiHeader.biWidth, info->bmiHeader.biHeight, lookup,
                           {xSrc, ySrc, srcWidth, srcHeight}, layer, {0, 0, srcWidth, srcHeight})) {
    return 0;
  }
  window->layerWidth = srcWidth;
  window->layerHeight = srcHeight;
  window->layerTarget = {xDest, yDest, destWidth, destHeight};
  ++window->layerVersion;
  PresentWindow(window);
  return srcHeight;
}

constexpr uint32_t kVeilText = 0x00FFFFFF;
constexpr uint32_t kVeilShadow = 0x00000000;
constexpr uint32_t kNoInk = 0xFF000000;  // no colour a glyph draws in

// The words centred on the picture at its own resolution, twice the glyphs' size where they
// fit (the court is 432 x 304), with a shadow to stand out on the sand and the sky alike.
void DrawVeilWords(std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                   const std::string& words) {
  const int32_t textWidth = TextWidth(words);
  const int32_t scale = textWidth * 2 + 2 <= width && kGlyphHeight * 2 + 2 <= height ? 2 : 1;
  if (textWidth <= 0 || textWidth * scale + scale > width ||
      kGlyphHeight * scale + scale > height) {
    return;  // a picture too small for them keeps only the dimming
  }
  std::vector<uint32_t> ink(static_cast<size_t>(textWidth) * kGlyphHeight, kNoInk);
  const pv::RgbImage inkImage{ink.data(), textWidth, kGlyphHeight, textWidth};
  DrawText(inkImage, 0, 0, words, kVeilText, {0, 0, textWidth, kGlyphHeight});
  const int32_t left = (width - textWidth * scale) / 2;
  const int32_t top = (height - kGlyphHeight * scale) / 2;
  for (const int32_t shadow : {scale, 0}) {
    for (int32_t y = 0; y < kGlyphHeight * scale; ++y) {
      for (int32_t x = 0; x < textWidth * scale; ++x) {
        const uint32_t dot = ink[static_cast<size_t>(y / scale) * textWidth + x / scale];
        if (dot != kNoInk) {
          const size_t at = static_cast<size_t>(top + y + shadow) * width + left + x + shadow;
          pixels[at] = shadow != 0 ? kVeilShadow : dot;
        }
      }
    }
  }
}

// The picture as the veil shows it: every colour at half its brightness, the words on top.
void MakeVeil(HWND window) {
  if (window->veilMadeFor == window->layerVersion && !window->veilPixels.empty()) {
    return;
  }
  window->veilPixels.resize(window->clientPixels.size());
  for (size_t i = 0; i < window->clientPixels.size(); ++i) {
    window->veilPixels[i] = (window->clientPixels[i] >> 1) & 0x007F7F7F;
  }
  DrawVeilWords(window->veilPixels, window->layerWidth, window->layerHeight, window->veilText);
  window->veilMadeFor = window->layerVersion;
  ++window->veilVersion;
}

}  // namespace

BOOL SetWindowVeil(HWND window, const char* words) {
  if (!IsLiveWindow(window)) {
    return FALSE;
  }
  const std::string text = words != nullptr ? words : "";
  if (text != window->veilText) {
    window->veilText = text;
    window->veilMadeFor = 0;
    if (text.empty()) {
      std::vector<uint32_t>().swap(window->veilPixels);
    }
    PresentWindow(window);
  }
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!IsLiveWindow(window)) {
    return nullptr;
  }
  // Every window owns its device context, so a frame costs no allocation.
  return &window->windowDC;
}

int ReleaseDC(HWND window, HDC dc) {
  return IsLiveWindow(window) && dc == &window->windowDC ? 1 : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsLiveWindow(window) || paint == nullptr) {
    return nullptr;
  }
  window->paintPending = false;
  window->inPaint = true;
  window->presentedInPaint = false;
  *paint = PAINTSTRUCT{};
  paint->hdc = &window->paintDC;
  GetClientRect(window, &paint->rcPaint);
  return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
  if (!IsLiveWindow(window)) {
    return FALSE;
  }
  // A paint that drew nothing of its own still shows the window (its bar, a dialog's face).
  if (window->inPaint && !window->presentedInPaint) {
    PresentWindow(window);
  }
  window->inPaint = false;
  return TRUE;
}

void PresentWindow(HWND window) {
  if (!IsLiveWindow(window) || window->isControl) {
    return;
  }
  if (window->inPaint) {
    window->presentedInPaint = true;
  }
  if (!window->visible || window->minimized || window->native == 0) {
    return;
  }
  const int32_t bar = MenuBarHeight(window);
  std::vector<PixelLayer>& layers = window->layers;
  layers.clear();
  if (!window->dialogPixels.empty()) {
    PixelLayer face;
    face.pixels = window->dialogPixels.data();
    face.width = face.dstWidth = face.stride = window->clientWidth;
    face.height = face.dstHeight = window->clientHeight;
    face.dstY = bar;
    face.version = window->dialogVersion;
    layers.push_back(face);
  }
  if (window->layerWidth > 0 && window->layerHeight > 0) {
    PixelLayer client;
    client.pixels = window->clientPixels.data();
    client.version = window->layerVersion;
    if (!window->veilText.empty()) {
      MakeVeil(window);
      client.pixels = window->veilPixels.data();
      client.version = window->veilVersion;
    }
    client.width = client.stride = window->layerWidth;
    client.height = window->layerHeight;
    client.dstX = window->layerTarget.x;
    client.dstY = window->layerTarget.y + bar;
    client.dstWidth = window->layerTarget.width;
    client.dstHeight = window->layerTarget.height;
    layers.push_back(client);
  }
  if (MenuBarShown(window)) {
    RenderMenuBar(window);
    PixelLayer menuBar;
    menuBar.pixels = window->barPixels.data();
    menuBar.width = menuBar.stride = menuBar.dstWidth = window->clientWidth;
    menuBar.height = menuBar.dstHeight = kMenuBarHeight;
    menuBar.version = window->barVersion;
    if (menuBar.width > 0) {
      layers.push_back(menuBar);
    }
  }
  for (const OverlayPanel& panel : window->panels) {
    PixelLayer layer;
    layer.pixels = panel.pixels.data();
    layer.width = layer.stride = layer.dstWidth = panel.rect.width;
    layer.height = layer.dstHeight = panel.rect.height;
    layer.dstX = panel.rect.x;
    layer.dstY = panel.rect.y;
    layer.version = panel.version;
    layers.push_back(layer);
  }
  WindowImage image;
  image.width = window->clientWidth;
  image.height = bar + window->clientHeight;
  // Around a fullscreen picture the screen is black, whatever the window's own brush.
  image.background = window->fullscreen ? 0x00000000 : window->background;
  image.layers = layers.data();
  image.layerCount = static_cast<int32_t>(layers.size());
  CurrentBackend().PresentNativeWindow(window->native, image);
}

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

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  if (dc == nullptr || usage != DIB_RGB_COLORS || rop != SRCCOPY || !ValidPicture(info, bits)) {
    return 0;
  }
  const auto* pixels = static_cast<const uint8_t*>(bits);
  if (dc->kind == HDC__::Kind::Window) {
    return WindowStretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                               srcHeight, pixels, info);
  }
  uint32_t lookup[256];
  ColourLookup(info, lookup);
  const bool drawn = StretchIndexedToRgb(pixels, info->bmiHeader.biWidth, info->bmiHeader.biHeight,
                                         lookup, {xSrc, ySrc, srcWidth, srcHeight}, dc->image,
                                         {xDest, yDest, destWidth, destHeight});
  return drawn ? srcHeight : 0;
}

}  // namespace platform
