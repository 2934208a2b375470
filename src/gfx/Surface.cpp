// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/Surface.h"

#include <cstring>

#include "platform/window/paint.h"

namespace pv {

Surface::Surface() = default;

Surface::~Surface() = default;

int32_t Surface::Create(platform::HDC dc, const platform::RGBQUAD* colours, int32_t width,
                        int32_t height) {
  if (colours == nullptr || CreateBlank(dc, nullptr, width, height) == 0) {
    return 0;
  }
  platform::BITMAPINFO& header = MutableHeader();
  for (int i = 0; i < 256; ++i) {
    header.bmiColors[i] = {colours[i].rgbBlue, colours[i].rgbGreen, colours[i].rgbRed, 0};
  }
  std::memcpy(baseColours_.data(), header.bmiColors, sizeof(header.bmiColors));
  workingColours_ = baseColours_;
  coloursChanged_ = false;
  return 1;
}

int32_t Surface::Present(platform::HDC dc, const Rect& rect) {
  AdvanceFades();
  return Show(dc, rect);
}

int32_t Surface::Show(platform::HDC dc, const Rect& rect) {
  platform::BITMAPINFO& header = MutableHeader();
  // The header's table is what the stretch converts through: pushing replaces it.
  if (coloursChanged_) {
    std::memcpy(header.bmiColors, workingColours_.data(), sizeof(header.bmiColors));
    coloursChanged_ = false;
  }
  const PixelView& v = View();
  if (v.pixels != nullptr) {
    platform::StretchDIBits(dc, rect.x, rect.y, rect.width, rect.height, 0, 0, v.width, v.height,
                            v.pixels, &header, platform::DIB_RGB_COLORS, platform::SRCCOPY);
  }
  return 1;
}

void Surface::Clear() {
  const PixelView& v = View();
  if (v.pixels != nullptr) {
    std::memset(v.pixels, 0, static_cast<size_t>(v.width) * static_cast<size_t>(v.height));
  }
}

const PaletteRange& Surface::Range(int32_t range) const {
  static const PaletteRange kUndefined;
  if (range < 0 || range >= kRangeCount) {
    return kUndefined;
  }
  return ranges_[range];
}

bool Surface::Defined(int32_t range) const {
  return range >= 0 && range < kRangeCount && ranges_[range].first >= 0;
}

int32_t Surface::DefineRange(int32_t range, int32_t first, int32_t last) {
  if (range < 0 || range >= kRangeCount || first < 0 || first > last || last > 255) {
    return 0;
  }
  ranges_[range] = {255, 0, first, last};
  return 1;
}

int32_t Surface::SetLevel(int32_t range, int32_t level) {
  if (!Defined(range) || level < 0 || level > 255) {
    return 0;
  }
  PaletteRange& r = ranges_[range];
  for (int32_t k = r.first; k <= r.last; ++k) {
    const platform::RGBQUAD& base = baseColours_[k];
    platform::RGBQUAD& work = workingColours_[k];
    work.rgbRed = static_cast<uint8_t>(base.rgbRed * level / 255);
    work.rgbGreen = static_cast<uint8_t>(base.rgbGreen * level / 255);
    work.rgbBlue = static_cast<uint8_t>(base.rgbBlue * level / 255);
  }
  r.level = level;
  coloursChanged_ = true;
  return 1;
}

int32_t Surface::GetLevel(int32_t range) const {
  return Defined(range) ? ranges_[range].level : 0;
}

int32_t Surface::StartFade(int32_t range, int32_t startLevel, int32_t step) {
  if (!Defined(range) || startLevel < 0 || startLevel > 255 || step == 0) {
    return 0;
  }
  ranges_[range].level = startLevel;
  ranges_[range].step = step;
  return 1;
}

int32_t Surface::StopFade(int32_t range) {
  if (!Defined(range)) {
    return 0;
  }
  ranges_[range].step = 0;
  return 1;
}

void Surface::AdvanceFades() {
  for (int32_t i = 0; i < kRangeCount; ++i) {
    PaletteRange& r = ranges_[i];
    if (r.step == 0) {
      continue;
    }
    int32_t level = r.level + r.step;
    // Landing exactly on 0 or 255 keeps the step for one more present, which clamps and stops.
    if (level < 0) {
      level = 0;
      r.step = 0;
    } else if (level > 255) {
      level = 255;
      r.step = 0;
    }
    SetLevel(i, level);
  }
}

void Surface::Capture(SavedState* state, bool pixels) const {
  state->ranges = ranges_;
  state->workingColours = workingColours_;
  if (!pixels) {
    return;
  }
  const PixelView& v = View();
  const size_t bytes = static_cast<size_t>(v.width) * static_cast<size_t>(v.height);
  state->pixels.resize(bytes);
  if (bytes != 0) {
    std::memcpy(state->pixels.data(), v.pixels, bytes);
  }
}

bool Surface::Fits(const SavedState& state) const {
  const PixelView& v = View();
  return state.pixels.size() == static_cast<size_t>(v.width) * static_cast<size_t>(v.height);
}

int32_t Surface::Restore(const SavedState& state, bool pixels) {
  if (!Fits(state)) {
    return 0;
  }
  const PixelView& v = View();
  const size_t bytes = state.pixels.size();
  ranges_ = state.ranges;
  workingColours_ = state.workingColours;
  coloursChanged_ = true;
  if (pixels && bytes != 0) {
    std::memcpy(v.pixels, state.pixels.data(), bytes);
  }
  return 1;
}

}  // namespace pv
