// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The synthesizer as a module the game loads once its first picture is up: FluidSynth and the
// libraries it brings (a dozen of them) then load off the path to that picture. The module
// holds fluid_sink.cpp and answers through these entry points; it reads the game's own
// soundfont through the program's resource functions, which the program exports for it.
#include <cstdint>

#include "platform/sound/midi_sink.h"

namespace platform {

// The module's file name, next to the program in a build folder and in kSynthModuleFolder
// (from the program's folder) once installed; the Debian package keeps it with its game, in
// kSynthModuleGamesFolder, a folder the library loader's cache has no business with.
inline constexpr const char* kSynthModuleFile = "synth.so";
inline constexpr const char* kSynthModuleFolder = "../lib/puffin-volley";
inline constexpr const char* kSynthModuleGamesFolder = "../lib/games/puffin-volley";

// Raised whenever an entry point or MidiSink changes, so a stale module is refused.
inline constexpr int32_t kSynthModuleVersion = 1;

extern "C" {
using SynthModuleVersionFn = int32_t();
// CreateFluidSink: the caller owns the sink (nullptr when the soundfont cannot be loaded).
using SynthModuleCreateFn = MidiSink*(const char* soundFontPath, int32_t rate);
// IsSoundFontFile: 1 or 0.
using SynthModuleIsSoundFontFn = int32_t(const char* path);
}

inline constexpr const char* kSynthModuleVersionEntry = "pv_synth_version";
inline constexpr const char* kSynthModuleCreateEntry = "pv_synth_create";
inline constexpr const char* kSynthModuleIsSoundFontEntry = "pv_synth_is_sound_font";

}  // namespace platform
