// SPDX-License-Identifier: GPL-3.0-or-later
// The page's synthesizer as the MIDI output's sink: the browser build has no FluidSynth of its
// own, so each message the sequencer plays goes to the page, whose SoundFont synthesizer sounds
// it at once. The sequencer keeps the tune's timing exactly as on the desktop; only the sound
// is made elsewhere, so Render adds nothing to the effects' stream.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>
#include <memory>

#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sink.h"

namespace platform {
namespace {

void SendShort(int32_t packed) {
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        if (Module.pvMidi) {
          Module.pvMidi.shortMessage($0 & 0xFF, ($0 >> 8) & 0xFF, ($0 >> 16) & 0xFF);
        }
      },
      packed);
}

void SendReset() {
  MAIN_THREAD_ASYNC_EM_ASM({
    if (Module.pvMidi) {
      Module.pvMidi.reset();
    }
  });
}

class PageSink : public MidiSink {
 public:
  void ShortMessage(const uint8_t* bytes, int32_t size) override {
    if (size < 1 || size > 3) {
      return;
    }
    int32_t packed = 0;
    for (int32_t i = 0; i < size; ++i) {
      packed |= int32_t{bytes[i]} << (8 * i);
    }
    SendShort(packed);
  }
  void SystemExclusive(const uint8_t* bytes, int32_t size) override {
    // The tune sends only the General MIDI reset; the page's synthesizer needs nothing else.
    if (IsGmSystemOn(bytes, size)) {
      SendReset();
    }
  }
  void Render(float*, int32_t, int32_t) override {}
  void SetRate(int32_t) override {}
  // Each message goes out in the period it falls in, so the page hears it on time; rendering
  // ahead would send a whole block's notes at once.
  bool MayRenderAhead() const override { return false; }
};

}  // namespace

// The page plays the game's own soundfont; no other can be chosen there.
bool IsSoundFontFile(const char*) {
  return false;
}

std::unique_ptr<MidiSink> CreateFluidSink(const char*, int32_t) {
  return std::make_unique<PageSink>();
}

}  // namespace platform
