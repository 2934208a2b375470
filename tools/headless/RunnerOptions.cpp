// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless/RunnerOptions.h"

#include <charconv>
#include <string_view>

#include "net/Invite.h"

namespace tools::runner {
namespace {

// Turns the command line into a RunnerOptions record. ParseRunnerOptions first walks the
// arguments, finds the value of those that take one and stores it in a local record, then checks
// which options may stand together. Some of those checks also set a field that later ones read, so
// their order matters. The caller's record is written on success alone; a refusal puts a message
// in *error and returns false. ParseCount takes plain decimal digits that fit an int32_t, with no
// sign. RunnerHelp holds the text that explains the options to the user.
bool ParseCount(std::string_view text, int32_t* value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return false;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The whole text must be used up: "12x" is refused, although *value already holds 12 by then.
  // The callers pass local variables, which a refusal throws away.
  return ec == std::errc() && end == text.data() + text.size();
}

// A port named after --host, if the next argument is one.
bool IsNumber(std::string_view text) {
  // Tests for digits without looking at the range, so "--host 70000" takes 70000 as its port and
  // then fails with the message about ports.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A plain "cpu" leaves *level and *levelGiven as they were, while "cpu:LEVEL" sets both. Both
// sides share one levelGiven and nothing here clears it, so it tells that a level was named for at
// least one of them.
bool ParseSide(std::string_view text, bool* computer, pv::ComputerLevel* level, bool* levelGiven) {
  if (text == "cpu") {
    *computer = true;
  } else if (text.starts_with("cpu:")) {
    if (!pv::ParseComputerLevel(text.substr(4), level)) {
      return false;
    }
    *computer = true;
    *levelGiven = true;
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
    // Cuts "--name=value" at the first '=', so a later one stays in the value: "--script=a=b"
    // gives "a=b". A bare "--script=" counts as having a value, an empty one.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    // An option that needs a value must be listed here as well as in the chain below. Left out, it
    // would be refused when written with '=', and its value would otherwise be read as the next
    // option. --host is absent because its port is optional.
    const bool wantsValue = arg == "--frames" || arg == "--left" || arg == "--right" ||
                            arg == "--points-to-win" || arg == "--script" || arg == "--png" ||
                            arg == "--png-frames" || arg == "--replay" || arg == "--record" ||
                            arg == "--join" || arg == "--net-delay" || arg == "--net-jitter" ||
                            arg == "--net-loss" || arg == "--net-rate" || arg == "--net-outage" ||
                            arg == "--code" || arg == "--lang";
    // --join alone looks on the local network.
    if (arg == "--join" && !hasValue &&
        (i + 1 == argc || std::string_view(argv[i + 1]).starts_with("--"))) {
      // Reached when --join is the last argument or is followed by something starting with two
      // dashes. The continue skips the code below that would demand an address.
      o.joinLan = true;
      continue;
    }
    // --host takes a port when one follows.
    if (arg == "--host" && !hasValue && i + 1 < argc && IsNumber(argv[i + 1])) {
      // Steps over the port so that the loop does not read it as an option: "--host 7400 --router"
      // takes 7400 and goes on with --router.
      value = argv[++i];
      hasValue = true;
    }
    if (wantsValue && !hasValue) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      // The next argument is taken as it stands, even with leading dashes, so "--frames --hash"
      // fails with "--hash" as a bad number.
      value = argv[++i];
    } else if (!wantsValue && hasValue && arg != "--host") {
      *error = std::string(arg) + " takes no value";
      return false;
    }
    // Made ready for whichever branch refuses its value; that branch appends the reason or the
    // form it accepts.
    const std::string bad = "bad value '" + std::string(value) + "' for " + std::string(arg);
    if (arg == "--frames") {
      // ParseCount refuses a sign, so a negative o.frames in the checks below can only be the
      // record's default, meaning that --frames was not given.
      if (!ParseCount(value, &o.frames)) {
        *error = bad + " (a number of frames, 0 or more)";
        return false;
      }
    } else if (arg == "--left" || arg == "--right") {
      const bool left = arg == "--left";
      // One branch serves both sides: the pointers choose whose fields ParseSide fills, while
      // levelGiven is common to both.
      if (!ParseSide(value, left ? &o.leftComputer : &o.rightComputer,
                     left ? &o.leftLevel : &o.rightLevel, &o.levelGiven)) {
        *error = bad + " (cpu, cpu:LEVEL or human; LEVEL " + pv::kComputerLevelChoices + ")";
        return false;
      }
      // Noted apart from the values, because "--left cpu" names the default and must still be
      // refused online, with --replay and with --from-start.
      o.sidesGiven = true;
    } else if (arg == "--points-to-win") {
      if (!ParseCount(value, &o.pointsToWin)) {
        *error = bad + " (0 or more)";
        return false;
      }
      // Lets --replay refuse the option even when the number equals the default.
      o.pointsGiven = true;
    } else if (arg == "--script") {
      o.scriptPath = value;
    } else if (arg == "--lang") {
      if (value != "zh" && value != "en") {
        *error = bad + " (zh or en)";
        return false;
      }
      o.english = value == "en";
    } else if (arg == "--replay") {
      o.replayPath = value;
    } else if (arg == "--record") {
      o.recordPath = value;
    } else if (arg == "--png") {
      o.pngDir = value;
    } else if (arg == "--png-frames") {
      std::string why;
      // The list's own parser says which item is wrong, and its reason follows the general
      // message.
      if (!o.pngFrames.Parse(value, &why)) {
        *error = bad + ": " + why;
        return false;
      }
      o.pngFramesGiven = true;
    } else if (arg == "--host") {
      o.host = true;
      int32_t port = 0;
      // Without a value, port is not read and o.hostPort keeps its default. ParseCount cannot
      // yield a negative number, so the upper bound is the one left to test.
      if (hasValue && (!ParseCount(value, &port) || port > 65535)) {
        *error = bad + " (a UDP port, 0 to 65535; 0 picks a free one)";
        return false;
      }
      if (hasValue) {
        o.hostPort = static_cast<uint16_t>(port);
      }
    } else if (arg == "--join") {
      // An empty address can still arrive here, from "--join=" or from an empty argument.
      if (value.empty()) {
        *error = bad + " (HOST or HOST:PORT)";
        return false;
      }
      o.joinAddress = value;
    } else if (arg == "--code") {
      // The code is stored in the form NormalInviteCode returns, and an empty result is taken as a
      // refusal.
      o.code = pv::net::NormalInviteCode(std::string(value));
      if (o.code.empty()) {
        *error = bad + " (the host's six letters and digits)";
        return false;
      }
    } else if (arg == "--net-rate") {
      if (!ParseCount(value, &o.netRate) || o.netRate < 1000) {
        *error = bad + " (bits a second, 1000 or more)";
        return false;
      }
      o.netGiven = true;
    } else if (arg == "--net-outage") {
      // Splits at the first colon: "2000:500" begins at 2000 ms and lasts 500 ms. Both halves must
      // be numbers, so "2000:" fails. The length may be at most 600000 ms, ten minutes, while the
      // start is bounded by int32_t alone.
      const size_t colon = value.find(':');
      if (colon == std::string_view::npos ||
          !ParseCount(value.substr(0, colon), &o.netOutageFromMs) ||
          !ParseCount(value.substr(colon + 1), &o.netOutageForMs) || o.netOutageForMs > 600000) {
        *error = bad + " (FROM:FOR, both in ms)";
        return false;
      }
      o.netGiven = true;
    } else if (arg == "--net-delay" || arg == "--net-jitter" || arg == "--net-loss") {
      // The three settings share one check and differ in the field they fill and in its upper
      // limit. The field is written before the limit is tested, which does no harm because a
      // refusal drops the whole local record.
      int32_t* field = arg == "--net-delay"    ? &o.netDelayMs
                       : arg == "--net-jitter" ? &o.netJitterMs
                                               : &o.netLossPercent;
      const int32_t most = arg == "--net-loss" ? 100 : 10000;
      if (!ParseCount(value, field) || *field > most) {
        *error = bad + (arg == "--net-loss" ? " (a percentage, 0 to 100)" : " (0 to 10000 ms)");
        return false;
      }
      o.netGiven = true;
    } else if (arg == "--router") {
      o.router = true;
    } else if (arg == "--single-match") {
      o.singleMatch = true;
    } else if (arg == "--hash") {
      o.hash = true;
    } else if (arg == "--from-start") {
      o.fromStart = true;
    } else if (arg == "--game-time") {
      o.gameTime = true;
    } else if (arg == "--title-fields") {
      o.titleFields = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      *error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // Help comes before the checks on combinations, so "--help --router" succeeds without --host. A
  // malformed option on the same line has already failed in the loop.
  if (o.help) {
    *options = std::move(o);
    return true;
  }
  // Both forms of --join count, with an address and without.
  if (o.host && (!o.joinAddress.empty() || o.joinLan)) {
    *error = "--host and --join cannot be used together: a copy either waits or knocks";
    return false;
  }
  if (o.router && !o.host) {
    *error = "--router needs --host: only the host's port is forwarded";
    return false;
  }
  // netGiven records that a setting was named, not its size, so "--net-delay 0" is refused too
  // when the run is not online.
  if (o.netGiven && !o.Online()) {
    *error =
        "--net-delay, --net-jitter, --net-loss, --net-rate and --net-outage need --host or --join";
    return false;
  }
  if (!o.code.empty() && o.joinAddress.empty() && !o.joinLan) {
    *error = "--code needs --join";
    return false;
  }
  // An online run needs its number of ticks, so a missing --frames is refused here and
  // --single-match cannot stand in for it. Setting fromStart has to come before the --record check
  // below, which then passes without --from-start being typed.
  if (o.Online()) {
    if (!o.replayPath.empty() || o.sidesGiven || o.singleMatch || o.frames < 0) {
      *error =
          "online, the runner plays from start-up for --frames N confirmed ticks: not with "
          "--replay, --left, --right or --single-match";
      return false;
    }
    o.fromStart = true;
  }
  // A replay brings its own input, points and start, so options that would compete with those are
  // refused, and fromStart is implied instead of asked for. The check on --record sits in the
  // other branch, as a replay cannot be recorded again.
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
  // A run needs a known end: a frame count, the end of one match or the end of a replay. "--frames
  // 0" counts as given.
  if (o.frames < 0 && !o.singleMatch && o.replayPath.empty()) {
    *error = "after a match the title runs on for ever: give --frames N or --single-match";
    return false;
  }
  // Online runs and replays have fromStart set as well, but they have refused the sides already,
  // so what this catches is a typed --from-start.
  if (o.fromStart && o.sidesGiven) {
    *error = "--left and --right cannot be used with --from-start: the title decides the sides";
    return false;
  }
  // True when just one of the two was given: --png alone compares false with true, while both or
  // neither make the two sides equal. An empty "--png=" counts as not given.
  if (o.pngDir.empty() != !o.pngFramesGiven) {
    *error = "--png DIR and --png-frames LIST go together";
    return false;
  }
  *options = std::move(o);
  return true;
}

std::string RunnerHelp() {
  // The text is one raw string, so line breaks, quotes and backslashes come out as typed. It
  // repeats by hand the option names, defaults and limits, the order of the trace fields and the
  // script's grammar; a change to one of those in the code has to be made here too.
  return R"(Usage: puffin-volley-headless [options]

Plays Puffin Volley without a window and prints one line per frame.

Options:
  --frames N          play at most N frames
  --single-match      stop after the frame in which the match ended; without it the title
                      runs after the match, and the next match starts when the title says
                      so (one of --frames and --single-match is needed)
  --left cpu|cpu:LEVEL|human
                      who plays the left side (default cpu)
  --right cpu|cpu:LEVEL|human
                      who plays the right side (default cpu)
                      both cpu: the demonstration, which ends after 900 frames or at a
                      power press; one human: a one-player match on that side; both
                      human: a two-player match. LEVEL is how well the computer plays:
                      beginner, easy, normal (the default) or hard; both cpu with a level
                      named on either is a match of the two levels to its end, no
                      demonstration (which always plays normal)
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
  --game-time         at the end, say on standard error how long the frames took on the
                      virtual clock: their intervals and the waits after each point
  --lang zh|en        the title's pictures with words in Chinese (the default) or English
  --replay FILE       play the replay FILE (as puffin-volley --record writes it) from
                      start-up: its input, its menu commands and its start-up points and
                      speed; the run ends after its last tick (or at --frames); a refused
                      file is named on one line with exit status 2
  --record FILE       with --from-start: write the run as a replay to FILE, as the program
                      would record the same input (a points command while a match runs is
                      not kept, as the menu would not run it)
  --host [PORT]       play online: wait for one opponent on UDP PORT (default 7345; 0
                      picks a free one) and play the left side; the port is named on
                      standard error ("waiting on port N, code XXXXXX") once it is open
  --router            with --host: ask the home router to forward the port (UPnP IGD, then
                      NAT-PMP) as the game does, and say on standard error what to tell the
                      other player, or that the router did not forward it
  --join HOST[:PORT]  play online: knock at the host (default port 7345; HOST a name, an IPv4
                      address or an IPv6 one, [2001:db8::1]:7345) and play the right side
  --join              without an address: the one game waiting on the local network on
                      port 7345 ("found NAME at ADDRESS" on standard error); when none or
                      several answer, they are listed and the run fails
  --code CODE         with --join: the code the host named
                      Online, the run is from start-up as with --from-start, --script gives
                      this copy's side only (the host's L lines, the joiner's R lines; menu
                      commands are not run, as the window greys them), --frames N counts
                      confirmed ticks, and each line is printed once both players' inputs
                      of its tick are confirmed, so two copies print the same lines, which a
                      one-machine --from-start run of both scripts merged prints too.
                      --points-to-win must be the same on both copies. At the end one
                      line on standard error counts the rollbacks and waits, and one the
                      rollbacks of each depth. --record writes the N confirmed ticks as
                      a replay.
  --net-delay MS      online: delay each datagram this copy sends by MS (default 0)
  --net-jitter MS     online: and by up to MS more or less, so some overtake others
  --net-loss PERCENT  online: lose this share of the datagrams this copy sends
  --net-rate BITS     online: send through a link of BITS a second (UDP and IP headers
                      counted; what would queue for more than 500 ms is lost)
  --net-outage FROM:FOR
                      online: lose everything this copy sends from FROM ms after its start
                      for FOR ms
  --help              print this

The game's controller is set up as the program sets it up, and the match is started before
frame 1 as the title starts it for those sides (with its own present). Each frame runs the
frame's menu commands, then one tick: the two input records from the script through the
input devices' press-only filter, one controller step and one present. The virtual clock
moves on by 40 ms a frame (a replay's frame interval of the moment), and by the 200 ms
waits after a point.

Online, the network, its delays and the ticks' pace (one every 40 ms) run on the real clock;
the game's own waits after a point take no real time (they move the virtual clock only).
A copy whose opponent is silent for 20 real seconds, refuses it or leaves ends the run with
that line on standard error and exit status 1, unless its N lines were already printed.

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
  FRAME speed S       the menu's speed, S slow, medium or fast: the virtual clock's step
                      from that frame's tick on
A malformed line is an error naming its line number.

Exit status: 0 after a run, 1 when the game cannot start or a file cannot be written,
2 for a bad command line, script or replay; online, 1 also when the online game ended before
the N confirmed ticks, or the host's port or the joiner's host cannot be had.
)";
}

}  // namespace tools::runner
