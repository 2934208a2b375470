// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the match, puffin and ball tests share: the headless platform with its virtual clock, the
// two court surfaces in the master palette with the game's two fade ranges, and pixel access.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/Bitmap.h"
#include "gfx/PixelView.h"
#include "gfx/Surface.h"
#include "platform/backends/headless/headless.h"
#include "resources/ResourceIds.h"

namespace pv::test {

inline uint8_t PixelAt(const PixelView& v, int32_t x, int32_t y) {
  return v.pixels[(v.height - 1 - y) * v.width + x];
}

// A BITMAP resource of an all-transparent 8-bit picture.
inline std::vector<unsigned char> BlankBitmap(int32_t width, int32_t height) {
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) / 4 * 4;
  std::vector<unsigned char> b(1064 + stride * static_cast<uint32_t>(height), 0);
  const uint32_t header[] = {40, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  std::memcpy(b.data(), header, sizeof header);
  b[12] = 1;  // planes
  b[14] = 8;  // bits per pixel
  return b;
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install();
    Bitmap palette;
    ASSERT_EQ(palette.LoadResource(IDB_PALETTE), 1);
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
