// SPDX-License-Identifier: GPL-3.0-or-later
// The real synthesizer behind the MIDI output: what its messages do to the sound.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/sound/fluid_sink.h"

// Asking the synthesizer whether a damaged file is a soundfont leaves one small allocation of its
// instrument-file library inside GLib, which is not ours to free; LeakSanitizer checks the rest.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks for.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n";
}

namespace {

constexpr int32_t kRate = 48000;

// A whole General MIDI soundfont, for the instruments our own leaves out (the organ, the flute).
const char* SystemFont() {
  for (const char* path :
       {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    struct stat st;
    if (stat(path, &st) == 0) {
      return path;
    }
  }
  return nullptr;
}

double Level(platform::MidiSink& sink, int32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  sink.Render(out.data(), frames, 2);
  double sum = 0;
  for (float s : out) {
    sum += static_cast<double>(s) * s;
  }
  return std::sqrt(sum / static_cast<double>(out.size()));
}

// An organ note holds its level until it is released.
std::unique_ptr<platform::MidiSink> HoldingANote() {
  std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(SystemFont(), kRate);
  if (sink) {
    const uint8_t organ[2] = {0xC0, 19};
    const uint8_t on[3] = {0x90, 60, 127};
    sink->ShortMessage(organ, 2);
    sink->ShortMessage(on, 3);
    Level(*sink, kRate / 5);
  }
  return sink;
}

TEST(FluidSink, GmSystemOnSilencesWhatPlaysAndNoteOffReleases) {
  if (SystemFont() == nullptr) {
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
    if (c.message.size() == 6) {
      sink->SystemExclusive(c.message.data(), 6);
    } else if (!c.message.empty()) {
      sink->ShortMessage(c.message.data(), static_cast<int32_t>(c.message.size()));
    }
    Level(*sink, 3 * kRate);  // the release and the reverb die away
    const double after = Level(*sink, kRate / 10);
    if (c.silenced) {
      EXPECT_LT(after, before / 100);
    } else {
      EXPECT_GT(after, before / 10);
    }
  }
}

// The strongest period of the left side between a quarter and twice `hz`'s, as a frequency.
double Pitch(const std::vector<float>& stereo, int32_t rate, double hz) {
  const size_t frames = stereo.size() / 2;
  const int32_t shortest = static_cast<int32_t>(rate / (2 * hz));
  const int32_t longest = static_cast<int32_t>(rate / (hz / 2));
  int32_t best = shortest;
  double bestScore = -1;
  for (int32_t lag = shortest; lag <= longest; ++lag) {
    double score = 0;
    for (size_t i = 0; i + lag < frames; ++i) {
      score += static_cast<double>(stereo[2 * i]) * stereo[2 * (i + lag)];
    }
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return static_cast<double>(rate) / best;
}

TEST(FluidSink, NoteSoundsAtItsPitchWhateverTheOutputRate) {
  // The synthesizer may run below the output's rate; a note must not come out shifted.
  if (SystemFont() == nullptr) {
    GTEST_SKIP() << "no General MIDI soundfont installed";
  }
  struct Case {
    int32_t madeAt, playedAt;
  };
  const Case cases[] = {{48000, 48000}, {44100, 44100}, {22050, 22050},
                        {48000, 44100}, {44100, 48000}, {48000, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "made at " << c.madeAt << ", played at " << c.playedAt);
    std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(SystemFont(), c.madeAt);
    ASSERT_NE(sink, nullptr);
    sink->SetRate(c.playedAt);
    const uint8_t flute[2] = {0xC0, 73};
    const uint8_t a4[3] = {0x90, 69, 100};  // 440 Hz
    sink->ShortMessage(flute, 2);
    sink->ShortMessage(a4, 3);
    Level(*sink, c.playedAt / 5);
    std::vector<float> out(static_cast<size_t>(c.playedAt / 10) * 2, 0.0f);
    sink->Render(out.data(), c.playedAt / 10, 2);
    EXPECT_NEAR(Pitch(out, c.playedAt, 440), 440, 440 * 0.02);
  }
}

// Our own soundfont comes from the resource table, with no file on disk: its bass plays a note
// of the tune at its pitch.
TEST(FluidSink, OurOwnSoundFontLoadsFromTheProgramItself) {
  std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(nullptr, kRate);
  ASSERT_NE(sink, nullptr);
  const uint8_t bass[2] = {0xC0, 33};
  const uint8_t a2[3] = {0x90, 45, 100};  // 110 Hz, a note the tune's bass plays
  sink->ShortMessage(bass, 2);
  sink->ShortMessage(a2, 3);
  Level(*sink, kRate / 10);
  std::vector<float> out(static_cast<size_t>(kRate / 5) * 2, 0.0f);
  sink->Render(out.data(), kRate / 5, 2);
  EXPECT_NEAR(Pitch(out, kRate, 110), 110, 110 * 0.03);
}

// Our own soundfont's bytes, from the resource table.
std::string OwnFontBytes() {
  const platform::HRSRC found =
      platform::FindResourceA(nullptr, platform::kOwnSoundFontName, platform::kOwnSoundFontType);
  const void* bytes =
      found != nullptr ? platform::LockResource(platform::LoadResource(nullptr, found)) : nullptr;
  return bytes != nullptr ? std::string(static_cast<const char*>(bytes),
                                        platform::SizeofResource(nullptr, found))
                          : std::string();
}

TEST(FluidSink, OnlyASoundFontTheSynthesizerReadsIsAccepted) {
  const std::string own = OwnFontBytes();
  ASSERT_GT(own.size(), 1000u);
  // Past a whole soundfont's header, bytes that are none of its chunks.
  std::string noise = own.substr(0, 12);
  uint32_t seed = 1;
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>(seed >> 24);
  }
  const std::string dir = testing::TempDir();
  const std::string tag = std::to_string(getpid());
  struct Case {
    const char* what;
    std::string bytes;  // written to a file of its own; empty for no file
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {"our own soundfont, whole", own, dir + "own-" + tag + ".sf3", true},
      {"our own soundfont, cut in half", own.substr(0, own.size() / 2),
       dir + "half-" + tag + ".sf3", false},
      {"random bytes after a soundfont's header", noise, dir + "noise-" + tag + ".sf2", false},
      {"the header of one and nothing else", std::string("RIFF\x10\x00\x00\x00sfbk", 12),
       dir + "cut-" + tag + ".sf2", false},
      {"a text file", "RIFF, but not really\n", dir + "text-" + tag + ".sf2", false},
      {"a file that does not exist", "", dir + "nothing-here.sf2", false},
      {"a folder", "", dir, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.bytes.empty()) {
      std::ofstream(c.path, std::ios::binary) << c.bytes;
    }
    EXPECT_EQ(platform::IsSoundFontFile(c.path.c_str()), c.accepted);
    // What is accepted is what loads.
    EXPECT_EQ(platform::CreateFluidSink(c.path.c_str(), kRate) != nullptr, c.accepted);
    if (!c.bytes.empty()) {
      std::remove(c.path.c_str());
    }
  }
  if (SystemFont() != nullptr) {
    EXPECT_TRUE(platform::IsSoundFontFile(SystemFont()));
  }
  EXPECT_FALSE(platform::IsSoundFontFile(nullptr));
}

}  // namespace
