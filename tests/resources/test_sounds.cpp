// SPDX-License-Identifier: GPL-3.0-or-later
// The sound effects and the tune as the program embeds them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/LittleEndian.h"
#include "make_sounds/Effects.h"
#include "make_tune/Tune.h"
#include "platform/resources/resources.h"

namespace {

using platform::LPCSTR;
using platform::MAKEINTRESOURCEA;

// Checks the embedded effects and tune against fresh output from their generators, and then checks
// what the bytes contain. Resource copies an embedded resource into a vector and returns an empty
// one when the lookup fails, so a missing resource shows up as a failed size or content check in
// the caller. Effects are read as WAVE headers and samples, while the tune is decoded into
// tick-stamped events. The score parser is also given faulty scores and must name each mistake.
std::vector<uint8_t> Resource(LPCSTR name, LPCSTR type) {
  platform::HRSRC found = platform::FindResourceA(nullptr, name, type);
  if (found == nullptr)
    return {};
  const auto* bytes =
      static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(nullptr, found)));
  return {bytes, bytes + platform::SizeofResource(nullptr, found)};
}

TEST(SoundEffects, EachIsShortCleanEightBitMonoAndRegenerates) {
  for (const tools::EffectInfo& effect : tools::Effects()) {
    SCOPED_TRACE(effect.id);
    const std::vector<uint8_t> wave = Resource(MAKEINTRESOURCEA(effect.id), "WAVE");
    // The fixed offsets below reach up to byte 43, so a shorter or missing resource has to stop
    // the test here.
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(wave, tools::MakeEffect(effect.id));
    EXPECT_EQ(0, std::memcmp(wave.data(), "RIFF", 4));
    // A RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(pv::ReadLe32(&wave[4]), wave.size() - 8);
    EXPECT_EQ(0, std::memcmp(wave.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(pv::ReadLe16(&wave[20]), 1);  // PCM
    EXPECT_EQ(pv::ReadLe16(&wave[22]), 1);  // mono
    EXPECT_EQ(pv::ReadLe32(&wave[24]), 22050u);
    EXPECT_EQ(pv::ReadLe16(&wave[34]), 8);
    EXPECT_EQ(0, std::memcmp(wave.data() + 36, "data", 4));
    const uint32_t samples = pv::ReadLe32(&wave[40]);
    ASSERT_LE(44u + samples, wave.size());
    // At one byte per sample the limit is 33075 samples, or 1.5 seconds.
    EXPECT_LT(samples, 22050u * 3 / 2) << "an effect is short";
    // Starting and ending on the centre line keeps the effect free of clicks.
    EXPECT_EQ(wave[44], 128);
    EXPECT_EQ(wave[44 + samples - 1], 128);
    int loudest = 0;
    for (uint32_t i = 0; i < samples; ++i)
      loudest = std::max(loudest, std::abs(wave[44 + i] - 128));
    EXPECT_GT(loudest, 40) << "audible";
  }
}

TEST(Tune, ParsesExpandsWithinItsBuffersAndPlaysTempoFirst) {
  // The name is in lower case here and in capitals in the next test, so the lookup must find the
  // tune under both spellings.
  const std::vector<uint8_t> image = Resource("bgm", "MIDS");
  tools::DecodedTune tune;
  ASSERT_TRUE(tools::DecodeMids(image, &tune));
  EXPECT_EQ(tune.timeDivision, 48u);
  EXPECT_EQ(tune.maxBufferSize, 4096u);
  EXPECT_EQ(tune.flags & 1, 1u);
  EXPECT_LE(tune.largestExpandedBuffer, tune.maxBufferSize);
  ASSERT_FALSE(tune.events.empty());
  EXPECT_EQ(tune.events.front().tick, 0u);
  EXPECT_EQ(tune.events.front().word >> 24, 1u) << "tempo first";
  // The low 24 bits give microseconds per quarter note. With 500000 a quarter lasts 0.5 s, and at
  // 48 ticks per quarter a last tick of 5760 comes to 60 s. The first tempo is applied to the
  // whole tune.
  const double quarter = (tune.events.front().word & 0xFFFFFF) / 1e6;
  const double seconds = tune.events.back().tick * quarter / 48.0;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 90.0);

  // Every note ends before the loop point, so a repeat starts clean; drums play on channel 10.
  std::map<int, int> sounding;
  std::map<int, int> notesPerChannel;
  for (const tools::TuneEvent& e : tune.events) {
    if (e.word >> 24 != 0)
      continue;
    // Channel and note share one key, so equal notes on two channels are counted apart: channel
    // index 9 with note 36 gives 9 * 256 + 36 = 2340.
    const int status = e.word & 0xF0, key = ((e.word & 0x0F) << 8) | ((e.word >> 8) & 0x7F);
    const int velocity = (e.word >> 16) & 0x7F;
    if (status == 0x90 && velocity > 0) {
      ++sounding[key];
      ++notesPerChannel[e.word & 0x0F];
    } else if (status == 0x80 || status == 0x90) {
      // A note-on with velocity 0 also ends a note, as MIDI allows.
      --sounding[key];
    }
  }
  for (const auto& [key, count] : sounding)
    EXPECT_EQ(count, 0) << "note " << key;
  // The size is checked before the next line, because operator[] would add an entry for a silent
  // channel 9 and raise the count.
  EXPECT_GE(notesPerChannel.size(), 4u);
  EXPECT_GT(notesPerChannel[9], 0);
}

TEST(Tune, TheScoreRegeneratesTheCommittedTune) {
  std::ifstream in(PV_SOURCE_DIR "/tools/make_tune/bgm.score");
  std::stringstream score;
  score << in.rdbuf();
  std::vector<tools::TuneEvent> events;
  std::string error;
  ASSERT_TRUE(tools::ParseScore(score.str(), &events, &error)) << error;
  EXPECT_EQ(tools::EncodeMids(events), Resource("BGM", "MIDS"));
}

TEST(Tune, ScoreMistakesAreReportedWithTheirPlace) {
  const std::string parts =
      "part lead 1 114 100 64 40\npart chords 2 24 80 64 40\n"
      "part bass 3 33 100 64 10\npart drums 10 0 100 64 30\n";
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {"section A\nchords: F\nlead: c5/4\ndrums: groove\nplay A\n", "does not fill"},
      {"section A\nchords: H\nlead: c5/16\ndrums: groove\nplay A\n", "bad chords"},
      {"section A\nchords: F\nlead: c5/16\ndrums: samba\nplay A\n", "bad drum pattern"},
      {"section A\nchords: F | F\nlead: c5/16\ndrums: groove\nplay A\n", "differ in bars"},
      {"section A\nchords: F\nlead: c5/16\ndrums: groove\nplay B\n", "no section B"},
  };
  // Each body breaks one thing: the lead's length, a chord name, the drum pattern, the bar count,
  // or the section played.
  for (const Case& c : cases) {
    std::vector<tools::TuneEvent> events;
    std::string error;
    EXPECT_FALSE(tools::ParseScore(parts + c.body, &events, &error)) << c.body;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
