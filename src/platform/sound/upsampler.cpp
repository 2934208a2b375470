// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/upsampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Kaiser window: 8 keeps the first image about 80 dB down.
constexpr double kBeta = 8.0;
// The pass band ends a little below the source's Nyquist frequency, so the transition lies
// mostly inside what the source can hold and its images stay out.
constexpr double kCutoff = 0.46;  // of the source rate

static_assert(Upsampler::kTaps % 8 == 0);

double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// Eight taps side by side, in vector registers.
using Lanes = float __attribute__((vector_size(32)));
using Quad = float __attribute__((vector_size(16)));

struct Sums {
  float left;
  float right;
};

// The eight sums of each side into one, both sides at once, each as
// ((s0 + s4) + (s1 + s5)) + ((s2 + s6) + (s3 + s7)). By reference: a vector of eight passed by
// value would be passed differently with AVX.
[[gnu::always_inline]] inline Sums Fold(const Lanes& left, const Lanes& right) {
  const Quad l = __builtin_shufflevector(left, left, 0, 1, 2, 3) +
                 __builtin_shufflevector(left, left, 4, 5, 6, 7);
  const Quad r = __builtin_shufflevector(right, right, 0, 1, 2, 3) +
                 __builtin_shufflevector(right, right, 4, 5, 6, 7);
  const Quad pairs =
      __builtin_shufflevector(l, r, 0, 2, 4, 6) + __builtin_shufflevector(l, r, 1, 3, 5, 7);
  return {pairs[0] + pairs[1], pairs[2] + pairs[3]};
}

// Both sides of one output frame, each tap read once for the two.
[[gnu::always_inline]] inline Sums DotBoth(const float* c, const float* l, const float* r) {
  Lanes left = {};
  Lanes right = {};
  for (int32_t k = 0; k < Upsampler::kTaps; k += 8) {
    Lanes taps;
    Lanes x;
    Lanes y;
    std::memcpy(&taps, c + k, sizeof taps);
    std::memcpy(&x, l + k, sizeof x);
    std::memcpy(&y, r + k, sizeof y);
    left += taps * x;
    right += taps * y;
  }
  return Fold(left, right);
}

using DotFunction = Sums (*)(const float*, const float*, const float*);

Sums DotFourWide(const float* c, const float* l, const float* r) {
  return DotBoth(c, l, r);
}

// Where the processor has AVX, eight taps an instruction instead of four. Both copies add in the
// same order, so they give the same sums to the last bit. Chosen by hand, not by an ifunc: a
// resolver runs before the sanitizers' runtime is ready.
#if defined(__x86_64__)
[[gnu::target("avx")]] Sums DotEightWide(const float* c, const float* l, const float* r) {
  return DotBoth(c, l, r);
}

DotFunction ChooseDot() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") ? &DotEightWide : &DotFourWide;
}
#else
DotFunction ChooseDot() {
  return &DotFourWide;
}
#endif

}  // namespace

Upsampler::Upsampler(int32_t up, int32_t down)
    : up_(std::max(up, 1)),
      down_(std::clamp(down, 1, std::max(up, 1))),
      coefficients_(static_cast<size_t>(up_) * kTaps),
      left_(kHistory + kMaxSource, 0.0f),
      right_(kHistory + kMaxSource, 0.0f) {
  const int32_t length = up_ * kTaps;
  const double centre = (length - 1) / 2.0;
  const double cutoff = kCutoff / up_;  // in cycles per frame of the raised rate
  const double norm = BesselI0(kBeta);
  std::vector<double> h(static_cast<size_t>(length));
  for (int32_t j = 0; j < length; ++j) {
    const double t = j - centre;
    const double sinc = t == 0 ? 2.0 * cutoff : std::sin(2.0 * M_PI * cutoff * t) / (M_PI * t);
    const double r = t / centre;
    h[j] = sinc * BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
  }
  // Every phase passes a constant unchanged, so a held level neither ripples nor changes.
  for (int32_t p = 0; p < up_; ++p) {
    double sum = 0;
    for (int32_t k = 0; k < kTaps; ++k) {
      sum += h[p + k * up_];
    }
    // Stored oldest source frame first: tap k of phase p weighs the frame k back.
    for (int32_t k = 0; k < kTaps; ++k) {
      coefficients_[static_cast<size_t>(p * kTaps + (kTaps - 1 - k))] =
          static_cast<float>(h[p + k * up_] / sum);
    }
  }
}

int32_t Upsampler::SourceFramesFor(int32_t frames) const {
  if (frames <= 0) {
    return 0;
  }
  // The last of the frames reads source frame next_ + (phase_ + (frames - 1) * down_) / up_.
  const int64_t last = next_ + (phase_ + static_cast<int64_t>(frames - 1) * down_) / up_;
  return static_cast<int32_t>(std::max<int64_t>(0, last - (kHistory - 1)));
}

double Upsampler::DelayFrames() const {
  return (up_ * kTaps - 1) / 2.0 / down_;
}

void Upsampler::Render(Source& source, float* out, int32_t frames, int32_t channels) {
  static const DotFunction dot = ChooseDot();
  // Runs short enough that their source frames fit behind the history.
  const int32_t maxRun = (kMaxSource - 1) * up_ / down_;
  while (frames > 0) {
    const int32_t n = std::min(frames, maxRun);
    const int32_t produce = SourceFramesFor(n);
    if (produce > 0) {
      source.Produce(left_.data() + kHistory, right_.data() + kHistory, produce);
    }
    for (int32_t i = 0; i < n; ++i) {
      const float* const c = coefficients_.data() + static_cast<size_t>(phase_) * kTaps;
      const float* const l = left_.data() + next_ - (kTaps - 1);
      const float* const r = right_.data() + next_ - (kTaps - 1);
      const Sums sums = dot(c, l, r);
      if (channels == 1) {
        out[i] += 0.5f * (sums.left + sums.right);
      } else {
        out[i * channels] += sums.left;
        out[i * channels + 1] += sums.right;
      }
      phase_ += down_;
      while (phase_ >= up_) {
        phase_ -= up_;
        ++next_;
      }
    }
    // Keep the newest kHistory source frames for the next run.
    std::copy(left_.begin() + produce, left_.begin() + produce + kHistory, left_.begin());
    std::copy(right_.begin() + produce, right_.begin() + produce + kHistory, right_.begin());
    next_ -= produce;
    out += static_cast<size_t>(n) * channels;
    frames -= n;
  }
}

}  // namespace platform
