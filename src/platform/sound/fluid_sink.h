// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FluidSynth synthesizer as the MIDI output's sink, and the soundfont it plays.
#include <cstdint>
#include <memory>

#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sink.h"

namespace platform {

// The General MIDI "System On" message, addressed to every device.
bool IsGmSystemOn(const uint8_t* bytes, int32_t size);

// The game's own soundfont in the resource table, which both synthesizers play.
inline constexpr const char* kOwnSoundFontType = "SOUNDFONT";
inline constexpr const char* kOwnSoundFontName = "TUNE";

// The soundfont the tune plays with: the game's own, embedded (nullptr), unless the player
// named another file. Set before the first MIDI output opens.
void SetSoundFontFile(const char* path);
const char* SoundFontFile();
// Whether `path` names a soundfont the synthesizer can read (checked before the game starts).
bool IsSoundFontFile(const char* path);

// A FluidSynth synthesizer at `rate` with the soundfont of `soundFontPath` loaded, or the
// game's own for nullptr; nullptr when the soundfont cannot be loaded.
std::unique_ptr<MidiSink> CreateFluidSink(const char* soundFontPath, int32_t rate);

}  // namespace platform
