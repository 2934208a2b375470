// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_sounds/Effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/ResourceIds.h"

namespace tools {
namespace {

// Builds seven short effects from arithmetic alone and packs each one as an 8-bit WAVE image.
// MakeEffect picks a recipe by id; the recipe takes a zeroed buffer from Silence, which fixes its
// length, fills it sample by sample from oscillators, filtered noise and decay curves, and runs
// Shape last so both ends sit at zero. EncodeWave then clips, quantises and adds the header.
// Recipes share no state: those with noise construct their own Noise, so the bytes for an id do
// not depend on which effects were made before.
constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A fixed noise source, so every build makes the same bytes.
class Noise {
 public:
  // A 32-bit xorshift step. It can never leave a state of zero nor reach one from a non-zero
  // state, so the seed must not be zero. Dividing by 2^31 and subtracting 1 spreads the result
  // between -1 and 1.
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_ = 0x1234567u;
};

using Samples = std::vector<double>;

// The length is truncated to whole samples: 0.05 s gives 1102, not 1102.5.
Samples Silence(double seconds) {
  return Samples(static_cast<size_t>(seconds * kRate), 0.0);
}

// Attack and release ramps keep the first and last samples at the centre line: no clicks.
void Shape(Samples& s, double attack, double release) {
  // At least one sample each, so the divisions below never divide by zero. An attack of 0.004 s
  // becomes 88 samples.
  const size_t a = std::max<size_t>(1, static_cast<size_t>(attack * kRate));
  const size_t r = std::max<size_t>(1, static_cast<size_t>(release * kRate));
  for (size_t i = 0; i < s.size(); ++i) {
    double g = 1.0;
    if (i < a)
      g = static_cast<double>(i) / static_cast<double>(a);
    const size_t fromEnd = s.size() - 1 - i;
    // In a sound so short that both ramps overlap, the lower gain wins; the two are not
    // multiplied.
    if (fromEnd < r)
      g = std::min(g, static_cast<double>(fromEnd) / static_cast<double>(r));
    s[i] *= g;
  }
}

// Falls by half every `halfLife` seconds: with 0.08, the gain at 0.16 s is 0.25.
double Decay(double t, double halfLife) {
  return std::exp2(-t / halfLife);
}

// A soft square: odd harmonics 1, 1/3, 1/5.
double Soft(double phase) {
  return std::sin(phase) + std::sin(3 * phase) / 3.0 + std::sin(5 * phase) / 5.0;
}

Samples Jump() {
  Samples s = Silence(0.20);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Climbs from 260 Hz to 720 Hz at 0.15 s and stays there for the last 0.05 s.
    const double f = 260.0 + 460.0 * std::min(1.0, t / 0.15);  // a springy rise
    // The phase is summed step by step because the pitch moves; sin(2 pi f t) with a changing f
    // would sweep at the wrong rate.
    phase += kTwoPi * f / kRate;
    s[i] = 0.7 * (std::sin(phase) + 0.3 * std::sin(2 * phase)) * Decay(t, 0.08);
  }
  Shape(s, 0.004, 0.03);
  return s;
}

Samples Spike() {
  Samples s = Silence(0.24);
  Noise noise;
  double low = 0, phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double cut = 0.05 + 0.5 * std::min(1.0, t / 0.18);  // the swish brightens
    // A one-pole low-pass: `low` moves a fraction `cut` of the way to each new noise value. The
    // fraction grows from 0.05 to 0.55, letting more high frequencies through, and stays below 1
    // so the filter never overshoots.
    low += cut * (noise.Next() - low);
    phase += kTwoPi * (400.0 + 1000.0 * t / 0.24) / kRate;
    // Half a sine over the whole length: silent at both ends, loudest at 0.12 s.
    const double swell = std::sin(std::numbers::pi * std::min(1.0, t / 0.24));
    s[i] = (0.8 * low + 0.25 * std::sin(phase)) * swell;
  }
  Shape(s, 0.01, 0.04);
  return s;
}

Samples Winner() {
  // A bright fanfare: C E G C up, then a ringing C-E with vibrato.
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  Samples s = Silence(0.95);
  double p1 = 0, p2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    if (t < 0.36) {
      // Each note lasts 0.09 s and t is below 0.36, so n stays within 0..3. At t = 0.2, n is 2 and
      // `local` is 0.02 s into the third note.
      const int n = static_cast<int>(t / 0.09);
      const double local = t - n * 0.09;
      // The phase carries over from note to note, while the 4 ms ramp on `local` lifts each one
      // from silence; together they avoid a click at the joins.
      p1 += kTwoPi * notes[n] / kRate;
      v = 0.45 * Soft(p1) * Decay(local, 0.06) * std::min(1.0, local / 0.004);
    } else {
      const double local = t - 0.36;
      // Six swings a second of 0.6 percent either way, about 6 Hz around 1046.5. Both voices share
      // the factor, so their interval stays constant.
      const double vib = 1.0 + 0.006 * std::sin(kTwoPi * 6.0 * local);
      p1 += kTwoPi * 1046.5 * vib / kRate;
      p2 += kTwoPi * 1318.5 * vib / kRate;
      v = 0.32 * (Soft(p1) + 0.7 * Soft(p2)) * Decay(local, 0.22) * std::min(1.0, local / 0.004);
    }
    s[i] = v;
  }
  Shape(s, 0.003, 0.08);
  return s;
}

