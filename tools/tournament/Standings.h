// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tournament plays and what it makes of the results: the pairings, their tallies,
// the targets the levels are held to, the Markdown table and the plot.
#include <cstdint>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "common/Unifont.h"
#include "core/ComputerLevel.h"

namespace tools::tournament {

// One side of a pairing: a level, or the novice model.
struct Entrant {
  bool novice = false;
  pv::ComputerLevel level = pv::ComputerLevel::Normal;
};

// `first` is the stronger level, or the novice.
struct Pairing {
  Entrant first;
  Entrant second;
};

struct Tally {
  int32_t matches = 0;
  int32_t firstWins = 0;
  int32_t firstPoints = 0;
  int32_t secondPoints = 0;
  int32_t unfinished = 0;  // stopped at the frame limit, counted for neither
};

// What a pairing is held to, if anything.
struct Target {
  enum class Kind { None, FirstWinsMatches, FirstPointsAtLeast, FirstPointsBelow };
  Kind kind = Kind::None;
  int32_t percent = 0;
};

// Every pair of levels, the stronger first, then the novice against each level.
std::vector<Pairing> AllPairings();
std::string EntrantName(const Entrant& entrant);
Target TargetOf(const Pairing& pairing);
// The figure the target is about, in tenths of a percent: the first's share of the matches
// or of the points.
int32_t Measured(const Target& target, const Tally& tally);
bool Met(const Target& target, const Tally& tally);

// The table, with the command that made it.
std::string MarkdownTable(const std::vector<Pairing>& pairings, const std::vector<Tally>& tallies,
                          const std::string& command);
// One bar per pairing: the first's share of the matches (of the points, against the novice),
// with its target marked.
RgbPicture Plot(const std::vector<Pairing>& pairings, const std::vector<Tally>& tallies,
                const Unifont& font);

}  // namespace tools::tournament
