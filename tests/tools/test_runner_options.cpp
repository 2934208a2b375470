// The runner's command line and its frame lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/FrameList.h"
#include "headless/RunnerOptions.h"

namespace tools::runner {
namespace {

bool Parse(std::vector<const char*> args, RunnerOptions* options, std::string* error) {
  args.insert(args.begin(), "puffin-volley-headless");
  return ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(FrameList, ItemsAndRanges) {
  FrameList list;
  std::string error;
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
  for (const char* text :
       {"", ",", "1,", ",1", "0", "5-3", "1-", "-4", "a", "1;2", "1, 2", "3000000000"}) {
    SCOPED_TRACE(text);
    FrameList list;
    std::string error;
    EXPECT_FALSE(list.Parse(text, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(list.Empty());
  }
}

TEST(RunnerOptions, DefaultsAreTheFifteenPointDemonstration) {
  RunnerOptions o;
  std::string error;
  ASSERT_TRUE(Parse({}, &o, &error)) << error;
  EXPECT_EQ(o.frames, -1);
  EXPECT_TRUE(o.leftComputer);
  EXPECT_TRUE(o.rightComputer);
  EXPECT_EQ(o.pointsToWin, 15);
  EXPECT_FALSE(o.singleMatch || o.hash || o.fromStart || o.titleFields || o.help);
}

TEST(RunnerOptions, EveryOptionInBothForms) {
  RunnerOptions o;
  std::string error;
  ASSERT_TRUE(Parse(
      {"--frames", "300", "--left=human", "--right", "cpu", "--points-to-win=0", "--single-match",
       "--script", "s.txt", "--hash", "--png=out", "--png-frames", "1,5-6", "--title-fields"},
      &o, &error))
      << error;
  EXPECT_EQ(o.frames, 300);
  EXPECT_FALSE(o.leftComputer);
  EXPECT_TRUE(o.rightComputer);
  EXPECT_EQ(o.pointsToWin, 0);
  EXPECT_TRUE(o.singleMatch);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_TRUE(o.hash);
  EXPECT_EQ(o.pngDir, "out");
  EXPECT_TRUE(o.pngFrames.Contains(6));
  EXPECT_FALSE(o.pngFrames.Contains(4));
  EXPECT_TRUE(o.titleFields);
}

TEST(RunnerOptions, RefusesBadCommandLines) {
  const std::vector<std::vector<const char*>> bad = {
      {"--frames"},
      {"--frames", "-1"},
      {"--frames", "ten"},
      {"--left", "computer"},
      {"--right=Human"},
      {"--points-to-win", "-5"},
      {"--points-to-win", "5x"},
      {"--png", "out"},
      {"--png-frames", "1-3"},
      {"--png", "out", "--png-frames", "3-1"},
      {"--from-start", "--left", "human"},
      {"--right", "cpu", "--from-start"},
      {"--hash=1"},
      {"--demo"},
      {"frames"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    RunnerOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tools::runner
