// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of the runner's trace: what a frame left behind, in a fixed order, and the hash of
// the front surface's pixels.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tools::runner {

// The values after one frame, in the order they are printed.
struct TraceFields {
  int32_t frame = 0;
  int32_t phase = 0;  // -1 for a title frame, 10 for Over
  int32_t phaseTimer = 0;
  int32_t leftScore = 0;
  int32_t rightScore = 0;
  int32_t ballX = 0;
  int32_t ballY = 0;
  int32_t ballVx = 0;
  int32_t ballVy = 0;
  int32_t leftState = 0;
  int32_t leftX = 0;
  int32_t leftY = 0;
  int32_t rightState = 0;
  int32_t rightX = 0;
  int32_t rightY = 0;
  uint32_t randomState = 0;
};

// The title's counters and the two fade levels, appended after the random state on request.
struct TitleFields {
  int32_t phase = 0;  // 0 intro, 1 title
  int32_t state = 0;
  int32_t introCounter = 0;
  int32_t idleCounter = 0;
  int32_t cursor = 0;
  int32_t highlightSize = 0;
  int32_t logoCounter = 0;
  int32_t burstCounter = 0;
  int32_t scrollOffset = 0;
  int32_t range0Level = 0;
  int32_t range1Level = 0;
};

// The fields separated by single spaces, then the title fields and the hash when given; no
// newline.
std::string FormatTraceLine(const TraceFields& fields, const std::optional<TitleFields>& title,
                            const std::optional<uint64_t>& hash);

// 64-bit FNV-1a.
uint64_t Fnv1a64(const uint8_t* bytes, size_t size);
// Sixteen lower-case hex digits.
std::string Hex64(uint64_t value);

}  // namespace tools::runner
