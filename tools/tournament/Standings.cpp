// SPDX-License-Identifier: GPL-3.0-or-later
#include "tournament/Standings.h"

#include <cstdio>

namespace tools::tournament {

namespace {

using pv::ComputerLevel;

// Decides who meets whom, holds each pairing's tally to a target and presents the outcome as a
// Markdown table and a bar plot. Pairings and tallies are parallel lists: entry i of one belongs
// to entry i of the other, so the tallies must be at least as many. TargetOf works from the
// pairing alone, which keeps the table, the plot and the final verdict in step. Share rounds for
// display, whereas Met compares the raw counts.
int32_t Share(int32_t part, int32_t whole) {
  // Adding half the divisor rounds to the nearest tenth of a percent: 2 of 3 gives (2000 + 1) / 3
  // = 667. Nothing played gives 0 instead of a division by zero.
  return whole > 0 ? (part * 1000 + whole / 2) / whole : 0;
}

std::string Percent(int32_t tenths) {
  char text[16];
  // Expects a figure that is not negative: 667 becomes "66.7 %".
  std::snprintf(text, sizeof text, "%d.%d %%", tenths / 10, tenths % 10);
  return text;
}

std::string TargetText(const Target& target) {
  const std::string p = std::to_string(target.percent) + " %";
  switch (target.kind) {
    case Target::Kind::FirstWinsMatches:
      return "matches >= " + p;
    case Target::Kind::FirstPointsAtLeast:
      return "points >= " + p;
    case Target::Kind::FirstPointsBelow:
      return "points < " + p;
    case Target::Kind::None:
      break;
  }
  return "-";
}

bool PointsTarget(const Target& target) {
  return target.kind == Target::Kind::FirstPointsAtLeast ||
         target.kind == Target::Kind::FirstPointsBelow;
}

}  // namespace

// With three levels the order would be 2-1, 2-0, 1-0, then the novice against 0, 1 and 2. A
// pairing's place here is its index in the tallies and also feeds the match seeds, so reordering
// changes the matches played.
std::vector<Pairing> AllPairings() {
  std::vector<Pairing> pairings;
  for (int32_t stronger = pv::kComputerLevelCount - 1; stronger > 0; --stronger) {
    for (int32_t weaker = stronger - 1; weaker >= 0; --weaker) {
      pairings.push_back({{false, static_cast<ComputerLevel>(stronger)},
                          {false, static_cast<ComputerLevel>(weaker)}});
    }
  }
  for (int32_t level = 0; level < pv::kComputerLevelCount; ++level) {
    // The novice's own level is a filler; code that reads an entrant checks `novice` first.
    pairings.push_back({{true, ComputerLevel::Normal}, {false, static_cast<ComputerLevel>(level)}});
  }
  return pairings;
}

std::string EntrantName(const Entrant& entrant) {
  return entrant.novice ? "novice" : pv::ComputerLevelName(entrant.level);
}

Target TargetOf(const Pairing& pairing) {
  const ComputerLevel level = pairing.second.level;
  if (pairing.first.novice) {
    if (level == ComputerLevel::Beginner) {
      return {Target::Kind::FirstPointsAtLeast, 30};
    }
    if (level == ComputerLevel::Normal) {
      return {Target::Kind::FirstPointsBelow, 5};
    }
    return {};
  }
  // Each level against the one below it.
  if (static_cast<int32_t>(pairing.first.level) == static_cast<int32_t>(level) + 1) {
    // The novice has returned above, so `first.level` is a real level here. The test needs
    // neighbouring levels to have consecutive values.
    return {Target::Kind::FirstWinsMatches, 80};
  }
  return {};
}

// A pairing without a target gets the share of matches.
int32_t Measured(const Target& target, const Tally& tally) {
  if (PointsTarget(target)) {
    return Share(tally.firstPoints, tally.firstPoints + tally.secondPoints);
  }
  return Share(tally.firstWins, tally.matches);
}

// Cross-multiplied so that nothing is rounded: 1999 wins in 2500 display as 80.0 %, yet miss a
// target of 80 because 199900 < 200000. A pairing without a target counts as met.
bool Met(const Target& target, const Tally& tally) {
  switch (target.kind) {
    case Target::Kind::FirstWinsMatches:
      // Whole matches: the share of wins counted exactly, not rounded up to the target.
      return tally.firstWins * 100 >= target.percent * tally.matches;
    case Target::Kind::FirstPointsAtLeast:
      return tally.firstPoints * 100 >= target.percent * (tally.firstPoints + tally.secondPoints);
    case Target::Kind::FirstPointsBelow:
      return tally.firstPoints * 100 < target.percent * (tally.firstPoints + tally.secondPoints);
    case Target::Kind::None:
      break;
  }
  return true;
}

std::string MarkdownTable(const std::vector<Pairing>& pairings, const std::vector<Tally>& tallies,
                          const std::string& command) {
  std::string text =
      "| first | second | matches | first won | first's matches | first's points | target | "
      "met |\n|---|---|---:|---:|---:|---:|---|---|\n";
  for (size_t i = 0; i < pairings.size(); ++i) {
    const Tally& t = tallies[i];
    const Target target = TargetOf(pairings[i]);
    text += "| " + EntrantName(pairings[i].first) + " | " + EntrantName(pairings[i].second) +
            " | " + std::to_string(t.matches) + " | " + std::to_string(t.firstWins) + " | " +
            Percent(Share(t.firstWins, t.matches)) + " | " +
            Percent(Share(t.firstPoints, t.firstPoints + t.secondPoints)) + " | " +
            TargetText(target) + " | " +
            (target.kind == Target::Kind::None ? ""
             : Met(target, t)                  ? "yes"
                                               : "**no**") +
            " |\n";
  }
  // Unfinished matches are not part of a row's match count, so their sum is reported below the
  // table.
  int32_t unfinished = 0;
  for (const Tally& t : tallies) {
    unfinished += t.unfinished;
  }
  text += "\nMatches to the frame limit, counted for neither side: " + std::to_string(unfinished) +
          ".\n\nMade by `" + command + "`.\n";
  return text;
}

RgbPicture Plot(const std::vector<Pairing>& pairings, const std::vector<Tally>& tallies,
                const Unifont& font) {
  constexpr int kLabelWidth = 170;
  constexpr int kBarWidth = 400;  // 100 %
  constexpr int kRow = 26;
  constexpr int kTop = 34;
  constexpr uint32_t kPaper = 0xF4F1E8;
  constexpr uint32_t kInk = 0x202830;
  constexpr uint32_t kGrid = 0xD0CCC0;
  constexpr uint32_t kMatchBar = 0x3A7CA5;
  constexpr uint32_t kPointBar = 0xD9822B;
  constexpr uint32_t kMissed = 0xB03A2E;
  RgbPicture picture;
  picture.width = kLabelWidth + kBarWidth + 80;
  picture.height = kTop + kRow * static_cast<int>(pairings.size()) + 40;
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kPaper);
  // Clips at the right and bottom edges only, so x and y must not be negative.
  auto fill = [&picture](int x, int y, int w, int h, uint32_t colour) {
    for (int py = y; py < y + h && py < picture.height; ++py) {
      for (int px = x; px < x + w && px < picture.width; ++px) {
        picture.pixels[static_cast<size_t>(py) * picture.width + px] = colour;
      }
    }
  };
  DrawText(picture, font, "blue: first's share of matches   orange: of points", 8, 8, kInk);
  const int bottom = kTop + kRow * static_cast<int>(pairings.size());
  for (int tenth = 0; tenth <= 10; ++tenth) {
    const int x = kLabelWidth + kBarWidth * tenth / 10;
    // The grid is drawn before the bars, which then cover it.
    fill(x, kTop - 4, 1, bottom - kTop + 4, kGrid);
    if (tenth % 5 == 0) {
      DrawText(picture, font, std::to_string(tenth * 10) + "%", x - 8, bottom + 6, kInk);
    }
  }
  for (size_t i = 0; i < pairings.size(); ++i) {
    const int y = kTop + kRow * static_cast<int>(i);
    const Target target = TargetOf(pairings[i]);
    DrawText(picture, font,
             EntrantName(pairings[i].first) + " - " + EntrantName(pairings[i].second), 8, y + 3,
             kInk);
    // The novice's bars show points even where there is no target, a case in which Measured would
    // give matches; hence the share is worked out here.
    const bool points = PointsTarget(target) || pairings[i].first.novice;
    const Tally& t = tallies[i];
    const int32_t tenths = points ? Share(t.firstPoints, t.firstPoints + t.secondPoints)
                                  : Share(t.firstWins, t.matches);
    // Tenths of a percent scaled to the bar: 667 gives 400 * 667 / 1000 = 266 pixels.
    fill(kLabelWidth, y + 3, kBarWidth * tenths / 1000, kRow - 8, points ? kPointBar : kMatchBar);
    DrawText(picture, font, Percent(tenths), kLabelWidth + kBarWidth + 6, y + 3, kInk);
    if (target.kind != Target::Kind::None) {
      // A target of 80 lands at 170 + 320 = 490. The mark is three pixels wide around that and
      // drawn after the bar, so it stays visible on top.
      const int x = kLabelWidth + kBarWidth * target.percent / 100;
      fill(x - 1, y, 3, kRow - 2, Met(target, t) ? kInk : kMissed);
    }
  }
  return picture;
}

}  // namespace tools::tournament
