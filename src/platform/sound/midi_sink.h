#pragma once
// Where the sequencer's MIDI messages go: the FluidSynth synthesizer in the program, or the
// headless backend's recorder in tests and tools. Every call comes from whoever holds the MIDI
// output's lock, so a sink needs no lock of its own.
#include <cstdint>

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
  // Whether the output may render this sink ahead of the audio it mixes; a recorder keeps each
  // message on the frame of the period that asked for it.
  virtual bool MayRenderAhead() const { return true; }
  // Whether a note or its tail still sounds, so the output may not rest yet.
  virtual bool Sounding() const { return false; }
};

}  // namespace platform
