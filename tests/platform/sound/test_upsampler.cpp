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

// One sample of 1 on the left and -0.5 on the right at source frame `at`, silence elsewhere.
class Click final : public platform::Upsampler::Source {
 public:
  explicit Click(int64_t at) : at_(at) {}
  void Produce(float* left, float* right, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i, ++produced_) {
      left[i] = produced_ == at_ ? 1.0f : 0.0f;
      right[i] = produced_ == at_ ? -0.5f : 0.0f;
    }
  }

 private:
  int64_t at_;
  int64_t produced_ = 0;
};

TEST(Upsampler, AClickComesOutAsTheFilterItselfCentredOnItsDelay) {
  // With a whole ratio every output frame falls on the filter's own taps, so the response is the
  // linear-phase filter, mirror-symmetric about the click's time plus the filter's delay: a tap
  // read in the wrong order, or a phase taken for its neighbour, moves the centre or breaks it.
  for (const int32_t up : {2, 3}) {
    SCOPED_TRACE(testing::Message() << up << "/1");
    platform::Upsampler upsampler(up, 1);
    const int64_t at = 100;
    Click click(at);
    const int32_t frames = 4096;
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    for (int32_t done = 0; done < frames; done += 100) {
      upsampler.Render(click, out.data() + done * 2, std::min(100, frames - done), 2);
    }
    const double centre = static_cast<double>(at * up) + upsampler.DelayFrames();
    const int64_t half = up * platform::Upsampler::kTaps / 2;
    double sum = 0;
    for (int64_t n = 0; n < frames; ++n) {
      const float left = out[static_cast<size_t>(n) * 2];
      EXPECT_EQ(out[static_cast<size_t>(n) * 2 + 1], -0.5f * left) << "frame " << n;
      if (std::fabs(static_cast<double>(n) - centre) > static_cast<double>(half)) {
        ASSERT_EQ(left, 0.0f) << "frame " << n << " lies outside the filter";
      }
      sum += left;
      const int64_t mirror = static_cast<int64_t>(2 * centre) - n;
      if (mirror >= 0 && mirror < frames) {
        ASSERT_NEAR(left, out[static_cast<size_t>(mirror) * 2], 1e-6) << "frame " << n;
      }
    }
    EXPECT_GT(out[static_cast<size_t>(std::lround(centre)) * 2], 0.3f)
        << "the peak is at the centre";
    EXPECT_NEAR(sum, up, 1e-4) << "each phase passes a held level unchanged";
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
