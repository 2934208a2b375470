#pragma once
// Where the sequencer's MIDI messages go: the FluidSynth synthesizer in the program, or a
// recorder in tests and tools. Every call comes from whoever holds the MIDI output's lock, so a
// sink needs no lock of its own.
#include <cstdint>
#include <memory>

namespace platform {

class MidiSink {
 public:
  virtual ~MidiSink() = default;

  // One channel or system message: `size` (1 to 3) bytes, status first.
  virtual void ShortMessage(const uint8_t* bytes, int32_t size) = 0;
  // A whole system-exclusive message, F0 to F7 inclusive.
  virtual void SystemExclusive(const uint8_t* bytes, int32_t size) = 0;
  // Adds `frames` interleaved frames of `channels` channels into `out`; never allocates.
  virtual void Render(float* out, int32_t frames, int32_t channels) = 0;
  // The synthesizer follows the output's rate.
  virtual void SetRate(int32_t rate) = 0;
};

// The General MIDI "System On" message, addressed to every device.
bool IsGmSystemOn(const uint8_t* bytes, int32_t size);

// The soundfont the synthesizer loads: the first that exists of the usual General MIDI ones,
// or nullptr when there is none.
const char* FindSoundFont();

// A FluidSynth synthesizer at `rate` with the soundfont loaded (samples loaded on demand);
// nullptr when the soundfont cannot be loaded.
std::unique_ptr<MidiSink> CreateFluidSink(const char* soundFontPath, int32_t rate);

}  // namespace platform
