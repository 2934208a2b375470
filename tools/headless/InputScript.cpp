// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless/InputScript.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "core/FrameSpeeds.h"
#include "headless/FrameList.h"

namespace tools::runner {
namespace {

// Turns the text of an input script into two lists: flags held by a side over a span of frames,
// and menu commands tied to one frame. LoadInputScript reads the file, Parse cuts it into lines,
// and ParseLine splits a line into words and adds at most one entry or command. Held and
// CommandsAt then walk those lists for a given frame. An error gains its line number in Parse and
// its path in LoadInputScript. Words treats a carriage return as a blank, so files with CRLF line
// ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
      ++i;
    }
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      ++i;
    }
    if (i > start) {
      words.push_back(line.substr(start, i - start));
    }
  }
  return words;
}

bool ParseSides(std::string_view word, uint32_t* sides) {
  // The result is the bit mask that Held tests: 1 for left, 2 for right, 3 for both.
  if (word == "L" || word == "0") {
    *sides = 1;
  } else if (word == "R" || word == "1") {
    *sides = 2;
  } else if (word == "LR") {
    *sides = 3;
  } else {
    return false;
  }
  return true;
}

bool FlagOfName(std::string_view name, uint32_t* flag) {
  struct Name {
    std::string_view longName, shortName;
    uint32_t flag;
  };
  static constexpr Name kNames[] = {
      {"UP", "U", kFlagUp},       {"DOWN", "D", kFlagDown},   {"LEFT", "L", kFlagLeft},
      {"RIGHT", "R", kFlagRight}, {"POWER", "P", kFlagPower}, {"BUTTON2", "B", kFlagButton2},
  };
  for (const Name& n : kNames) {
    if (name == n.longName || name == n.shortName) {
      *flag = n.flag;
      return true;
    }
  }
  return false;
}

// A decimal flag word, or flag names joined by '+' or '|'.
bool ParseFlags(std::string_view word, uint32_t* flags) {
  // The first character decides the form, so the word must not be empty, and Words yields no empty
  // ones. After a leading digit the whole word must be a number: "16" is accepted, "1+P" is not.
  if (word.front() >= '0' && word.front() <= '9') {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) {
      return false;
    }
    *flags = value;
    return true;
  }
  uint32_t result = 0;
  size_t start = 0;
  while (true) {
    const size_t join = word.find_first_of("+|", start);
    const std::string_view name =
        word.substr(start, join == std::string_view::npos ? std::string_view::npos : join - start);
    uint32_t flag = 0;
    // An empty name is not found either, so "U+" and "U++L" are refused. "U+R|P" gives 1 | 8 | 16
    // = 25.
    if (!FlagOfName(name, &flag)) {
      return false;
    }
    result |= flag;
    if (join == std::string_view::npos) {
      break;
    }
    start = join + 1;
  }
  *flags = result;
  return true;
}

std::string Quoted(std::string_view word) {
  return "'" + std::string(word) + "'";
}

}  // namespace

bool InputScript::Parse(std::string_view text, std::string* error) {
  entries_.clear();
  commands_.clear();
  int32_t number = 0;
  size_t start = 0;
  // Using <= lets an empty text, or the empty piece after a final newline, pass through as one
  // blank line.
  while (start <= text.size()) {
    const size_t newline = text.find('\n', start);
    const size_t end = newline == std::string_view::npos ? text.size() : newline;
    ++number;
    if (!ParseLine(text.substr(start, end - start), number, error)) {
      *error = "line " + std::to_string(number) + ": " + *error;
      // Entries from earlier lines go too, so a script is kept whole or not at all.
      entries_.clear();
      commands_.clear();
      return false;
    }
    if (newline == std::string_view::npos) {
      break;
    }
    start = newline + 1;
  }
  return true;
}

