// SPDX-License-Identifier: GPL-3.0-or-later
// tournament [-j N] [--matches N] [--points P] [DOCS]: every pair of the computer's levels, and
// the novice model against each level, play N matches to P points on the headless game, from
// varied starts (the game's generator seeded anew and the sides swapped every other match).
// Writes DOCS/computer-levels.md (the table) and DOCS/computer-levels.png (the plot), and says
// on standard output whether every target was met. The game's generator is one per process,
// so the matches are shared out over N worker processes (at most 4).
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/Unifont.h"
#include "core/PlayerInput.h"
#include "core/Random.h"
#include "game/GameController.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "scene/TitleScene.h"
#include "tournament/Novice.h"
#include "tournament/Standings.h"

namespace {

using tools::tournament::Pairing;
using tools::tournament::Tally;

// Lists every game as a pairing and a match number, forks workers that each play a fixed share of
// the list on a Court of their own, and adds up the result lines they send back through pipes.
// Seed, sides and opponents follow from the pairing and match number alone, so the number of
// workers does not alter how a game is set up. The parent only counts, then writes the table and
// the plot. It exits with 0 when the targets are met, 3 when one is missed, 2 for wrong usage and
// 1 for other failures.
constexpr char kName[] = "tournament";
// Serves as both the default and the upper limit of -j. The usage text in main spells it out as
// 1-4 and has to change with it.
constexpr int32_t kMostWorkers = 4;
// Far beyond any match to 99 points; a match still running then is counted for neither side.
constexpr int32_t kFrameLimit = 400000;

struct Options {
  int32_t workers = kMostWorkers;
  int32_t matches = 200;
  int32_t points = 15;
  std::string docs = "docs";
};

// Takes the text only if all of it is a number within the range: "12x" and an empty string fail. A
// number too large for strtol comes back as the largest long, which the upper bound rejects. On
// failure `value` is left as it was.
bool ParseNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < low || n > high) {
    return false;
  }
  *value = static_cast<int32_t>(n);
  return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The joined form, as in -j3. A bare -j has only two characters and falls through to the form
    // that takes the next argument.
    if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      if (!ParseNumber(arg.c_str() + 2, 1, kMostWorkers, &options->workers)) {
        return false;
      }
      continue;
    }
    // Checking here that a value follows is what lets the branches below step to argv[++i].
    const bool valued = arg == "-j" || arg == "--matches" || arg == "--points";
    if (valued && i + 1 >= argc) {
      return false;
    }
    if (arg == "-j") {
      if (!ParseNumber(argv[++i], 1, kMostWorkers, &options->workers)) {
        return false;
      }
    } else if (arg == "--matches") {
      if (!ParseNumber(argv[++i], 1, 100000, &options->matches)) {
        return false;
      }
    } else if (arg == "--points") {
      if (!ParseNumber(argv[++i], 1, 99, &options->points)) {
        return false;
      }
    } else if (!arg.empty() && arg[0] != '-') {
      // If several directories are given, the last one counts.
      options->docs = arg;
    } else {
      return false;
    }
  }
  return true;
}

// One match of the tournament: which pairing, which of its matches.
struct Game {
  int32_t pairing;
  int32_t index;
};

// Play leaves `pairing` at 0; the worker writes the pairing number into its line from the Game,
// and Count reads it back into this field.
struct Result {
  int32_t pairing = 0;
  int32_t firstPoints = 0;
  int32_t secondPoints = 0;
  bool finished = false;
};

// A different start for every match: the game's generator seeded from the pairing and the
// match, mixed so neighbouring matches share nothing.
uint32_t SeedOf(const Game& game) {
  // The seeds are fixed, so a repeated run starts its matches from the same ones. The + 1 keeps
  // pairing 0, match 0 from starting at zero, which the mixing steps below would leave at zero.
  uint32_t x = static_cast<uint32_t>(game.pairing) * 0x9E3779B9u ^
               (static_cast<uint32_t>(game.index) + 1u) * 0x85EBCA6Bu;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  return x;
}

// The window needs a procedure, but matches are advanced through Step, so messages just get the
// default handling.
platform::LRESULT StandInProc(platform::HWND window, platform::UINT message,
                              platform::WPARAM wParam, platform::LPARAM lParam) {
  return platform::DefWindowProcA(window, message, wParam, lParam);
}

// The game on the headless backend, quiet: no waits after a point, no sound.
class Court {
 public:
  // Must succeed before Play is called. The backend is installed first because the window is made
  // through it, and the controller needs that window to initialise.
  bool Open() {
    platform::headless::Install();
    platform::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &StandInProc;
    windowClass.lpszClassName = "PuffinVolleyTournament";
    platform::RegisterClassA(&windowClass);
    window_ = platform::CreateWindowExA(0, windowClass.lpszClassName, kName,
                                        platform::WS_OVERLAPPEDWINDOW, 0, 0, 432, 304, nullptr,
                                        nullptr, nullptr, nullptr);
    if (window_ == nullptr || controller_.Init(window_) == 0) {
      return false;
    }
    controller_.SetQuiet(true);
    return true;
  }

