// Every effect of the game, started anywhere over the tune, stays under full scale: the mix
// leaves the loudest effect room above the tune's loudest moments, and the clamp is never heard.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "make_tune/Tune.h"
#include "platform/backends/headless/headless.h"
#include "platform/resources/resources.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sink.h"
#include "render_tune/RenderTune.h"

namespace {

constexpr int32_t kStepFrames = 480;  // effects start every 10 ms at 48 kHz

platform::HWND AnyWindow() {
  return reinterpret_cast<platform::HWND>(uintptr_t{1});
}

// The rendered tune as one more source of the mixer, played from `at`.
struct TuneSource {
  const std::vector<float>* samples = nullptr;
  size_t at = 0;  // in frames
  static bool Render(void* user, float* out, int32_t frames) {
    auto* self = static_cast<TuneSource*>(user);
    const size_t end = std::min(self->samples->size() / 2, self->at + static_cast<size_t>(frames));
    for (size_t f = self->at; f < end; ++f) {
      out[2 * (f - self->at)] += (*self->samples)[2 * f];
      out[2 * (f - self->at) + 1] += (*self->samples)[2 * f + 1];
    }
    self->at += static_cast<size_t>(frames);
    return self->at < self->samples->size() / 2;
  }
};

double Decibels(double level) {
  return 20 * std::log10(std::max(level, 1e-9));
}

// One channel of interleaved stereo, and its largest magnitude in each step.
struct Channel {
  std::vector<float> samples;
  std::vector<float> stepPeaks;
};
Channel Split(const std::vector<float>& stereo, int channel) {
  Channel c;
  c.samples.resize(stereo.size() / 2);
  for (size_t f = 0; f < c.samples.size(); ++f) {
    c.samples[f] = stereo[2 * f + static_cast<size_t>(channel)];
  }
  c.stepPeaks.assign((c.samples.size() + kStepFrames - 1) / kStepFrames, 0.0f);
  for (size_t f = 0; f < c.samples.size(); ++f) {
    float& peak = c.stepPeaks[f / kStepFrames];
    peak = std::max(peak, std::fabs(c.samples[f]));
  }
  return c;
}

double Peak(const Channel& c) {
  return *std::max_element(c.stepPeaks.begin(), c.stepPeaks.end());
}

struct Loudest {
  double peak = 0;
  size_t start = 0;  // in steps
};

// The loudest sample of the tune plus the effect over every start in [0, starts): the mix is a
// plain sum until the clamp. Steps whose two peaks cannot beat the loudest so far are skipped,
// so only the few loud overlaps are added sample by sample.
Loudest LoudestStart(const Channel& tune, const Channel& effect, size_t starts) {
  Loudest loudest;
  for (size_t start = 0; start < starts; ++start) {
    for (size_t step = 0; step < effect.stepPeaks.size(); ++step) {
      const size_t tuneStep = start + step;
      if (tuneStep >= tune.stepPeaks.size() ||
          tune.stepPeaks[tuneStep] + effect.stepPeaks[step] <= loudest.peak) {
        continue;
      }
      const size_t first = step * kStepFrames;
      const size_t last = std::min(effect.samples.size(), first + kStepFrames);
      for (size_t f = first; f < last; ++f) {
        const double sum = static_cast<double>(tune.samples[start * kStepFrames + f]) +
                           static_cast<double>(effect.samples[f]);
        if (std::fabs(sum) > loudest.peak) {
          loudest = {std::fabs(sum), start};
        }
      }
    }
  }
  return loudest;
}

std::vector<float> PullUntilQuiet(platform::headless::HeadlessBackend& backend,
                                  pv::WaveSound& effect) {
  std::vector<float> out;
  while (effect.IsPlaying()) {
    const std::vector<float> more = backend.PullAudio(kStepFrames);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

TEST(EffectsOverTheTune, NoEffectAnywhereOverTheTuneReachesFullScale) {
  const char* const fonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                               "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  std::vector<const char*> installed = {nullptr};  // our own first
  for (const char* font : fonts) {
    struct stat st;
    if (stat(font, &st) == 0) {
      installed.push_back(font);
    }
  }
  const platform::HRSRC found = platform::FindResourceA(nullptr, "BGM", "MIDS");
  ASSERT_NE(found, nullptr);
  const auto* bytes =
      static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(nullptr, found)));
  tools::DecodedTune tune;
  ASSERT_TRUE(tools::DecodeMids({bytes, bytes + platform::SizeofResource(nullptr, found)}, &tune));

  platform::headless::HeadlessBackend& backend = platform::headless::Install();
  pv::SoundDevice device;
  ASSERT_TRUE(device.Open(AnyWindow(), platform::DSSCL_NORMAL));
  const int32_t rate = backend.AudioFormatInUse().rate;
  ASSERT_EQ(rate, 48000);

  // Each effect alone, as the mixer hands it to the device, in the middle and at either edge.
  struct Alone {
    int32_t id;
    platform::LONG pan;
    Channel channels[2];
  };
  std::vector<Alone> effects;
  std::vector<std::unique_ptr<pv::WaveSound>> sounds;
  for (int32_t id = pv::WAVE_WINNER; id <= pv::WAVE_BALL_GROUND; ++id) {
    sounds.push_back(std::make_unique<pv::WaveSound>());
    pv::WaveSound& sound = *sounds.back();
    ASSERT_TRUE(sound.LoadFromResourceId(id)) << id;
    for (const platform::LONG pan :
         {platform::DSBPAN_CENTER, platform::DSBPAN_LEFT, platform::DSBPAN_RIGHT}) {
      ASSERT_TRUE(sound.SetPan(pan));
      ASSERT_TRUE(sound.Play(0));
      const std::vector<float> alone = PullUntilQuiet(backend, sound);
      effects.push_back({id, pan, {Split(alone, 0), Split(alone, 1)}});
    }
  }

  for (const char* font : installed) {
    SCOPED_TRACE(font != nullptr ? font : "our own soundfont");
    std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(font, rate);
    ASSERT_NE(sink, nullptr);
    // One pass, and the start of the next one for the effects started near its end.
    std::vector<float> rendered = tools::RenderTune(tune, *sink, rate, 1, 0);
    const size_t starts = rendered.size() / 2 / kStepFrames;
    const std::vector<float> next = tools::RenderTune(tune, *sink, rate, 1, 0);
    rendered.insert(rendered.end(), next.begin(), next.end());

    TuneSource source{&rendered, 0};
    const int32_t id = platform::AddAudioSource(&TuneSource::Render, &source);
    ASSERT_NE(id, 0);
    const std::vector<float> mixed = backend.PullAudio(static_cast<int32_t>(rendered.size() / 2));
    const Channel tuneChannels[2] = {Split(mixed, 0), Split(mixed, 1)};

    const Alone* worstEffect = nullptr;
    Loudest worst;
    for (const Alone& effect : effects) {
      for (int c = 0; c < 2; ++c) {
        const Loudest loudest = LoudestStart(tuneChannels[c], effect.channels[c], starts);
        EXPECT_LT(loudest.peak, 1.0)
            << "effect " << effect.id << " at pan " << effect.pan << " started "
            << loudest.start * 10 << " ms into the tune, " << (c == 0 ? "left" : "right") << ": "
            << Decibels(loudest.peak) << " dBFS";
        // Starts between the steps too: the two peaks together stay under full scale.
        EXPECT_LT(Peak(tuneChannels[c]) + Peak(effect.channels[c]), 1.0)
            << "effect " << effect.id << " at pan " << effect.pan << ", "
            << (c == 0 ? "left" : "right");
        if (loudest.peak > worst.peak) {
          worst = loudest;
          worstEffect = &effect;
        }
      }
    }
    ASSERT_NE(worstEffect, nullptr);
    std::printf("%s: loudest effect over the tune %d at pan %d, %zu ms in: %.2f dBFS\n", font,
                worstEffect->id, static_cast<int>(worstEffect->pan), worst.start * 10,
                Decibels(worst.peak));

    // The sum above is what the mixer makes: the loudest start, played through it, peaks there.
    pv::WaveSound& sound = *sounds[static_cast<size_t>(worstEffect->id - pv::WAVE_WINNER)];
    source.at = worst.start * kStepFrames;
    ASSERT_TRUE(sound.SetPan(worstEffect->pan));
    ASSERT_TRUE(sound.Play(0));
    double heard = 0;
    for (const float s : PullUntilQuiet(backend, sound)) {
      heard = std::max(heard, std::fabs(static_cast<double>(s)));
    }
    EXPECT_NEAR(heard, worst.peak, 1e-4);
    platform::RemoveAudioSource(id);
  }
}

}  // namespace
