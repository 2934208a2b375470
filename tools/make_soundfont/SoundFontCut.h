#pragma once
// Cuts a General MIDI soundfont (SF2) down to what one tune plays: the presets it selects, and
// of those only the zones its notes reach, with their instruments and samples. Every note of
// the tune then finds exactly the zones it found in the whole font, so the cut sounds the same.
#include <cstdint>
#include <string>
#include <vector>

#include "make_tune/Tune.h"

namespace tools {

// One note a preset must still play: the key and the velocity of a note-on.
struct PresetNote {
  uint8_t key = 0;
  uint8_t velocity = 0;
};

// A preset the tune selects (bank 128 is the percussion of channel 10) and the notes it plays.
struct PresetUse {
  uint16_t bank = 0;
  uint16_t program = 0;
  std::vector<PresetNote> notes;
};

// The presets and notes of a decoded tune, ordered by bank and program; each channel starts on
// program 0, channel 10 (index 9) plays bank 128.
std::vector<PresetUse> PresetsOfTune(const DecodedTune& tune);

struct CutReport {
  int32_t presets = 0;
  int32_t instruments = 0;
  int32_t samples = 0;
  uint64_t sampleBytes = 0;
};

// The cut font; false with a reason in `error` when `font` is no SF2 this reader understands
// or lacks a preset of `uses`.
bool CutSoundFont(const std::vector<uint8_t>& font, const std::vector<PresetUse>& uses,
                  const std::string& name, std::vector<uint8_t>* cut, CutReport* report,
                  std::string* error);

}  // namespace tools
