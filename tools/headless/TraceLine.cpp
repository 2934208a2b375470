// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless/TraceLine.h"

#include <cinttypes>
#include <cstdio>

namespace tools::runner {

// Builds a trace line in stages: the frame's fields, then the title's fields and the hash if
// given. Each optional part brings its own leading space, so leaving one out adds no stray blank.
// Fnv1a64 folds bytes into a hash; Hex64 prints one at fixed width.
std::string FormatTraceLine(const TraceFields& f, const std::optional<TitleFields>& title,
                            const std::optional<uint64_t>& hash) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer,
                        "%" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32
                        " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32
                        " %" PRId32 " %" PRId32 " %" PRId32 " %" PRIu32,
                        f.frame, f.phase, f.phaseTimer, f.leftScore, f.rightScore, f.ballX, f.ballY,
                        f.ballVx, f.ballVy, f.leftState, f.leftX, f.leftY, f.rightState, f.rightX,
                        f.rightY, f.randomState);
  // The count n must stay below the buffer's size: sixteen fields of at most 11 characters and 15
  // spaces fit easily in 512.
  std::string line(buffer, static_cast<size_t>(n));
  if (title) {
    const TitleFields& t = *title;
    n = std::snprintf(buffer, sizeof buffer,
                      " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32
                      " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32,
                      t.phase, t.state, t.introCounter, t.idleCounter, t.cursor, t.highlightSize,
                      t.logoCounter, t.burstCounter, t.scrollOffset, t.range0Level, t.range1Level);
    line.append(buffer, static_cast<size_t>(n));
  }
  if (hash) {
    line += ' ';
    line += Hex64(*hash);
  }
  return line;
}

uint64_t Fnv1a64(const uint8_t* bytes, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    // Xor comes before the multiply; swapping them gives FNV-1 and different hashes. With size 0
    // the starting value is returned.
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex64(uint64_t value) {
  // Sixteen digits and the terminating null.
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, value);
  return std::string(buffer, 16);
}

}  // namespace tools::runner
