// The tune's level through the real synthesizer, with the soundfonts a player may have.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "make_tune/Tune.h"
#include "platform/resources/resources.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sink.h"
#include "render_tune/RenderTune.h"

namespace {

constexpr int32_t kRate = 48000;

// The tune's place in the mix: the effects play at about -14 dBFS, and the tune sits 8 to 10 dB
// under them, loud enough to be heard under play, with its peaks 3 dB or more under full scale,
// with either soundfont, however differently loud their instruments are. (The output lowers the
// whole mix alike, so these are the levels before it.) A link to either (default-GM.sf2 is one)
// plays as the file does.
TEST(TuneLevel, SitsUnderTheEffectsWithEitherSoundFont) {
  const platform::HRSRC found = platform::FindResourceA(nullptr, "BGM", "MIDS");
  ASSERT_NE(found, nullptr);
  const auto* bytes =
      static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(nullptr, found)));
  tools::DecodedTune tune;
  ASSERT_TRUE(tools::DecodeMids({bytes, bytes + platform::SizeofResource(nullptr, found)}, &tune));

  // Our own, the one every player hears unless they pick another.
  {
    SCOPED_TRACE("our own soundfont");
    std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(nullptr, kRate);
    ASSERT_NE(sink, nullptr);
    const tools::TuneLevels levels =
        tools::MeasureLevels(tools::RenderTune(tune, *sink, kRate, 1, kRate));
    EXPECT_GE(levels.loudness, -24.0);
    EXPECT_LE(levels.loudness, -22.0);
    EXPECT_LT(levels.peak, -3.0);
  }

  // Two a player may pick: a small one and the larger one many systems have.
  const char* const fonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                               "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  int heard = 0;
  for (const char* font : fonts) {
    struct stat st;
    if (stat(font, &st) != 0) {
      continue;
    }
    SCOPED_TRACE(font);
    const std::string link = testing::TempDir() + "default-GM-" + std::to_string(getpid()) + ".sf2";
    std::remove(link.c_str());
    ASSERT_EQ(symlink(font, link.c_str()), 0);
    double loudness[2] = {};
    for (int i = 0; i < 2; ++i) {
      std::unique_ptr<platform::MidiSink> sink =
          platform::CreateFluidSink(i == 0 ? font : link.c_str(), kRate);
      ASSERT_NE(sink, nullptr);
      const tools::TuneLevels levels =
          tools::MeasureLevels(tools::RenderTune(tune, *sink, kRate, 1, kRate));
      EXPECT_GE(levels.loudness, -24.0);
      EXPECT_LE(levels.loudness, -22.0);
      EXPECT_LT(levels.peak, -3.0);
      loudness[i] = levels.loudness;
    }
    EXPECT_NEAR(loudness[1], loudness[0], 0.1) << "through the link";
    std::remove(link.c_str());
    ++heard;
  }
  if (heard == 0) {
    GTEST_SKIP() << "no other General MIDI soundfont installed";
  }
}

}  // namespace
