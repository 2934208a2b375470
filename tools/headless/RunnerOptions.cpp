#include "headless/RunnerOptions.h"

#include <charconv>
#include <string_view>

namespace tools::runner {
namespace {

bool ParseCount(std::string_view text, int32_t* value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return false;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSide(std::string_view text, bool* computer) {
  if (text == "cpu") {
    *computer = true;
  } else if (text == "human") {
    *computer = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions* options,
                        std::string* error) {
  RunnerOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool hasValue = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    const bool wantsValue = arg == "--frames" || arg == "--left" || arg == "--right" ||
                            arg == "--points-to-win" || arg == "--script" || arg == "--png" ||
                            arg == "--png-frames" || arg == "--replay" || arg == "--record";
    if (wantsValue && !hasValue) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      value = argv[++i];
    } else if (!wantsValue && hasValue) {
      *error = std::string(arg) + " takes no value";
      return false;
    }
    const std::string bad = "bad value '" + std::string(value) + "' for " + std::string(arg);
    if (arg == "--frames") {
      if (!ParseCount(value, &o.frames)) {
        *error = bad + " (a number of frames, 0 or more)";
        return false;
      }
    } else if (arg == "--left" || arg == "--right") {
      if (!ParseSide(value, arg == "--left" ? &o.leftComputer : &o.rightComputer)) {
        *error = bad + " (cpu or human)";
        return false;
      }
      o.sidesGiven = true;
    } else if (arg == "--points-to-win") {
      if (!ParseCount(value, &o.pointsToWin)) {
        *error = bad + " (0 or more)";
        return false;
      }
      o.pointsGiven = true;
    } else if (arg == "--script") {
      o.scriptPath = value;
    } else if (arg == "--replay") {
      o.replayPath = value;
    } else if (arg == "--record") {
      o.recordPath = value;
    } else if (arg == "--png") {
      o.pngDir = value;
    } else if (arg == "--png-frames") {
      std::string why;
      if (!o.pngFrames.Parse(value, &why)) {
        *error = bad + ": " + why;
        return false;
      }
      o.pngFramesGiven = true;
    } else if (arg == "--single-match") {
      o.singleMatch = true;
    } else if (arg == "--hash") {
      o.hash = true;
    } else if (arg == "--from-start") {
      o.fromStart = true;
    } else if (arg == "--title-fields") {
      o.titleFields = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      *error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  if (o.help) {
    *options = std::move(o);
    return true;
  }
  if (!o.replayPath.empty()) {
    if (!o.scriptPath.empty() || o.sidesGiven || o.pointsGiven || !o.recordPath.empty()) {
      *error =
          "--replay plays the replay's own input from start-up: not with --script, --left, "
          "--right, --points-to-win or --record";
      return false;
    }
    // It ends with the replay's last tick.
    o.fromStart = true;
  } else if (!o.recordPath.empty() && !o.fromStart) {
    *error = "--record needs --from-start: a replay starts at start-up";
    return false;
  }
  if (o.frames < 0 && !o.singleMatch && o.replayPath.empty()) {
    *error = "after a match the title runs on for ever: give --frames N or --single-match";
    return false;
  }
  if (o.fromStart && o.sidesGiven) {
    *error = "--left and --right cannot be used with --from-start: the title decides the sides";
    return false;
  }
  if (o.pngDir.empty() != !o.pngFramesGiven) {
    *error = "--png DIR and --png-frames LIST go together";
    return false;
  }
  *options = std::move(o);
  return true;
}

std::string RunnerHelp() {
  return R"(Usage: puffin-volley-headless [options]

Plays Puffin Volley without a window and prints one line per frame.

Options:
  --frames N          play at most N frames
  --single-match      stop after the frame in which the match ended; without it the title
                      runs after the match, and the next match starts when the title says
                      so (one of --frames and --single-match is needed)
  --left cpu|human    who plays the left side (default cpu)
  --right cpu|human   who plays the right side (default cpu)
                      both cpu: the demonstration, which ends after 900 frames or at a
                      power press; one human: a one-player match on that side; both
                      human: a two-player match
  --points-to-win P   points that win the match (default 15; 0 ends it at the first point)
  --script FILE       the input the two sides' devices see (below)
  --hash              append a 64-bit FNV-1a hash of the front surface's pixels
                      (432 x 304 colour indices as stored, bottom row first), 16 hex digits
  --png DIR           write the frames of --png-frames as DIR/frame-NNNNNN.png, through the
                      front surface's working colour table
  --png-frames LIST   frames to write, e.g. 1,50,300-310
  --from-start        start as the program does: the window's first paint, then the title
                      runs and decides which match starts; frame k is the k-th tick after
                      start-up (not with --left or --right)
  --title-fields      append the title's fields to every line (below)
  --replay FILE       play the replay FILE (as puffin-volley --record writes it) from
                      start-up: its input, its menu commands and its start-up points and
                      speed; the run ends after its last tick (or at --frames); a refused
                      file is named on one line with exit status 2
  --record FILE       with --from-start: write the run as a replay to FILE, as the program
                      would record the same input (a points command while a match runs is
                      not kept, as the menu would not run it)
  --help              print this

The game's controller is set up as the program sets it up, and the match is started before
frame 1 as the title starts it for those sides (with its own present). Each frame runs the
frame's menu commands, then one tick: the two input records from the script through the
input devices' press-only filter, one controller step and one present. The virtual clock
moves on by 40 ms a frame (a replay's frame interval of the moment), and by the 200 ms
waits after a point.

Output, one line per frame, the values after the frame, separated by single spaces:
  frame (from 1), phase, phase timer, left score, right score, ball x, ball y, ball vx,
  ball vy, left player's state, x, y, right player's state, x, y, the random generator's
  state (unsigned decimal)[, the title fields][, the hash]
Phases: 0 Opening, 1 Ready, 2 Rally, 3 PointPause, 4 GameSet, 10 Over; -1 for a frame in
which the title ran (the match fields then are what the last match left, 0 before any).
Player states: 0 Normal, 1 Jump, 2 PowerHit, 3 Dive, 4 Lying, 5 Win, 6 Lose.
Title fields: title phase (0 intro, 1 title), title state, intro counter, idle counter,
  cursor, highlight size, logo counter, burst counter, scroll offset, and the levels of
  the front surface's palette ranges 0 and 1 after the frame's present.

Script: one entry a line, '#' starts a comment.
  FRAME SIDE FLAGS  or  FIRST-LAST SIDE FLAGS
    SIDE is L, R, 0, 1 or LR. FLAGS is the flag word the side's input device sees held
    in that frame: a number (up 1, down 2, left 4, right 8, power 16, second button 32)
    or names joined by + or | (UP DOWN LEFT RIGHT POWER BUTTON2, or U D L R P B).
    Entries for one frame and side are OR-ed; frames not named hold nothing. Power and
    the second button count only in the first frame of a hold. An entry for a computer
    side reaches its input record before the computer player rewrites it.
  FRAME restart       the menu's restart, run before that frame's tick
  FRAME points N      the menu's points to win, N 5, 10 or 15; ignored while a match runs
A malformed line is an error naming its line number.

Exit status: 0 after a run, 1 when the game cannot start or a file cannot be written,
2 for a bad command line, script or replay.
)";
}

}  // namespace tools::runner
