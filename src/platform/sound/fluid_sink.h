#pragma once
// The FluidSynth synthesizer as the MIDI output's sink, and the soundfont it plays.
#include <cstdint>
#include <memory>

#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sink.h"

namespace platform {

// The General MIDI "System On" message, addressed to every device.
bool IsGmSystemOn(const uint8_t* bytes, int32_t size);

// The soundfont the synthesizer loads: the first that exists of the usual General MIDI ones,
// or nullptr when there is none.
const char* FindSoundFont();

// A FluidSynth synthesizer at `rate` with the soundfont loaded (samples loaded on demand);
// nullptr when the soundfont cannot be loaded.
std::unique_ptr<MidiSink> CreateFluidSink(const char* soundFontPath, int32_t rate);

}  // namespace platform
