// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Palette.h"

namespace tools {
namespace {

// 0: component off, 1: full ramp F, 2: half ramp H.
struct RampRule {
  // Index of the ramp's darkest step in the lower half.
  int start;
  int r, g, b;
};

constexpr RampRule kRules[] = {
    {8, 0, 0, 1},  {16, 1, 0, 0}, {24, 1, 0, 1},  {32, 0, 1, 0},  {40, 0, 1, 1},
    {48, 1, 1, 0}, {56, 1, 1, 1}, {64, 2, 2, 1},  {72, 2, 1, 2},  {80, 1, 2, 2},
    {88, 0, 2, 1}, {96, 2, 1, 0}, {104, 1, 0, 2}, {112, 2, 1, 1}, {120, 1, 1, 2},
};

uint8_t Component(int rule, int k) {
  switch (rule) {
    case 1:
      // Runs from 31 at k = 1 to 255 at k = 8; without the - 1 the last step would be 256 and wrap
      // to 0.
      return static_cast<uint8_t>(32 * k - 1);
    case 2:
      return static_cast<uint8_t>(16 * k);
    default:
      return 0;
  }
}

Palette Build() {
  // Zeroed first, so entries 0 to 7 and 128 to 135, which no rule covers, stay black.
  Palette p{};
  for (const RampRule& rule : kRules) {
    for (int k = 1; k <= 8; ++k) {
      const Colour c{Component(rule.r, k), Component(rule.g, k), Component(rule.b, k)};
      // Rule {96, 2, 1, 0} at k = 8 puts (128, 255, 0) at index 103 and again at 231.
      p[rule.start + k - 1] = c;
      p[128 + rule.start + k - 1] = c;
    }
  }
  return p;
}

}  // namespace

const Palette& MasterPalette() {
  // Built once, on the first call; later calls return the same object.
  static const Palette palette = Build();
  return palette;
}

int NearestIndex(uint8_t r, uint8_t g, uint8_t b, int first, int last) {
  const Palette& p = MasterPalette();
  int best = first;
  // Negative means no candidate yet, so an empty range returns first.
  long bestDistance = -1;
  for (int i = first; i <= last; ++i) {
    const long dr = p[i].r - r;
    const long dg = p[i].g - g;
    const long db = p[i].b - b;
    // Weighted towards green as the eye is; ties go to the lower index.
    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace tools
