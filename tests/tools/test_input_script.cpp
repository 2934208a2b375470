// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's input script: entries, ranges, sides and flag words, menu commands, and the line
// number of the first malformed line.
#include <gtest/gtest.h>

#include <string>

#include "headless/InputScript.h"

namespace tools::runner {
namespace {

TEST(InputScript, EntriesForOneFrameAndSideAreOred) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(
      script.Parse("# a rally\n"
                   "3 L LEFT          # walk\n"
                   "3 L 16\n"
                   "2-4 LR U\n"
                   "\n"
                   "5 R RIGHT+P|B\n"
                   "6 1 D+L\n"
                   "6 0 DOWN|RIGHT\r\n"
                   "\t7\tR\t4294967295\t\n",
                   &error))
      << error;
  struct Case {
    int frame;
    uint32_t left, right;
  };
  const Case cases[] = {
      {1, 0, 0},           {2, 1, 1},         {3, 4 | 16 | 1, 1},  {4, 1, 1},
      {5, 0, 8 | 16 | 32}, {6, 2 | 8, 2 | 4}, {7, 0, 4294967295u}, {8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(script.Held(c.frame, 0), c.left);
    EXPECT_EQ(script.Held(c.frame, 1), c.right);
  }
  EXPECT_TRUE(script.Commands().empty());
}

TEST(InputScript, MenuCommandsKeepTheirFrameAndOrder) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(
      "40 points 5\n10 restart\n40 restart\n40 L P\n12 points 15\n7 speed slow\n8 speed fast\n",
      &error))
      << error;
  const std::vector<MenuCommand> at40 = script.CommandsAt(40);
  ASSERT_EQ(at40.size(), 2u);
  EXPECT_EQ(at40[0].kind, MenuCommandKind::Points);
  EXPECT_EQ(at40[0].points, 5);
  EXPECT_EQ(at40[0].line, 1);
  EXPECT_EQ(at40[1].kind, MenuCommandKind::Restart);
  EXPECT_EQ(at40[1].line, 3);
  ASSERT_EQ(script.CommandsAt(12).size(), 1u);
  EXPECT_EQ(script.CommandsAt(12)[0].points, 15);
  EXPECT_EQ(script.CommandsAt(10).size(), 1u);
  EXPECT_TRUE(script.CommandsAt(11).empty());
  ASSERT_EQ(script.CommandsAt(7).size(), 1u);
  EXPECT_EQ(script.CommandsAt(7)[0].kind, MenuCommandKind::Speed);
  EXPECT_EQ(script.CommandsAt(7)[0].interval, 50u);
  EXPECT_EQ(script.CommandsAt(8)[0].interval, 33u);
  EXPECT_EQ(script.Held(40, 0), kFlagPower);
}

TEST(InputScript, AMalformedLineIsNamedAndLeavesNothing) {
  const char* const bad[] = {
      "0 L U",            // frames count from 1
      "-3 L U",           // no first frame
      "5-3 L U",          // reversed range
      "3- L U",           // no last frame
      "x L U",            // not a number
      "99999999999 L U",  // beyond 32 bits
      "3",                // no side
      "3 X U",            // unknown side
      "3 RL U",           // not a side either
      "3 l U",            // sides are upper case
      "3 L",              // no flags
      "3 L up",           // names are upper case
      "3 L UP+",          // empty name
      "3 L +UP",          // empty name
      "3 L UP+JUMP",      // unknown name
      "3 L -1",           // negative flag word
      "3 L 4294967296",   // beyond 32 bits
      "3 L 0x10",         // decimal only
      "3 L U D",          // too many fields
      "3 restart now",    // restart takes nothing
      "3-4 restart",      // menu commands take one frame
      "3 points",         // points takes a value
      "3 points 7",       // only 5, 10 or 15
      "3 points 10 15",   // one value
      "3 speed",          // speed takes a value
      "3 speed Fast",     // slow, medium or fast, lower case
      "3 speed fast 2",   // one value
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(std::string("1 L U\n# fine\n\n") + line + "\n9 R P\n", &error));
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
    EXPECT_EQ(script.Held(1, 0), 0u);
    EXPECT_TRUE(script.Commands().empty());
  }
}

TEST(InputScript, LoadingNamesTheFile) {
  InputScript script;
  std::string error;
  EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt", &script, &error));
  EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos) << error;
}

}  // namespace
}  // namespace tools::runner
