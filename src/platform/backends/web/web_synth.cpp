// The page's synthesizer as the MIDI output's sink: the browser build has no FluidSynth of its
// own, so each message the sequencer plays goes to the page, whose SoundFont synthesizer sounds
// it at once. The sequencer keeps the tune's timing exactly as on the desktop; only the sound
// is made elsewhere, so Render adds nothing to the effects' stream.
#include <emscripten/threading.h>

#include <cstdint>
#include <memory>

#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sink.h"

namespace platform {
namespace {

// The page's soundfont: it is fetched with the page, and the path only tells the sink that one
// exists.
constexpr const char* kPageSoundFont = "tune.sf2";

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

bool IsGmSystemOn(const uint8_t* bytes, int32_t size) {
  // The second byte may address one device; 7F is all of them.
  return size == 6 && bytes[0] == 0xF0 && bytes[1] == 0x7E && bytes[3] == 0x09 &&
         bytes[4] == 0x01 && bytes[5] == 0xF7;
}

const char* FindSoundFont() {
  return kPageSoundFont;
}

std::unique_ptr<MidiSink> CreateFluidSink(const char* soundFontPath, int32_t) {
  if (soundFontPath == nullptr) {
    return nullptr;
  }
  return std::make_unique<PageSink>();
}

}  // namespace platform
