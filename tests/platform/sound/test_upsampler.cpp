// SPDX-License-Identifier: GPL-3.0-or-later
// Raising the synthesizer's rate to the output's: the tone comes out at its own pitch and
// phase, in whatever runs the output asks for, and the source is never asked for more or
// fewer frames than the output has used.
#include "platform/sound/upsampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A cosine at `hz`, different on each side so swapped sides show.
class Tone final : public platform::Upsampler::Source {
 public:
  Tone(double hz, int32_t rate) : step_(2.0 * M_PI * hz / rate) {}
  void Produce(float* left, float* right, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i, ++produced_) {
      left[i] = static_cast<float>(0.5 * std::cos(step_ * static_cast<double>(produced_)));
      right[i] = static_cast<float>(-0.25 * std::cos(step_ * static_cast<double>(produced_)));
    }
  }
  int64_t Produced() const { return produced_; }

 private:
  double step_;
  int64_t produced_ = 0;
};

TEST(Upsampler, ToneKeepsPitchPhaseAndLevelInAnyRuns) {
  struct Case {
    int32_t up, down, sourceRate;
    double hz;
  };
  const Case cases[] = {
      {3, 2, 32000, 0},     {3, 2, 32000, 440},  {3, 2, 32000, 5000},
      {3, 2, 32000, 12000}, {2, 1, 24000, 3000}, {3, 2, 29400, 9000},
  };
  const int32_t runs[] = {1, 7, 256, 1000, 3, 512, 129};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.up << "/" << c.down << " " << c.hz << " Hz");
    platform::Upsampler upsampler(c.up, c.down);
    Tone tone(c.hz, c.sourceRate);
    const int32_t outRate = c.sourceRate * c.up / c.down;
    std::vector<float> out;
    for (int pass = 0; pass < 6; ++pass) {
      for (int32_t run : runs) {
        std::vector<float> part(static_cast<size_t>(run) * 2, 0.0f);
        upsampler.Render(tone, part.data(), run, 2);
        out.insert(out.end(), part.begin(), part.end());
      }
    }
    // Past the filter's start, every frame is the tone at the output rate, one filter delay late.
    const double delay = upsampler.DelayFrames();
    const double step = 2.0 * M_PI * c.hz / outRate;
    double worst = 0;
    for (size_t frame = 200; frame < out.size() / 2; ++frame) {
      const double want = std::cos(step * (static_cast<double>(frame) - delay));
      worst = std::max(worst, std::fabs(out[frame * 2] - 0.5 * want));
      worst = std::max(worst, std::fabs(out[frame * 2 + 1] + 0.25 * want));
    }
    EXPECT_LT(worst, 0.5 * 0.002);  // 54 dB under the tone
  }
}

TEST(Upsampler, TakesExactlyTheSourceFramesTheOutputUses) {
  // An output frame n reads source frame n * down / up: no more is made ahead, none is lost,
  // so the synthesizer never drifts from the sequencer's clock.
  platform::Upsampler upsampler(3, 2);
  Tone tone(1000, 32000);
  std::vector<float> out(2 * 4096);
  int64_t outputFrames = 0;
  for (int32_t run : {1, 1, 2, 255, 256, 4000, 17, 3}) {
    upsampler.Render(tone, out.data(), run, 2);
    outputFrames += run;
    EXPECT_EQ(tone.Produced(), (outputFrames - 1) * 2 / 3 + 1) << "after " << outputFrames;
    EXPECT_EQ(upsampler.SourceFramesFor(1), (outputFrames * 2 / 3 + 1) - tone.Produced());
  }
}

TEST(Upsampler, MonoOutputGetsBothSidesAndAddsToWhatIsThere) {
  platform::Upsampler upsampler(2, 1);
  Tone tone(0, 24000);  // a held level: 0.5 left, -0.25 right
  std::vector<float> out(600, 0.125f);
  upsampler.Render(tone, out.data(), 600, 1);
  EXPECT_NEAR(out[599], 0.125f + 0.5f * (0.5f - 0.25f), 1e-5);
}

}  // namespace