  // One controller plays game after game, so each call sets the generator, the points and the
  // levels anew before it starts the match. Side 0 is the left one: game 0 has the first entrant
  // there, game 1 on the right.
  Result Play(const Pairing& pairing, const Game& game, int32_t points) {
    pv::SetRandomState(SeedOf(game));
    controller_.SetPointsToWin(points);
    // Every other match the first plays on the right.
    const int32_t firstSide = game.index % 2;
    const int32_t secondSide = 1 - firstSide;
    controller_.SetComputerLevel(secondSide, pairing.second.level);
    if (pairing.first.novice) {
      // The mode picks the novice's side; the other side keeps the level set just above.
      controller_.StartMatchForMode(firstSide == 0 ? pv::TITLE_LEFT_CONFIRMED
                                                   : pv::TITLE_RIGHT_CONFIRMED);
    } else {
      controller_.SetComputerLevel(firstSide, pairing.first.level);
      controller_.StartComputerMatch();
    }
    // The novice draws from a generator of its own, so its random jumps take nothing from the
    // game's sequence. The XOR gives it a seed different from the game's.
    tools::tournament::Novice novice(SeedOf(game) ^ 0xA5A5A5A5u);
    int32_t frames = 0;
    while (controller_.State() == pv::ControllerState::InMatch && frames < kFrameLimit) {
      // Indexed by side. Only the novice's entry is ever filled; otherwise both stay at their
      // defaults.
      pv::PlayerInput inputs[2];
      if (pairing.first.novice) {
        const pv::Match& match = controller_.GetMatch();
        inputs[firstSide] = novice.Decide(match.GetPlayer(firstSide).X(), match.GetBall().X());
      }
      controller_.Step(inputs);
      ++frames;
    }
    const pv::Match& match = controller_.GetMatch();
    Result result;
    result.firstPoints = firstSide == 0 ? match.LeftScore() : match.RightScore();
    result.secondPoints = firstSide == 0 ? match.RightScore() : match.LeftScore();
    result.finished = controller_.State() != pv::ControllerState::InMatch;
    if (!result.finished) {
      // Only a match cut off by the frame limit gets here. The controller is still in that match
      // and is about to be used for the next game.
      controller_.Restart();
    }
    return result;
  }

 private:
  platform::HWND window_ = nullptr;
  pv::GameController controller_;
};

// A worker: every `workers`-th game from `first` on, one line each on `out`.
int RunWorker(const std::vector<Pairing>& pairings, const std::vector<Game>& games, size_t first,
              size_t workers, int32_t points, int out) {
  Court court;
  if (!court.Open()) {
    std::fprintf(stderr, "%s: cannot start the game\n", kName);
    return 1;
  }
  // With 4 workers, worker 1 plays games 1, 5, 9 and so on. As the games of a pairing are listed
  // together, this spreads slow pairings over the workers.
  for (size_t i = first; i < games.size(); i += workers) {
    const Result r = court.Play(pairings[static_cast<size_t>(games[i].pairing)], games[i], points);
    const std::string line = std::to_string(games[i].pairing) + " " +
                             std::to_string(r.firstPoints) + " " + std::to_string(r.secondPoints) +
                             " " + (r.finished ? "1" : "0") + "\n";
    // write may accept only part of the line, so the rest is sent again from where it stopped; the
    // parent relies on whole lines.
    for (size_t done = 0; done < line.size();) {
      const ssize_t n = write(out, line.data() + done, line.size() - done);
      if (n <= 0) {
        return 1;
      }
      done += static_cast<size_t>(n);
    }
  }
  return 0;
}

// A line that does not parse or names a pairing outside the list is dropped. For example, "3 15 12
// 1" adds a match, a win for the first, 15 points and 12 points to pairing 3.
void Count(const std::string& line, std::vector<Tally>* tallies) {
  std::istringstream in(line);
  Result r;
  int32_t finished = 0;
  if (!(in >> r.pairing >> r.firstPoints >> r.secondPoints >> finished) || r.pairing < 0 ||
      static_cast<size_t>(r.pairing) >= tallies->size()) {
    return;
  }
  Tally& t = (*tallies)[static_cast<size_t>(r.pairing)];
  // Leaves before the match and its points are added, so a match that was cut off affects none of
  // the shares.
  if (finished == 0) {
    ++t.unfinished;
    return;
  }
  ++t.matches;
  t.firstWins += r.firstPoints > r.secondPoints ? 1 : 0;
  t.firstPoints += r.firstPoints;
  t.secondPoints += r.secondPoints;
}

