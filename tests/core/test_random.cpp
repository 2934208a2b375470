// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/Random.h"

namespace {

TEST(Random, StartsFromStateOneAndReplaysTheSameDraws) {
  pv::SetRandomState(1);
  // s = s * 214013 + 2531011 (mod 2^32), draw = (s >> 16) & 32767, from s = 1.
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int32_t value : expected)
    EXPECT_EQ(pv::random(), value);

  // The state wraps modulo 2^32 and every draw stays within 0..32767.
  pv::SetRandomState(0xFFFFFFFFu);
  EXPECT_EQ(pv::random(), 35);  // the state becomes 2316998
  for (int i = 0; i < 100000; ++i) {
    const int32_t v = pv::random();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

}  // namespace
