// The real synthesizer behind the MIDI output: what its messages do to the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/midi_sink.h"

namespace {

// Plays one held organ note on the real synthesizer, sends it a message, and compares loudness
// before and after to tell whether the note was silenced. Time passes only by rendering, so every
// level measured also moves the sound on.
constexpr int32_t kRate = 48000;

double Level(platform::MidiSink& sink, int32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  sink.Render(out.data(), frames, 2);
  double sum = 0;
  for (float s : out) {
    sum += static_cast<double>(s) * s;
  }
  // Root mean square over both channels together, so a steady note gives about the same figure
  // whatever the number of frames.
  return std::sqrt(sum / static_cast<double>(out.size()));
}

// An organ note holds its level until it is released.
std::unique_ptr<platform::MidiSink> HoldingANote() {
  std::unique_ptr<platform::MidiSink> sink =
      platform::CreateFluidSink(platform::FindSoundFont(), kRate);
  if (sink) {
    const uint8_t organ[2] = {0xC0, 19};
    const uint8_t on[3] = {0x90, 60, 127};
    sink->ShortMessage(organ, 2);
    sink->ShortMessage(on, 3);
    // The result is dropped: rendering 0.2 s takes the note past its attack, so callers measure
    // the held level.
    Level(*sink, kRate / 5);
  }
  return sink;
}

TEST(FluidSink, GmSystemOnSilencesWhatPlaysAndNoteOffReleases) {
  if (platform::FindSoundFont() == nullptr) {
    GTEST_SKIP() << "no General MIDI soundfont installed";
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> message;  // empty: nothing is sent
    bool silenced;
  };
  const Case cases[] = {
      {"nothing sent: the note holds", {}, false},
      {"GM System On", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, true},
      {"note off", {0x80, 60, 0}, true},
      {"note on at velocity 0", {0x90, 60, 0}, true},
      {"another note's off", {0x80, 61, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<platform::MidiSink> sink = HoldingANote();
    ASSERT_NE(sink, nullptr);
    const double before = Level(*sink, kRate / 10);
    ASSERT_GT(before, 0.001);
    // The one six-byte message is the System On; the others are channel messages of three bytes.
    if (c.message.size() == 6) {
      sink->SystemExclusive(c.message.data(), 6);
    } else if (!c.message.empty()) {
      sink->ShortMessage(c.message.data(), static_cast<int32_t>(c.message.size()));
    }
    Level(*sink, 3 * kRate);  // the release and the reverb die away
    const double after = Level(*sink, kRate / 10);
    if (c.silenced) {
      // Silenced means at least 40 dB down, held means less than 20 dB down.
      EXPECT_LT(after, before / 100);
    } else {
      EXPECT_GT(after, before / 10);
    }
  }
}

}  // namespace
