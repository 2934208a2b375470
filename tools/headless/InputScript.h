// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runner's input script: which flags each side's input device sees held in which frame, and
// the menu commands to run between ticks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::runner {

// The flag word of an input device.
inline constexpr uint32_t kFlagUp = 1;
inline constexpr uint32_t kFlagDown = 2;
inline constexpr uint32_t kFlagLeft = 4;
inline constexpr uint32_t kFlagRight = 8;
inline constexpr uint32_t kFlagPower = 16;
inline constexpr uint32_t kFlagButton2 = 32;

enum class MenuCommandKind : int32_t { Restart, Points, Speed };

struct MenuCommand {
  int32_t frame = 0;
  MenuCommandKind kind = MenuCommandKind::Restart;
  int32_t points = 0;     // 5, 10 or 15 for Points
  uint32_t interval = 0;  // the speed's frame interval in ms for Speed
  int32_t line = 0;       // where the script says it
};

class InputScript {
 public:
  // Reads a whole script. On the first malformed line: false, `error` says which line and why,
  // and the script is left empty.
  bool Parse(std::string_view text, std::string* error);

  // What side 0 (left) or 1 (right) holds in `frame` (from 1): every entry naming it, OR-ed.
  uint32_t Held(int32_t frame, int32_t side) const;
  // The menu commands of `frame`, in the script's order.
  std::vector<MenuCommand> CommandsAt(int32_t frame) const;
  const std::vector<MenuCommand>& Commands() const { return commands_; }

 private:
  struct Entry {
    int32_t first = 0;
    int32_t last = 0;
    uint32_t sides = 0;  // bit 0 left, bit 1 right
    uint32_t flags = 0;
  };

  bool ParseLine(std::string_view line, int32_t number, std::string* error);

  std::vector<Entry> entries_;
  std::vector<MenuCommand> commands_;
};

// Reads and parses the file at `path`; an unreadable file is an error too.
bool LoadInputScript(const std::string& path, InputScript* script, std::string* error);

}  // namespace tools::runner
