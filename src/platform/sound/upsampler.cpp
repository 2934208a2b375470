// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/upsampler.h"

#include <algorithm>
#include <cmath>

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

// Eight sums side by side, so the compiler can keep them in vector registers.
float Dot(const float* c, const float* x) {
  float lane[8] = {};
  for (int32_t k = 0; k < Upsampler::kTaps; k += 8) {
    for (int32_t j = 0; j < 8; ++j) {
      lane[j] += c[k + j] * x[k + j];
    }
  }
  return ((lane[0] + lane[4]) + (lane[1] + lane[5])) + ((lane[2] + lane[6]) + (lane[3] + lane[7]));
}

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
      float sumL = Dot(c, l);
      float sumR = Dot(c, r);
      if (channels == 1) {
        out[i] += 0.5f * (sumL + sumR);
      } else {
        out[i * channels] += sumL;
        out[i * channels + 1] += sumR;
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
