// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's command line and its frame lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/FrameList.h"
#include "headless/RunnerOptions.h"

namespace tools::runner {
namespace {

// Checks how command-line words become a RunnerOptions, and how frame lists such as "1,5-6" become
// membership tests. Parse is the shared entry: it puts a program name in front of the words a test
// gives and hands the count and pointers to ParseRunnerOptions. The option tests then read the
// filled fields, or expect false together with a non-empty error. FrameList is tested by itself
// first and again through --png-frames, which fills o.pngFrames.
bool Parse(std::vector<const char*> args, RunnerOptions* options, std::string* error) {
  args.insert(args.begin(), "puffin-volley-headless");
  return ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(FrameList, ItemsAndRanges) {
  FrameList list;
  std::string error;
  // Ranges include both ends: 300-310 holds 300 and 310 but not 299 or 311, and 7-7 is the single
  // frame 7.
  ASSERT_TRUE(list.Parse("1,50,300-310,7-7", &error)) << error;
  struct Case {
    int frame;
    bool in;
  };
  const Case cases[] = {{0, false},  {1, true},   {2, false},   {7, true},
                        {49, false}, {50, true},  {299, false}, {300, true},
                        {305, true}, {310, true}, {311, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Contains(c.frame), c.in) << c.frame;
  }
}

TEST(FrameList, RefusesWhatIsNotAList) {
  // Frames count from 1, so "0" is refused, and so are spaces and empty items. 3000000000 is above
  // 2147483647, the largest signed 32-bit number.
  for (const char* text :
       {"", ",", "1,", ",1", "0", "5-3", "1-", "-4", "a", "1;2", "1, 2", "3000000000"}) {
    SCOPED_TRACE(text);
    FrameList list;
    std::string error;
    EXPECT_FALSE(list.Parse(text, &error));
    EXPECT_FALSE(error.empty());
    // Nothing read before the fault is kept: "1," starts with a valid item, yet the list ends up
    // empty.
    EXPECT_TRUE(list.Empty());
  }
}

TEST(RunnerOptions, DefaultsAreTheFifteenPointDemonstration) {
  RunnerOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--single-match"}, &o, &error)) << error;
  // -1 means that no frame count was given. "--frames -1" is refused further down, so nobody can
  // ask for this value by hand.
  EXPECT_EQ(o.frames, -1);
  EXPECT_TRUE(o.leftComputer);
  EXPECT_TRUE(o.rightComputer);
  EXPECT_EQ(o.pointsToWin, 15);
  EXPECT_FALSE(o.hash || o.fromStart || o.titleFields || o.help);
  // --help needs nothing else.
  EXPECT_TRUE(Parse({"--help"}, &o, &error)) << error;
  EXPECT_TRUE(o.help);
}

TEST(RunnerOptions, EveryOptionInBothForms) {
  RunnerOptions o;
  std::string error;
  // A value may be the next word or follow an equals sign; the two forms are mixed here within one
  // command line.
  ASSERT_TRUE(Parse(
      {"--frames", "300", "--left=human", "--right", "cpu", "--points-to-win=0", "--single-match",
       "--script", "s.txt", "--hash", "--png=out", "--png-frames", "1,5-6", "--title-fields"},
      &o, &error))
      << error;
  EXPECT_EQ(o.frames, 300);
  EXPECT_FALSE(o.leftComputer);
  EXPECT_TRUE(o.rightComputer);
  // Zero points is accepted, while a negative count is refused.
  EXPECT_EQ(o.pointsToWin, 0);
  EXPECT_TRUE(o.singleMatch);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_TRUE(o.hash);
  EXPECT_EQ(o.pngDir, "out");
  EXPECT_TRUE(o.pngFrames.Contains(6));
  EXPECT_FALSE(o.pngFrames.Contains(4));
  EXPECT_TRUE(o.titleFields);
}

TEST(RunnerOptions, EachSideTakesALevel) {
  RunnerOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--single-match", "--left", "cpu:hard", "--right=cpu:beginner"}, &o, &error))
      << error;
  EXPECT_EQ(o.leftLevel, pv::ComputerLevel::Hard);
  EXPECT_EQ(o.rightLevel, pv::ComputerLevel::Beginner);
  EXPECT_TRUE(o.levelGiven);
  // The same object is parsed into again. levelGiven going back to false shows that an earlier
  // parse leaves nothing behind in it.
  ASSERT_TRUE(Parse({"--single-match", "--right", "cpu"}, &o, &error)) << error;
  EXPECT_EQ(o.rightLevel, pv::ComputerLevel::Normal);
  EXPECT_FALSE(o.levelGiven) << "both cpu without a level is the demonstration";
  EXPECT_FALSE(Parse({"--single-match", "--left", "cpu:expert"}, &o, &error));
  // The whole message is compared, so adding or renaming a level means changing this text too.
  EXPECT_EQ(error,
            "bad value 'cpu:expert' for --left (cpu, cpu:LEVEL or human; LEVEL beginner, easy, "
            "normal or hard)");
}

TEST(RunnerOptions, AReplayRunsFromStartUpToItsLastTick) {
  RunnerOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--replay=r.pvr", "--hash"}, &o, &error)) << error;
  EXPECT_EQ(o.replayPath, "r.pvr");
  // --replay turns fromStart on by itself, and it needs neither --frames nor --single-match to be
  // accepted.
  EXPECT_TRUE(o.fromStart);
  EXPECT_EQ(o.frames, -1);
  ASSERT_TRUE(Parse({"--from-start", "--frames", "5", "--record", "r.pvr"}, &o, &error)) << error;
  EXPECT_EQ(o.recordPath, "r.pvr");
}

TEST(RunnerOptions, RefusesBadCommandLines) {
  // Rows with --single-match already give the run an end, so the refusal must come from their
  // other words. Naming a side together with --from-start is refused even for "cpu", which is the
  // default.
  const std::vector<std::vector<const char*>> bad = {
      {},  // the title would run on for ever
      {"--left", "human"},
      {"--frames"},
      {"--frames", "-1"},
      {"--frames", "ten"},
      {"--single-match", "--left", "computer"},
      {"--single-match", "--right=Human"},
      {"--single-match", "--points-to-win", "-5"},
      {"--single-match", "--points-to-win", "5x"},
      {"--single-match", "--png", "out"},
      {"--single-match", "--png-frames", "1-3"},
      {"--single-match", "--png", "out", "--png-frames", "3-1"},
      {"--single-match", "--from-start", "--left", "human"},
      {"--single-match", "--right", "cpu", "--from-start"},
      {"--single-match", "--hash=1"},
      {"--single-match", "--demo"},
      {"--single-match", "frames"},
      // A replay brings its own input, points and start; a recording starts at start-up.
      {"--replay", "r.pvr", "--script", "s.txt"},
      {"--replay", "r.pvr", "--left", "human"},
      {"--replay", "r.pvr", "--points-to-win", "5"},
      {"--replay", "r.pvr", "--record", "again.pvr"},
      {"--replay"},
      {"--frames", "9", "--record", "r.pvr"},
  };
  for (const auto& args : bad) {
    // back() on an empty vector is undefined, so the empty row needs a label of its own.
    SCOPED_TRACE(args.empty() ? "(nothing)" : args.back());
    RunnerOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tools::runner
