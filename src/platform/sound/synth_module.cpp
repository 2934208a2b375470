// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer module's entry points (see synth_module.h).
#include "platform/sound/synth_module.h"

#include <memory>
#include <type_traits>

#include "platform/sound/fluid_sink.h"

// Exports C entry points under unmangled names, which the loader finds with dlsym, and answers
// them from the platform code.
#define PV_SYNTH_ENTRY extern "C" __attribute__((visibility("default")))

PV_SYNTH_ENTRY int32_t pv_synth_version() {
  return platform::kSynthModuleVersion;
}

// release() gives up ownership here; the loader wraps the raw pointer in a unique_ptr again.
PV_SYNTH_ENTRY platform::MidiSink* pv_synth_create(const char* soundFontPath, int32_t rate) {
  return platform::CreateFluidSink(soundFontPath, rate).release();
}

PV_SYNTH_ENTRY int32_t pv_synth_is_sound_font(const char* path) {
  return platform::IsSoundFontFile(path) ? 1 : 0;
}

// The loader casts dlsym results unchecked, so a changed signature has to fail here.
static_assert(std::is_same_v<decltype(pv_synth_version), platform::SynthModuleVersionFn>);
static_assert(std::is_same_v<decltype(pv_synth_create), platform::SynthModuleCreateFn>);
static_assert(std::is_same_v<decltype(pv_synth_is_sound_font), platform::SynthModuleIsSoundFontFn>);
