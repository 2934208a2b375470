// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner's command line.
#include <cstdint>
#include <string>

#include "core/ComputerLevel.h"

#include "headless/FrameList.h"

namespace tools::runner {

struct RunnerOptions {
  int32_t frames = -1;  // -1: no limit; then --single-match ends the run
  bool leftComputer = true;
  bool rightComputer = true;
  bool sidesGiven = false;  // --left or --right was named
  // cpu:LEVEL: the level each side's computer plays at; a level named on both computer sides
  // makes a match to the end instead of the demonstration.
  pv::ComputerLevel leftLevel = pv::ComputerLevel::Normal;
  pv::ComputerLevel rightLevel = pv::ComputerLevel::Normal;
  bool levelGiven = false;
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
  bool gameTime = false;   // --game-time: the virtual clock's time of the run, on stderr
  bool english = false;    // --lang en: the title's pictures with words in English
  std::string replayPath;  // --replay: play this replay from start-up
  std::string recordPath;  // --record: write the run, from start-up, as a replay
  // Online: --host waits on hostPort (0 picks a free one) and plays the left side, --join
  // knocks at joinAddress and plays the right; the script gives this copy's side only.
  bool host = false;
  uint16_t hostPort = 7345;
  std::string joinAddress;
  bool joinLan = false;  // --join alone: the game waiting on the local network, on port 7345
  // --router: the host asks the home router to forward its port, as the game does, and says
  // what to tell the other player. Off by default, so tests on one machine stay on it.
  bool router = false;
  std::string code;  // --code: the host's invite code, which --join gives
  // A simulated link laid over the real socket: what this copy sends is delayed, lost, sent
  // through a narrow pipe (bits a second) and cut for a while (from, for: ms of the run).
  int32_t netDelayMs = 0;
  int32_t netJitterMs = 0;
  int32_t netLossPercent = 0;
  int32_t netRate = 0;
  int32_t netOutageFromMs = 0;
  int32_t netOutageForMs = 0;
  bool netGiven = false;
  bool help = false;

  bool Online() const { return host || !joinAddress.empty() || joinLan; }
};

// False with `error` saying what is wrong when the arguments (argv[1] on) are not a valid
// command line. Both "--name value" and "--name=value" are understood.
bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions* options,
                        std::string* error);

// What --help prints.
std::string RunnerHelp();

}  // namespace tools::runner
