// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classic face of the menu bar, the menu panels and the dialogs: its colours, and the
// fills, bevels and small shapes they are drawn with. Every drawing call is clipped to its
// image on all four sides.
#include <cstdint>

#include "core/RgbImage.h"

namespace platform {

inline constexpr uint32_t kFaceColour = 0x00C0C0C0;
inline constexpr uint32_t kShadowColour = 0x00808080;
inline constexpr uint32_t kHighlightColour = 0x00FFFFFF;
inline constexpr uint32_t kDarkColour = 0x00000000;
inline constexpr uint32_t kTextColour = 0x00000000;
inline constexpr uint32_t kGrayTextColour = 0x00808080;
inline constexpr uint32_t kSelectionColour = 0x00000080;
inline constexpr uint32_t kSelectedTextColour = 0x00FFFFFF;

// Fills the rectangle with `colour`; whatever of it lies off the image is left out.
void Fill(const pv::RgbImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
          uint32_t colour);

// A one-pixel frame: `topLeft` along the top and left edges, `bottomRight` along the others.
void Frame(const pv::RgbImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
           uint32_t topLeft, uint32_t bottomRight);

// Draws the 'X' cells of `count` rows of text with their top-left at (x, y).
void DrawShape(const pv::RgbImage& image, int32_t x, int32_t y, const char* const* rows,
               int32_t count, uint32_t colour);

}  // namespace platform
