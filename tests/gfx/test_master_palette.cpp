// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap 133 as the program embeds it holds the master palette of the rule: 128 colours twice,
// eight blacks and fifteen eight-step ramps per half.
#include <gtest/gtest.h>

#include "gfx/Bitmap.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

TEST(MasterPalette, Bitmap133FollowsTheRule) {
  // Per ramp: red, green, blue as 0 (off), 1 (F = 32k - 1) or 2 (H = 16k).
  struct Ramp {
    int start, r, g, b;
  };
  const Ramp ramps[] = {
      {8, 0, 0, 1},  {16, 1, 0, 0}, {24, 1, 0, 1},  {32, 0, 1, 0},  {40, 0, 1, 1},
      {48, 1, 1, 0}, {56, 1, 1, 1}, {64, 2, 2, 1},  {72, 2, 1, 2},  {80, 1, 2, 2},
      {88, 0, 2, 1}, {96, 2, 1, 0}, {104, 1, 0, 2}, {112, 2, 1, 1}, {120, 1, 1, 2},
  };
  auto component = [](int kind, int k) { return kind == 0 ? 0 : kind == 1 ? 32 * k - 1 : 16 * k; };
  int want[256][3] = {};
  for (const Ramp& ramp : ramps) {
    for (int k = 1; k <= 8; ++k) {
      for (int half = 0; half < 2; ++half) {
        int* c = want[half * 128 + ramp.start + k - 1];
        c[0] = component(ramp.r, k);
        c[1] = component(ramp.g, k);
        c[2] = component(ramp.b, k);
      }
    }
  }

  Bitmap palette;
  ASSERT_EQ(palette.LoadResource(pv::IDB_PALETTE), 1);
  EXPECT_EQ(palette.View().width, 4);
  EXPECT_EQ(palette.View().height, 1);
  EXPECT_EQ(palette.Header().bmiHeader.biClrUsed, 256u);
  const platform::RGBQUAD* colours = palette.ColourTable();
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(colours[i].rgbRed, want[i][0]);
    EXPECT_EQ(colours[i].rgbGreen, want[i][1]);
    EXPECT_EQ(colours[i].rgbBlue, want[i][2]);
    EXPECT_EQ(colours[i].rgbReserved, 0);
  }
  EXPECT_EQ(colours[63].rgbRed, 255);   // the grey ramp ends in white
  EXPECT_EQ(colours[71].rgbBlue, 255);  // pale blue (128, 128, 255)
  EXPECT_EQ(colours[71].rgbRed, 128);
}

}  // namespace
}  // namespace pv
