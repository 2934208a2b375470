#pragma once
// What the match and puffin tests share: the headless platform with its virtual clock, the two
// court surfaces in the master palette with the game's two fade ranges, and pixel access.
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/Bitmap.h"
#include "gfx/PixelView.h"
#include "gfx/Surface.h"
#include "platform/headless/headless.h"

namespace pv::test {

inline uint8_t PixelAt(const PixelView& v, int32_t x, int32_t y) {
  return v.pixels[(v.height - 1 - y) * v.width + x];
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install();
    Bitmap palette;
    ASSERT_EQ(palette.LoadResource(133), 1);
    ASSERT_EQ(front_.Create(nullptr, palette.ColourTable(), 432, 304), 1);
    ASSERT_EQ(background_.Create(nullptr, palette.ColourTable(), 432, 304), 1);
    front_.DefineRange(0, 0, 127);
    front_.DefineRange(1, 128, 255);
  }

  platform::headless::HeadlessBackend* backend_ = nullptr;
  Surface front_;
  Surface background_;
};

}  // namespace pv::test
