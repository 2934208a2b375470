// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/Bitmap.h"

#include <cstring>
#include <new>

#include "gfx/Blit.h"
#include "platform/resources/resources.h"

namespace pv {
namespace {

// Keeps one 8-bit picture in memory, made blank or parsed from a BITMAP resource, and hands it to
// the blits as a view over its pixels. Both ways in end the same: new memory replaces the old,
// then header, view and clip are set to match it. FreePixels clears the view together with the
// memory, so the sizes have to be filled in after it has run. Widths are stored already rounded up
// to the row stride.
constexpr size_t kHeaderBytes = sizeof(platform::BITMAPINFOHEADER);
// Every resource carries a full colour table, so the rows always start here.
constexpr size_t kPixelOffset = sizeof(platform::BITMAPINFO);
// The largest picture a blank bitmap may be; far above anything the game makes.
constexpr int64_t kMaxBlankBytes = int64_t{1} << 28;

void ResetHeader(platform::BITMAPINFO& h) {
  h = platform::BITMAPINFO{};
  h.bmiHeader.biSize = 40;
  h.bmiHeader.biPlanes = 1;
  h.bmiHeader.biBitCount = 8;
  h.bmiHeader.biCompression = platform::BI_RGB;
  h.bmiHeader.biClrUsed = 256;
}

// Rounds up to a multiple of 4: 5 gives 8 / 4 * 4 = 8, and 8 stays 8. The 64-bit type keeps the
// addition from overflowing for widths near INT32_MAX.
int64_t Stride(int64_t width) {
  return (width + 3) / 4 * 4;
}

blit::Source SourceOf(const PixelView& v) {
  return {v.pixels, v.width, v.height};
}

// Named: built in the call, the key went out as byte stores read back as one word, a stall.
constexpr blit::Key kOpaque{};

}  // namespace

Bitmap::Bitmap() : header_(std::make_unique<platform::BITMAPINFO>()) {
  ResetHeader(*header_);
}

Bitmap::~Bitmap() = default;

int32_t Bitmap::CreateBlank(platform::HDC, platform::HPALETTE palette, int32_t width,
                            int32_t height) {
  // This comes before the size check, so a refused call still gives up an earlier blank picture. A
  // loaded picture is left alone here and goes only once the new memory exists.
  ReleaseSection();
  const int64_t stride = Stride(width);
  if (width <= 0 || height <= 0 || stride * height > kMaxBlankBytes) {
    return 0;
  }
  if (!AllocatePixels(static_cast<size_t>(stride * height))) {
    return 0;
  }
  // Flag, palette and sizes are set after AllocatePixels because the FreePixels inside it clears
  // them.
  hasSection_ = true;
  palette_ = palette;
  // The stride serves as the width, so padding columns count as picture: asking for width 5 gives
  // bounds 8 wide.
  header_->bmiHeader.biWidth = static_cast<int32_t>(stride);
  header_->bmiHeader.biHeight = height;
  header_->bmiHeader.biSizeImage = static_cast<uint32_t>(stride * height);
  view_.width = static_cast<int32_t>(stride);
  view_.height = height;
  ResetClip();
  return 1;
}

int32_t Bitmap::ReleaseSection() {
  if (!hasSection_) {
    return 0;
  }
  FreePixels();
  return 1;
}

const PixelView& Bitmap::View() const {
  return view_;
}

int32_t Bitmap::CopyTo(const PixelView& destination, int32_t x, int32_t y,
                       const Rect& source) const {
  return blit::Copy(destination, x, y, SourceOf(view_), source, kOpaque, false);
}

Rect Bitmap::GetBounds() const {
  return {0, 0, view_.width, view_.height};
}

// Right and bottom are exclusive and may equal the picture's size. An empty clip, with left equal
// to right, is accepted.
int32_t Bitmap::SetClip(const platform::RECT& clip) {
  if (clip.top < 0 || clip.bottom > view_.height || clip.left < 0 || clip.right > view_.width ||
      clip.left > clip.right || clip.top > clip.bottom) {
    return 0;
  }
  view_.clipLeft = clip.left;
  view_.clipTop = clip.top;
  view_.clipRight = clip.right;
  view_.clipBottom = clip.bottom;
  return 1;
}

void Bitmap::ResetClip() {
  view_.clipLeft = 0;
  view_.clipTop = 0;
  view_.clipRight = view_.width;
  view_.clipBottom = view_.height;
}

int32_t Bitmap::LoadResource(int32_t id) {
  using namespace platform;
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), RT_BITMAP);
  if (found == nullptr) {
    return 0;
  }
  HMODULE module = GetModuleHandleA(nullptr);
  HGLOBAL loaded = platform::LoadResource(module, found);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
  // The pixels and colours are copied out, so nothing points into the resource once it is released
  // below.
  const int32_t result =
      bytes == nullptr ? 0 : LoadFromMemory(bytes, SizeofResource(module, found));
  FreeResource(loaded);
  return result;
}

