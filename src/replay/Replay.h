// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recorded game: the two raw input flag words of every tick and each menu command that changed
// the game. The game is deterministic from start-up, so these alone play it again exactly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ComputerLevel.h"
#include "core/MenuCommands.h"
#include "core/Version.h"

namespace pv {

// Format 2 keeps each side's computer level; a replay of format 1 (which has none) plays as
// Normal, the only level there was.
inline constexpr uint32_t kReplayFormatVersion = 2;
inline constexpr uint32_t kReplayFormatWithoutLevels = 1;
// The six flags of the game (up, down, left, right, power hit, second button); joystick buttons
// beyond the second change nothing and are not kept.
inline constexpr uint32_t kReplayFlagMask = 0x3f;
// Every tick costs eight bytes once decoded, so this holds about 155 hours at the fast speed and
// still fits in memory.
inline constexpr uint32_t kReplayMaxTicks = 1u << 24;
inline constexpr uint32_t kReplayMaxCommands = 1u << 20;
inline constexpr size_t kReplayMaxGameVersion = 32;
// Room for every tick changing and every command kept; a bigger file is refused unread.
inline constexpr size_t kReplayMaxFileSize = 80u << 20;
// The header values a game can start with.
inline constexpr uint32_t kReplayMaxFrameInterval = 1000;
inline constexpr int32_t kReplayMaxPointsToWin = 99;

// Not a menu command: the window showed its picture again between two ticks (a repaint the
// desktop asked for), and every present moves a running fade on by one step, which the title
// reads. A replay keeps each one, so the fades of a watched game follow the recorded ones.
inline constexpr uint32_t kReplayRepaint = 1;

// True for the menu commands a replay keeps: restart, points to win, speed and the computer's
// level.
bool IsReplayCommand(uint32_t command);

struct ReplayHeader {
  uint32_t formatVersion = kReplayFormatVersion;
  std::string gameVersion = kGameVersion;
  uint32_t frameInterval = 0;  // milliseconds per tick at start-up, 1 to kReplayMaxFrameInterval
  int32_t pointsToWin = 0;     // at start-up, 1 to kReplayMaxPointsToWin
  // The level each side's computer plays at, at start-up.
  ComputerLevel leftLevel = ComputerLevel::Normal;
  ComputerLevel rightLevel = ComputerLevel::Normal;
  friend bool operator==(const ReplayHeader&, const ReplayHeader&) = default;
};

struct ReplayCommand {
  uint32_t tick = 0;     // ran before this tick: the count of ticks already run
  uint32_t command = 0;  // the menu id
  friend bool operator==(const ReplayCommand&, const ReplayCommand&) = default;
};

class Replay {
 public:
  ReplayHeader header;
  std::vector<std::array<uint32_t, 2>> ticks;  // left and right raw flag words, masked
  std::vector<ReplayCommand> commands;         // in the order they ran; ticks never decrease
  friend bool operator==(const Replay&, const Replay&) = default;
};

// The file image of `replay`, unchanged inputs run-length coded. False (and `out` untouched) for a
// replay no file can hold: a flag word beyond the mask, a command out of order, beyond the last
// tick or not a replay command, too many ticks or commands, a header value out of range, a game
// version empty, too long or not printable.
bool EncodeReplay(const Replay& replay, std::vector<uint8_t>* out);

// Checks the whole image before anything plays. False with `error` set to one line (no newline)
// for a version mismatch (naming both versions), a truncated or damaged file, a tick out of order,
// a flag word out of range, an unknown command or an unknown computer level; `out` is written
// only on success.
bool DecodeReplay(const uint8_t* bytes, size_t size, Replay* out, std::string* error);

// Reads and decodes the replay file `path`; false with one line in `error` (naming the file when
// it cannot be read).
bool ReadReplayFile(const std::string& path, Replay* out, std::string* error);

// Whether a replay can be written to `path` when the game ends, known at start: nothing or a
// regular file stands there (a folder, a device or a pipe is never replaced) and its folder takes
// a new file. False with one line in `error`. Clears what killed games left beside it.
bool CheckReplayPath(const std::string& path, std::string* error);

// Writes `replay` to a temporary name beside `path` and renames it to `path`, so a failure never
// leaves a half file under `path`; false with one line in `error`, and the temporary file gone.
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string* error);

}  // namespace pv
