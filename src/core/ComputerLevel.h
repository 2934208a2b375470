// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How well the computer plays a side: the ladder from a child's first game to a match that
// beats the computer player the game has always had, which is Normal.
#include <cstdint>
#include <string_view>

namespace pv {

enum class ComputerLevel : int32_t { Beginner = 0, Easy = 1, Normal = 2, Hard = 3 };

inline constexpr int32_t kComputerLevelCount = 4;

// The word the command line, the settings file and the runner use: "beginner", "easy",
// "normal", "hard".
inline const char* ComputerLevelName(ComputerLevel level) {
  switch (level) {
    case ComputerLevel::Beginner:
      return "beginner";
    case ComputerLevel::Easy:
      return "easy";
    case ComputerLevel::Hard:
      return "hard";
    case ComputerLevel::Normal:
      break;
  }
  return "normal";
}

// What a refusal names.
inline constexpr const char* kComputerLevelChoices = "beginner, easy, normal or hard";

// False, and no change, for a word that is no level.
inline bool ParseComputerLevel(std::string_view word, ComputerLevel* level) {
  for (int32_t n = 0; n < kComputerLevelCount; ++n) {
    const auto candidate = static_cast<ComputerLevel>(n);
    if (word == ComputerLevelName(candidate)) {
      *level = candidate;
      return true;
    }
  }
  return false;
}

// False for a number that is no level (a replay's byte, say).
inline bool ComputerLevelFromNumber(uint32_t number, ComputerLevel* level) {
  if (number >= static_cast<uint32_t>(kComputerLevelCount)) {
    return false;
  }
  *level = static_cast<ComputerLevel>(number);
  return true;
}

}  // namespace pv
