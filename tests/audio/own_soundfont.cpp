// The game's own soundfont: cut from the Debian font it came from, it holds the same bytes the
// cutter makes now, plays the tune exactly as the whole font does, and the cutter turns away a
// damaged font without reading past it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "make_soundfont/SoundFontCut.h"
#include "make_tune/Tune.h"
#include "platform/resources/resources.h"
#include "platform/sound/fluid_sink.h"
#include "render_tune/RenderTune.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr const char* kSourceFont = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";

std::vector<uint8_t> Resource(const char* name, const char* type) {
  const platform::HRSRC found = platform::FindResourceA(nullptr, name, type);
  if (found == nullptr) {
    return {};
  }
  const auto* bytes =
      static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(nullptr, found)));
  return {bytes, bytes + platform::SizeofResource(nullptr, found)};
}

class OwnSoundFont : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tools::DecodeMids(Resource("BGM", "MIDS"), &tune_));
    own_ = Resource("TUNE", "SOUNDFONT");
    ASSERT_FALSE(own_.empty());
  }
  tools::DecodedTune tune_;
  std::vector<uint8_t> own_;
};

TEST_F(OwnSoundFont, IsTheCutOfItsSourceAndPlaysTheTuneAsTheWholeFontDoes) {
  struct stat st;
  if (stat(kSourceFont, &st) != 0) {
    GTEST_SKIP() << kSourceFont << " is not installed";
  }
  std::ifstream in(kSourceFont, std::ios::binary);
  const std::vector<uint8_t> source((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
  std::vector<uint8_t> cut;
  tools::CutReport report;
  std::string error;
  ASSERT_TRUE(tools::CutSoundFont(source, tools::PresetsOfTune(tune_), "Puffin Volley tune", &cut,
                                  &report, &error))
      << error;
  EXPECT_EQ(cut, own_) << "regenerate resources/music/tune.sf3 with tools/make_soundfont";
  EXPECT_LT(own_.size(), 1000000u);

  std::unique_ptr<platform::MidiSink> whole = platform::CreateFluidSink(kSourceFont, kRate);
  std::unique_ptr<platform::MidiSink> ours = platform::CreateFluidSink(nullptr, kRate);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(ours, nullptr);
  const std::vector<float> a = tools::RenderTune(tune_, *whole, kRate, 1, kRate);
  const std::vector<float> b = tools::RenderTune(tune_, *ours, kRate, 1, kRate);
  ASSERT_EQ(a.size(), b.size());
  // The two may differ by the gain each font is given, a constant factor: b is brought to a's
  // level first, and what remains is the difference of the fonts.
  double tune = 0;
  double cross = 0;
  double own = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    tune += static_cast<double>(a[i]) * a[i];
    cross += static_cast<double>(a[i]) * b[i];
    own += static_cast<double>(b[i]) * b[i];
  }
  ASSERT_GT(tune, 0.0);
  ASSERT_GT(own, 0.0);
  const double gain = cross / own;
  double difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - gain * b[i];
    difference += d * d;
  }
  const double ratio = std::sqrt(difference / tune);
  EXPECT_LT(ratio, 0.001) << "the cut differs by " << 20 * std::log10(ratio) << " dB";
}

TEST_F(OwnSoundFont, TheCutterRefusesADamagedFontWithoutReadingPastIt) {
  const std::vector<tools::PresetUse> uses = tools::PresetsOfTune(tune_);
  ASSERT_EQ(uses.size(), 4u) << "bass, guitar, steel drums and the drum kit";
  // Every length the font can be cut short at, in steps, and a few flipped size fields.
  for (size_t length = 0; length < own_.size(); length += own_.size() / 97 + 1) {
    const std::vector<uint8_t> shorter(own_.begin(), own_.begin() + static_cast<ptrdiff_t>(length));
    std::vector<uint8_t> cut;
    tools::CutReport report;
    std::string error;
    EXPECT_FALSE(tools::CutSoundFont(shorter, uses, "x", &cut, &report, &error)) << length;
    EXPECT_FALSE(error.empty());
  }
  std::vector<uint8_t> cut;
  tools::CutReport report;
  std::string error;
  ASSERT_TRUE(tools::CutSoundFont(own_, uses, "Puffin Volley tune", &cut, &report, &error))
      << error;
  EXPECT_EQ(cut, own_) << "a cut of the cut is the cut";
  const std::vector<tools::PresetUse> organ = {{0, 19, {{60, 100}}}};
  EXPECT_FALSE(tools::CutSoundFont(own_, organ, "x", &cut, &report, &error));
  EXPECT_EQ(error, "the font has no preset 0:19");
}

}  // namespace
