// SPDX-License-Identifier: GPL-3.0-or-later
// The sound buffers' sample conversion: 8-bit unsigned and 16-bit signed little-endian PCM, mono
// or stereo, into the output's float frames.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound/pcm.h"

namespace platform {
namespace {

// Checks PcmToFloat against samples worked out by hand, and checks that it turns down input it
// does not support. 8-bit samples become (x - 128) / 128 and 16-bit ones x / 32768, so both start
// at exactly -1 and stop just short of 1.
TEST(PcmToFloat, ConvertsEachFormatToTheOutputChannels) {
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    int32_t bits, channels, outChannels;
    std::vector<float> want;
  };
  const Case cases[] = {
      {"8-bit mono plays on both sides",
       {0, 128, 255},
       8,
       1,
       2,
       {-1.0f, -1.0f, 0.0f, 0.0f, 127.0f / 128, 127.0f / 128}},
      {"16-bit stereo, low byte first",
       {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF},
       16,
       2,
       2,
       {-1.0f, 32767.0f / 32768, 1.0f / 32768, -1.0f / 32768}},
      {"16-bit mono", {0x00, 0x40}, 16, 1, 2, {0.5f, 0.5f}},
      {"8-bit stereo keeps its sides apart", {64, 192}, 8, 2, 2, {-0.5f, 0.5f}},
      {"stereo to one channel is the mean", {64, 255}, 8, 2, 1, {(-0.5f + 127.0f / 128) / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Frames, not samples: 8 bytes of 16-bit stereo make 2 frames of 4 bytes.
    const uint64_t frames = c.in.size() / static_cast<size_t>(c.bits / 8 * c.channels);
    std::vector<float> out(c.want.size(), 99.0f);
    ASSERT_TRUE(PcmToFloat(c.in.data(), frames, c.bits, c.channels, c.outChannels, out.data()));
    // Compared exactly, which works because the divisors are powers of two and a float holds these
    // results without rounding.
    EXPECT_EQ(out, c.want);
  }
}

TEST(PcmToFloat, RefusesOtherFormatsAndWritesNothing) {
  // 12 bytes cover two frames of 24-bit stereo or of 16-bit sound in three channels, the largest
  // inputs named below.
  const uint8_t in[12] = {};
  float out[8] = {7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
  EXPECT_FALSE(PcmToFloat(in, 2, 24, 2, 2, out));
  EXPECT_FALSE(PcmToFloat(in, 2, 16, 3, 2, out));
  EXPECT_FALSE(PcmToFloat(in, 2, 16, 2, 6, out));
  EXPECT_FALSE(PcmToFloat(nullptr, 2, 16, 2, 2, out));
  for (float sample : out) {
    EXPECT_EQ(sample, 7.0f);
  }
}

}  // namespace
}  // namespace platform
