// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Raises a stereo source to the output's rate by a fixed ratio (`up` output frames for every
// `down` source frames) through a windowed-sinc polyphase filter, so the synthesizer can run at
// a lower rate than the device: its work shrinks with its rate, and the filter keeps the images
// of the lower rate out of what is heard.
#include <cstdint>
#include <vector>

namespace platform {

class Upsampler {
 public:
  class Source {
   public:
    virtual ~Source() = default;
    // Writes the next `frames` frames of each side.
    virtual void Produce(float* left, float* right, int32_t frames) = 0;
  };

  static constexpr int32_t kTaps = 48;  // per phase

  // `up` > `down` > 0, both small (the ratio of two usual rates, reduced).
  Upsampler(int32_t up, int32_t down);

  // Adds `frames` interleaved frames (`channels` 1 or 2) into `out`, taking from `source`
  // exactly the frames they need. Never allocates.
  void Render(Source& source, float* out, int32_t frames, int32_t channels);

  // Source frames a run of `frames` output frames takes, from where the output stands now.
  int32_t SourceFramesFor(int32_t frames) const;

  // Output frames by which a source frame is late: the filter's own delay.
  double DelayFrames() const;

 private:
  static constexpr int32_t kHistory = kTaps;
  static constexpr int32_t kMaxSource = 512;

  int32_t up_;
  int32_t down_;
  std::vector<float> coefficients_;  // phase by phase, oldest source frame first
  // The last kHistory source frames, then the ones produced for the current run.
  std::vector<float> left_;
  std::vector<float> right_;
  int32_t phase_ = 0;        // where the next output frame falls between two source frames
  int32_t next_ = kHistory;  // index of the newest source frame the next output frame reads
};

}  // namespace platform