// Runs the workers and gathers their lines as they come.
bool PlayAll(const Options& options, const std::vector<Pairing>& pairings,
             std::vector<Tally>* tallies) {
  std::vector<Game> games;
  for (int32_t p = 0; p < static_cast<int32_t>(pairings.size()); ++p) {
    for (int32_t k = 0; k < options.matches; ++k) {
      games.push_back({p, k});
    }
  }
  // A child inherits a copy of the stdio buffers, so they are emptied before the fork to keep
  // pending text from being printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<pollfd> pipes;
  std::vector<pid_t> children;
  std::vector<std::string> pending;
  for (int32_t w = 0; w < options.workers; ++w) {
    int ends[2];
    if (pipe(ends) != 0) {
      return false;
    }
    const pid_t child = fork();
    if (child < 0) {
      return false;
    }
    if (child == 0) {
      close(ends[0]);
      // _exit ends the child here, without running the exit handlers inherited from the parent.
      // RunWorker's result becomes the status that is checked after the loop.
      _exit(RunWorker(pairings, games, static_cast<size_t>(w), static_cast<size_t>(options.workers),
                      options.points, ends[1]));
    }
    // The parent has to give up its copy of the write end, or read would never report the end of
    // the data and the loop below would not finish. Doing it before the next fork also keeps later
    // workers from inheriting it.
    close(ends[1]);
    pipes.push_back({ends[0], POLLIN, 0});
    children.push_back(child);
    // `pending` has the same index as `pipes`: each holds the unfinished line of its own worker.
    pending.emplace_back();
  }
  size_t open = pipes.size();
  while (open > 0) {
    if (poll(pipes.data(), pipes.size(), -1) < 0) {
      return false;
    }
    for (size_t i = 0; i < pipes.size(); ++i) {
      // poll skips negative descriptors, so a closed pipe can keep its place and the indexes stay
      // aligned. Any event counts, not just POLLIN, because a hang-up may be reported alone; read
      // then returns 0.
      if (pipes[i].fd < 0 || pipes[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(pipes[i].fd);
        pipes[i].fd = -1;
        --open;
        continue;
      }
      // A read can end in the middle of a line: "3 15 1" waits here until "2 1" and its newline
      // arrive, and only then is it counted.
      pending[i].append(buffer, static_cast<size_t>(n));
      for (size_t end = pending[i].find('\n'); end != std::string::npos;
           end = pending[i].find('\n')) {
        Count(pending[i].substr(0, end), tallies);
        pending[i].erase(0, end + 1);
      }
    }
  }
  bool allWell = true;
  // Every child is waited for, even after one has failed. The pipes have been read to their end by
  // now, so no worker can still be blocked on a full one.
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    allWell = allWell && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return allWell;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s [-j 1-4] [--matches N] [--points P] [DOCS]\n", kName);
    return 2;
  }
  const std::vector<Pairing> pairings = tools::tournament::AllPairings();
  // Sized before any result arrives, since Count drops lines whose pairing lies beyond the end.
  std::vector<Tally> tallies(pairings.size());
  if (!PlayAll(options, pairings, &tallies)) {
    std::fprintf(stderr, "%s: a worker failed\n", kName);
    return 1;
  }
  // Built from the parsed options and not from argv, so the defaults in force are written out too.
  const std::string command = "build/release/tools/tournament/tournament -j" +
                              std::to_string(options.workers) + " --matches " +
                              std::to_string(options.matches) + " --points " +
                              std::to_string(options.points) + " " + options.docs;
  const std::string table = tools::tournament::MarkdownTable(pairings, tallies, command);
  const std::filesystem::path docs = options.docs;
  std::ofstream out(docs / "computer-levels.md", std::ios::binary);
  out << "# The computer's levels, measured\n\nEach row: " << options.matches << " matches to "
      << options.points
      << " points, the game's generator seeded anew for every match and the sides swapped every "
         "other one. \"first\" is the stronger level, or the novice model.\n\n"
      << table;
  // Closing flushes the file, so a late write error shows up in the check of `out` below.
  out.close();
  tools::Unifont font;
  // The font is loaded only once the table is written. The list covers the characters of Plot's
  // fixed texts and figures; a new one used there belongs here as well.
  if (!out || !font.Load(tools::kUnifontPath,
                         pv::DecodeUtf8("0123456789abcdefghijklmnopqrstuvwxyz %.-:'"))) {
    std::fprintf(stderr, "%s: cannot write the table or read %s\n", kName, tools::kUnifontPath);
    return 1;
  }
  if (!tools::WritePng((docs / "computer-levels.png").string(),
                       tools::tournament::Plot(pairings, tallies, font))) {
    std::fprintf(stderr, "%s: cannot write the plot\n", kName);
    return 1;
  }
  std::fputs(table.c_str(), stdout);
  bool met = true;
  for (size_t i = 0; i < pairings.size(); ++i) {
    // Pairings without a target count as met, so only those with one can change the verdict.
    met = met && tools::tournament::Met(tools::tournament::TargetOf(pairings[i]), tallies[i]);
  }
  std::printf("%s\n", met ? "every target met" : "a target missed");
  return met ? 0 : 3;
}
