// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An 8-bit picture in memory with a clip rectangle: a picture loaded from a BITMAP resource, or
// a blank one made to be drawn into. Every blit reads from a Bitmap.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Rect.h"
#include "gfx/PixelView.h"
#include "platform/wintypes.h"

namespace pv {

class Bitmap {
 public:
  Bitmap();
  virtual ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // A blank picture whose pixels the program writes directly; the width is rounded up to a
  // multiple of 4. 0 when the pixel memory cannot be made.
  virtual int32_t CreateBlank(platform::HDC dc, platform::HPALETTE palette, int32_t width,
                              int32_t height);
  // Gives up the pixels made by CreateBlank; 0 when there are none.
  virtual int32_t ReleaseSection();
  virtual const PixelView& View() const;
  // Opaque copy of `source` with its top-left pixel at (x, y) of `destination`.
  virtual int32_t CopyTo(const PixelView& destination, int32_t x, int32_t y,
                         const Rect& source) const;
  // (0, 0, width, height).
  virtual Rect GetBounds() const;
  // Refused (0, clip unchanged) unless the clip lies inside the picture and is not inverted.
  virtual int32_t SetClip(const platform::RECT& clip);
  virtual void ResetClip();

  // Loads BITMAP resource `id` of the program. 0 when it is missing, not 8 bits per pixel or
  // damaged; the bitmap then keeps what it held.
  int32_t LoadResource(int32_t id);
  // LoadResource, and 0 also for a picture smaller than width x height: the game cuts its
  // frames from a picture at fixed places, so a smaller one would be read past its end.
  int32_t LoadResourceAtLeast(int32_t id, int32_t width, int32_t height);
  // The parse behind LoadResource: `bytes` is a whole BITMAP resource (header, 256 colours,
  // pixel rows from offset 1064). Nothing outside bytes[0, size) is read.
  int32_t LoadFromMemory(const uint8_t* bytes, size_t size);

  // The header's 256 colour entries.
  const platform::RGBQUAD* ColourTable() const { return header_->bmiColors; }
  const platform::BITMAPINFO& Header() const { return *header_; }

 protected:
  platform::BITMAPINFO& MutableHeader() { return *header_; }
  PixelView& MutableView() { return view_; }
  // Replaces the pixel memory with `bytes` new bytes, all 0; false when that fails.
  bool AllocatePixels(size_t bytes);
  void FreePixels();

 private:
  std::unique_ptr<platform::BITMAPINFO> header_;
  std::unique_ptr<uint8_t[]> pixels_;
  bool hasSection_ = false;  // the pixels were made by CreateBlank
  platform::HPALETTE palette_ = nullptr;
  PixelView view_;
};

}  // namespace pv