int32_t Bitmap::LoadResourceAtLeast(int32_t id, int32_t width, int32_t height) {
  if (LoadResource(id) == 0) {
    return 0;
  }
  const Rect bounds = GetBounds();
  // A 0 from here leaves the small picture loaded, unlike a failed load. The width compared is the
  // rounded one, so a picture 5 wide passes a request for 8.
  return bounds.width >= width && bounds.height >= height ? 1 : 0;
}

int32_t Bitmap::LoadFromMemory(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < kPixelOffset) {
    return 0;
  }
  platform::BITMAPINFOHEADER h;
  // Copied rather than cast, as `bytes` need not be aligned for the header type.
  std::memcpy(&h, bytes, kHeaderBytes);
  // Only plain 8-bit bottom-up pictures are drawn; anything else would be misread.
  if (h.biBitCount != 8 || h.biCompression != platform::BI_RGB || h.biWidth <= 0 ||
      h.biHeight <= 0 || h.biClrUsed > 256) {
    return 0;
  }
  const int64_t stride = Stride(h.biWidth);
  const int64_t rowsBytes = stride * h.biHeight;
  // The size check at the top keeps this subtraction from wrapping.
  const int64_t available = static_cast<int64_t>(size - kPixelOffset);
  // A size of 0 means it is worked out from the rows: 5 x 2 pixels take 8 * 2 = 16 bytes.
  const int64_t imageSize = h.biSizeImage == 0 ? rowsBytes : int64_t{h.biSizeImage};
  // The view covers stride x height bytes, so a smaller buffer would be read past its end.
  if (stride > INT32_MAX || rowsBytes > UINT32_MAX || rowsBytes > available ||
      imageSize < rowsBytes || imageSize > available) {
    return 0;
  }
  auto pixels =
      std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(imageSize)]);
  if (pixels == nullptr) {
    return 0;
  }
  std::memcpy(pixels.get(), bytes + kPixelOffset, static_cast<size_t>(imageSize));

  // Every step that can fail is behind us, which is how a failed load keeps the old picture.
  FreePixels();
  *header_ = platform::BITMAPINFO{};  // the colours not copied stay 0
  header_->bmiHeader = h;
  header_->bmiHeader.biWidth = static_cast<int32_t>(stride);
  header_->bmiHeader.biSizeImage = static_cast<uint32_t>(imageSize);
  std::memcpy(header_->bmiColors, bytes + kHeaderBytes, h.biClrUsed * sizeof(platform::RGBQUAD));
  header_->bmiHeader.biClrUsed = 256;
  pixels_ = std::move(pixels);
  view_.pixels = pixels_.get();
  view_.width = static_cast<int32_t>(stride);
  view_.height = h.biHeight;
  ResetClip();
  return 1;
}

bool Bitmap::AllocatePixels(size_t bytes) {
  // The trailing parentheses zero the bytes. The old pixels are still held at this point, so a
  // failed allocation changes nothing.
  auto pixels = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]());
  if (pixels == nullptr) {
    return false;
  }
  FreePixels();
  pixels_ = std::move(pixels);
  view_.pixels = pixels_.get();
  return true;
}

void Bitmap::FreePixels() {
  pixels_.reset();
  hasSection_ = false;
  palette_ = nullptr;
  view_ = PixelView{};
}

}  // namespace pv
