// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 432 x 304 picture that the game draws into and shows: a Bitmap with the colours it was made
// with, the colours after brightness scaling, and sixteen palette ranges that fade.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "gfx/Bitmap.h"
#include "gfx/PaletteRange.h"
#include "platform/wintypes.h"

namespace pv {

class Surface : public Bitmap {
 public:
  static constexpr int32_t kRangeCount = 16;

  Surface();
  ~Surface() override;

  // Makes the pixel memory (all index 0) with `colours` (256 entries) as its colour table; the
  // width is rounded up to a multiple of 4. No hardware palette is set up: true colour only.
  int32_t Create(platform::HDC dc, const platform::RGBQUAD* colours, int32_t width, int32_t height);
  // Advances the fades, then stretches the whole surface through the colours last pushed into
  // `rect` of `dc`. Always 1.
  int32_t Present(platform::HDC dc, const Rect& rect);
  // The same stretch without the fade step: the picture shown again as it is.
  int32_t Show(platform::HDC dc, const Rect& rect);
  // Every pixel becomes index 0.
  void Clear();

  // Each returns 1, or 0 and changes nothing when refused.
  int32_t DefineRange(int32_t range, int32_t first, int32_t last);
  int32_t SetLevel(int32_t range, int32_t level);
  // 0 for a range outside 0..15 or one not defined.
  int32_t GetLevel(int32_t range) const;
  int32_t StartFade(int32_t range, int32_t startLevel, int32_t step);
  int32_t StopFade(int32_t range);
  // One fade step for every fading range.
  void AdvanceFades();

  const platform::RGBQUAD* BaseColours() const { return baseColours_.data(); }
  const platform::RGBQUAD* WorkingColours() const { return workingColours_.data(); }
  // An undefined range for an index outside 0..15.
  const PaletteRange& Range(int32_t range) const;
  bool ColoursChanged() const { return coloursChanged_; }

  // The pixels and the brightness of the picture, for a snapshot of the game. The base colours
  // never change after Create and are not kept.
  struct SavedState {
    std::array<PaletteRange, kRangeCount> ranges{};
    std::array<platform::RGBQUAD, 256> workingColours{};
    std::vector<uint8_t> pixels;  // sized at the first capture, reused after that
  };
  // Without `pixels`, only the brightness is taken or given back: for a state whose pixels
  // are known to be the surface's already.
  void Capture(SavedState* state, bool pixels = true) const;
  // Whether the state was taken from a surface of this size.
  bool Fits(const SavedState& state) const;
  // 0 and nothing changed unless the state fits. The next present pushes the restored colours.
  int32_t Restore(const SavedState& state, bool pixels = true);

 private:
  bool Defined(int32_t range) const;

  std::array<platform::RGBQUAD, 256> baseColours_{};
  std::array<platform::RGBQUAD, 256> workingColours_{};
  std::array<PaletteRange, kRangeCount> ranges_{};
  bool coloursChanged_ = false;
};

}  // namespace pv
