#pragma once
// The runner's command line.
#include <cstdint>
#include <string>

#include "headless/FrameList.h"

namespace tools::runner {

struct RunnerOptions {
  int32_t frames = -1;  // -1: no limit; then --single-match ends the run
  bool leftComputer = true;
  bool rightComputer = true;
  bool sidesGiven = false;  // --left or --right was named
  int32_t pointsToWin = 15;
  bool pointsGiven = false;  // --points-to-win was named
  bool singleMatch = false;
  std::string scriptPath;
  bool hash = false;
  std::string pngDir;
  bool pngFramesGiven = false;
  FrameList pngFrames;
  bool fromStart = false;
  bool titleFields = false;
  std::string replayPath;  // --replay: play this replay from start-up
  std::string recordPath;  // --record: write the run, from start-up, as a replay
  bool help = false;
};

// False with `error` saying what is wrong when the arguments (argv[1] on) are not a valid
// command line. Both "--name value" and "--name=value" are understood.
bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions* options,
                        std::string* error);

// What --help prints.
std::string RunnerHelp();

}  // namespace tools::runner
