// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The match tune: a readable score turned into timed MIDI stream events, and those events
// stored in the RIFF "MIDS" form the game's music player loads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr uint32_t kTicksPerQuarter = 48;
inline constexpr uint32_t kMaxBufferSize = 4096;

// Stream event words: the top byte is the type.
inline constexpr uint32_t kEventShort = 0x00u << 24;
inline constexpr uint32_t kEventTempo = 0x01u << 24;
inline constexpr uint32_t kEventNop = 0x02u << 24;

struct TuneEvent {
  uint32_t tick = 0;  // from the start of the tune
  uint32_t word = 0;  // the stream event word
};

// Parses a score; on failure returns false and says why (with the line number) in `error`.
// The events come sorted by time, the tempo first; the last one is a no-op at the loop point,
// so the tune lasts exactly its bars and repeats without a seam.
bool ParseScore(std::string_view text, std::vector<TuneEvent>* events, std::string* error);

// The RIFF "MIDS" image: time division 48, maximum buffer size 4096, flag bit 0 (events
// stored without stream ids), buffers cut so that each fits 4096 bytes once expanded.
std::vector<uint8_t> EncodeMids(const std::vector<TuneEvent>& events);

// Reads back an image written by EncodeMids (or any flag-bit-0 MIDS image): the events with
// their absolute ticks, the time division and the number of buffers. False when damaged.
struct DecodedTune {
  uint32_t timeDivision = 0;
  uint32_t maxBufferSize = 0;
  uint32_t flags = 0;
  uint32_t bufferCount = 0;
  uint32_t largestExpandedBuffer = 0;  // bytes, stream ids included
  std::vector<TuneEvent> events;
};
bool DecodeMids(const std::vector<uint8_t>& image, DecodedTune* tune);

}  // namespace tools
