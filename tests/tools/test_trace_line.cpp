// SPDX-License-Identifier: GPL-3.0-or-later
// The trace line's field order and number forms, and the frame hash.
#include <gtest/gtest.h>

#include <string>

#include "headless/TraceLine.h"

namespace tools::runner {
namespace {

// Pins the text of a trace line: sixteen numbers, then the title fields and the hash when they are
// given. The field values differ from one another, so two swapped columns would show.
TEST(TraceLine, FieldsInOrderThenTitleThenHash) {
  TraceFields f;
  f.frame = 1;
  f.phase = 10;
  f.phaseTimer = 2;
  f.leftScore = 3;
  f.rightScore = 4;
  f.ballX = 5;
  f.ballY = -6;
  f.ballVx = 7;
  f.ballVy = -8;
  f.leftState = 9;
  f.leftX = 11;
  f.leftY = 12;
  f.rightState = 13;
  f.rightX = 14;
  f.rightY = 15;
  // The largest 32-bit value would print as -1 if it were formatted as signed.
  f.randomState = 4294967295u;
  EXPECT_EQ(FormatTraceLine(f, std::nullopt, std::nullopt),
            "1 10 2 3 4 5 -6 7 -8 9 11 12 13 14 15 4294967295");
  const TitleFields t{1, 2, 3, 4, 5, 6, 7, 8, -9, 10, 255};
  // The hash is padded to sixteen lower-case digits, so 0xABC gains thirteen zeros.
  EXPECT_EQ(FormatTraceLine(f, t, 0xABCull),
            "1 10 2 3 4 5 -6 7 -8 9 11 12 13 14 15 4294967295 1 2 3 4 5 6 7 8 -9 10 255 "
            "0000000000000abc");
}

TEST(TraceLine, Fnv1a64KnownValues) {
  const auto hash = [](const std::string& s) {
    return Fnv1a64(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  // With no bytes to mix in, the result is FNV-1a's 64-bit starting value.
  EXPECT_EQ(hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(hash("foobar"), 0x85944171f73967e8ull);
  EXPECT_EQ(Hex64(hash("foobar")), "85944171f73967e8");
}

}  // namespace
}  // namespace tools::runner