bool InputScript::ParseLine(std::string_view line, int32_t number, std::string* error) {
  // The comment is cut off before the words are split, so a line holding nothing else is blank,
  // yet it still counts in the numbering.
  const size_t hash = line.find('#');
  const std::vector<std::string_view> words =
      Words(hash == std::string_view::npos ? line : line.substr(0, hash));
  if (words.empty()) {
    return true;
  }
  Entry entry;
  const std::string_view frames = words[0];
  const size_t dash = frames.find('-');
  const bool isRange = dash != std::string_view::npos;
  if (!isRange) {
    if (!ParseFrameNumber(frames, &entry.first)) {
      *error = Quoted(frames) + " is not a frame (from 1) or a range FIRST-LAST";
      return false;
    }
    // A lone frame becomes a range of one, which spares Held a second case.
    entry.last = entry.first;
  } else if (!ParseFrameNumber(frames.substr(0, dash), &entry.first) ||
             !ParseFrameNumber(frames.substr(dash + 1), &entry.last) || entry.first > entry.last) {
    *error = Quoted(frames) + " is not a frame (from 1) or a range FIRST-LAST";
    return false;
  }
  if (words.size() < 2) {
    *error = "a side (L, R, 0, 1 or LR) must follow the frame";
    return false;
  }
  // A menu command's word stands where the side would, so it has to be recognised before
  // ParseSides sees it.
  if (words[1] == "restart" || words[1] == "points" || words[1] == "speed") {
    MenuCommand command;
    command.frame = entry.first;
    command.line = number;
    if (isRange) {
      *error = "a menu command takes one frame, not a range";
      return false;
    }
    if (words[1] == "restart") {
      if (words.size() != 2) {
        *error = "nothing may follow 'restart'";
        return false;
      }
      command.kind = MenuCommandKind::Restart;
    } else if (words[1] == "speed") {
      if (words.size() != 3 || (words[2] != "slow" && words[2] != "medium" && words[2] != "fast")) {
        *error = "'speed' takes one of slow, medium or fast";
        return false;
      }
      command.kind = MenuCommandKind::Speed;
      command.interval = words[2] == "slow"     ? pv::kSlowInterval
                         : words[2] == "medium" ? pv::kMediumInterval
                                                : pv::kFastInterval;
    } else {
      // The number is compared as text, so "05" is refused.
      if (words.size() != 3 || (words[2] != "5" && words[2] != "10" && words[2] != "15")) {
        *error = "'points' takes one of 5, 10 or 15";
        return false;
      }
      command.kind = MenuCommandKind::Points;
      command.points = words[2] == "5" ? 5 : words[2] == "10" ? 10 : 15;
    }
    commands_.push_back(command);
    return true;
  }
  if (!ParseSides(words[1], &entry.sides)) {
    *error = Quoted(words[1]) + " is not a side (L, R, 0, 1 or LR) or a menu command";
    return false;
  }
  if (words.size() < 3) {
    *error = "the flags must follow the side";
    return false;
  }
  if (!ParseFlags(words[2], &entry.flags)) {
    *error = Quoted(words[2]) +
             " is not a flag word: a number, or UP DOWN LEFT RIGHT POWER BUTTON2 (or U D L R P B)"
             " joined by + or |";
    return false;
  }
  if (words.size() > 3) {
    *error = "unexpected " + Quoted(words[3]) + " after the flags";
    return false;
  }
  entries_.push_back(entry);
  return true;
}

uint32_t InputScript::Held(int32_t frame, int32_t side) const {
  // Side 0 tests bit 0; another value is taken as the right side.
  const uint32_t bit = side == 0 ? 1u : 2u;
  uint32_t flags = 0;
  for (const Entry& e : entries_) {
    if ((e.sides & bit) != 0 && frame >= e.first && frame <= e.last) {
      // Overlapping entries add up: with "1-10 L U" and "5 L P", the left side holds 1 | 16 = 17
      // in frame 5.
      flags |= e.flags;
    }
  }
  return flags;
}

std::vector<MenuCommand> InputScript::CommandsAt(int32_t frame) const {
  std::vector<MenuCommand> found;
  for (const MenuCommand& c : commands_) {
    if (c.frame == frame) {
      found.push_back(c);
    }
  }
  return found;
}

bool LoadInputScript(const std::string& path, InputScript* script, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file is not an error: copying nothing sets the fail bit on text, not the bad bit on
  // file, and Parse accepts an empty script.
  if (file.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  if (!script->Parse(text.str(), error)) {
    *error = path + ", " + *error;
    return false;
  }
  return true;
}

}  // namespace tools::runner
