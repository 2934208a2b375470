// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample conversion of the sound buffers: 8-bit unsigned or 16-bit signed little-endian PCM,
// mono or stereo, to the interleaved float frames the output mixes.
#include <cstdint>

namespace platform {

// Converts `frames` frames of `bits` (8 or 16) bits and `channels` (1 or 2) channels from `in`
// into `frames` frames of `outChannels` (1 or 2) float samples at `out`: an 8-bit sample v
// becomes (v - 128) / 128, a 16-bit one v / 32768. A mono source plays on both sides; a stereo
// one going to one channel is the mean of its two. False (and nothing written) for any other
// format.
bool PcmToFloat(const uint8_t* in, uint64_t frames, int32_t bits, int32_t channels,
                int32_t outChannels, float* out);

}  // namespace platform