Samples MenuMove() {
  Samples s = Silence(0.05);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * 1320.0 / kRate;
    s[i] = 0.5 * Soft(phase) * Decay(t, 0.015);
  }
  Shape(s, 0.002, 0.01);
  return s;
}

Samples MenuSelect() {
  Samples s = Silence(0.22);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const bool second = t >= 0.07;
    // Time restarts at the second note, so it gets a fresh ramp and decay of its own.
    const double local = second ? t - 0.07 : t;
    phase += kTwoPi * (second ? 1318.5 : 880.0) / kRate;
    s[i] = 0.5 * Soft(phase) * Decay(local, second ? 0.06 : 0.04) * std::min(1.0, local / 0.003);
  }
  Shape(s, 0.002, 0.03);
  return s;
}

Samples BallSmash() {
  Samples s = Silence(0.30);
  Noise noise;
  double phase = 0, low = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The thump drops from 150 Hz towards 60 Hz, passing 105 Hz after 0.03 s.
    phase += kTwoPi * (60.0 + 90.0 * Decay(t, 0.03)) / kRate;
    low += 0.35 * (noise.Next() - low);
    // This is a second draw from the same generator within one sample. Swapping it with the draw
    // above, or dropping either, changes every later noise value and so the bytes of the file.
    const double crack = noise.Next() * Decay(t, 0.008);
    // The three weights add up to 1.7, so a peak may pass full scale; the clamp in EncodeWave
    // catches it.
    s[i] = 0.75 * std::sin(phase) * Decay(t, 0.06) + 0.6 * low * Decay(t, 0.03) + 0.35 * crack;
  }
  Shape(s, 0.001, 0.05);
  return s;
}

Samples BallGround() {
  Samples s = Silence(0.22);
  Noise noise;
  double phase = 0, low = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * (50.0 + 60.0 * Decay(t, 0.04)) / kRate;
    // The small step of 0.08 removes far more treble than the 0.35 in BallSmash and also lowers
    // the level, hence the weight of 1.4 below.
    low += 0.08 * (noise.Next() - low);  // sand: a dull puff
    s[i] = 0.6 * std::sin(phase) * Decay(t, 0.05) + 1.4 * low * Decay(t, 0.05);
  }
  Shape(s, 0.003, 0.06);
  return s;
}

// RIFF numbers are little-endian; shifting the bytes out gives that order on any host.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(id[i]));
}

std::vector<uint8_t> EncodeWave(const Samples& s) {
  std::vector<uint8_t> pcm;
  pcm.reserve(s.size());
  for (double v : s) {
    const double clipped = std::clamp(v, -1.0, 1.0);
    // WAVE stores 8-bit samples unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes
    // 255.
    pcm.push_back(static_cast<uint8_t>(std::lround(128.0 + 127.0 * clipped)));
  }
  const uint32_t dataSize = static_cast<uint32_t>(pcm.size());
  // RIFF chunks start on even offsets, so an odd body gets one extra byte. The RIFF size counts
  // it, the data size does not.
  const uint32_t pad = dataSize & 1;
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  // The bytes after this field: the WAVE id, the fmt header and body, the data header and body.
  // For 1102 samples that is 36 + 1102 = 1138.
  Put32(out, 4 + 8 + 16 + 8 + dataSize + pad);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);      // PCM
  Put16(out, 1);      // mono
  Put32(out, kRate);  // samples per second
  // Rate times block alignment; it equals the rate only because a sample frame is one byte.
  Put32(out, kRate);  // bytes per second
  Put16(out, 1);      // block alignment
  Put16(out, 8);      // bits per sample
  PutId(out, "data");
  Put32(out, dataSize);
  out.insert(out.end(), pcm.begin(), pcm.end());
  if (pad)
    out.push_back(128);
  return out;
}

}  // namespace

const std::vector<EffectInfo>& Effects() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. An id listed here also needs a case in MakeEffect, or its image comes back empty.
  static const std::vector<EffectInfo> effects = {
      {pv::WAVE_WINNER, "140-winner.wav"},
      {pv::WAVE_SPIKE, "141-spike.wav"},
      {pv::WAVE_JUMP, "142-jump.wav"},
      {pv::WAVE_MENU_MOVE, "143-menu-move.wav"},
      {pv::WAVE_MENU_SELECT, "144-menu-select.wav"},
      {pv::WAVE_BALL_SMASH, "145-ball-smash.wav"},
      {pv::WAVE_BALL_GROUND, "146-ball-ground.wav"},
  };
  return effects;
}

std::vector<uint8_t> MakeEffect(int id) {
  switch (id) {
    case pv::WAVE_WINNER:
      return EncodeWave(Winner());
    case pv::WAVE_SPIKE:
      return EncodeWave(Spike());
    case pv::WAVE_JUMP:
      return EncodeWave(Jump());
    case pv::WAVE_MENU_MOVE:
      return EncodeWave(MenuMove());
    case pv::WAVE_MENU_SELECT:
      return EncodeWave(MenuSelect());
    case pv::WAVE_BALL_SMASH:
      return EncodeWave(BallSmash());
    case pv::WAVE_BALL_GROUND:
      return EncodeWave(BallGround());
    default:
      return {};
  }
}

}  // namespace tools
