// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's master palette, built from its rule: 128 colours twice over; in each half eight
// blacks, then fifteen eight-step ramps whose components are 0, F = 32k - 1 or H = 16k.
#include <array>
#include <cstdint>

namespace tools {

struct Colour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

using Palette = std::array<Colour, 256>;

const Palette& MasterPalette();

// The first index of each ramp (in the lower half; add 128 for the upper half). Entry
// start + k - 1, k = 1..8, is the k-th step from dark to light.
namespace ramp {
inline constexpr int kBlue = 8;
inline constexpr int kRed = 16;
inline constexpr int kMagenta = 24;
inline constexpr int kGreen = 32;
inline constexpr int kCyan = 40;
inline constexpr int kYellow = 48;
inline constexpr int kGrey = 56;  // 56 is dark grey (31,31,31), 63 is white
inline constexpr int kPaleBlue = 64;
inline constexpr int kPaleGreen = 72;
inline constexpr int kPaleRed = 80;
inline constexpr int kAzure = 88;
inline constexpr int kYellowGreen = 96;
inline constexpr int kRose = 104;
inline constexpr int kPaleCyan = 112;
inline constexpr int kPaleYellow = 120;
}  // namespace ramp

// The index in `half` (0 lower, 1 upper) of step k (1 = darkest, 8 = lightest) of a ramp.
inline constexpr int RampIndex(int rampStart, int k, int half = 0) {
  return half * 128 + rampStart + k - 1;
}

// The palette index whose colour is nearest to (r, g, b) among indices first..last.
int NearestIndex(uint8_t r, uint8_t g, uint8_t b, int first, int last);

}  // namespace tools
