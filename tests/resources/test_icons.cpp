// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop icons: the committed PNGs are what the generator makes, at their sizes, with a
// transparent background around the puffin.
#include <gtest/gtest.h>

#include <string>

#include "make_icons/IconArt.h"

namespace {

TEST(DesktopIcons, CommittedPicturesAreWhatTheGeneratorMakes) {
  for (int side : icons::IconSizes()) {
    SCOPED_TRACE(side);
    tools::RgbaPicture committed;
    ASSERT_TRUE(tools::ReadRgbaPng(
        std::string(PV_SOURCE_DIR) + "/desktop/icons/" + icons::IconPath(side), &committed));
    ASSERT_EQ(committed.width, side);
    ASSERT_EQ(committed.height, side);
    EXPECT_EQ(committed.pixels, icons::IconPicture(side).pixels);

    // Corners see through; the middle is the bird, fully opaque.
    for (int at : {0, side - 1, side * (side - 1), side * side - 1}) {
      EXPECT_EQ(committed.pixels[at] & 0xFF, 0u);
    }
    EXPECT_EQ(committed.pixels[side * (side / 2) + side / 2] & 0xFF, 0xFFu);
  }
}

}  // namespace
