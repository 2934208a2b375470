// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/pcm.h"
#include "core/LittleEndian.h"

namespace platform {
namespace {

// Any width other than 8 is read as 16-bit, so the caller must have checked bits first.
float Sample(const uint8_t* at, int32_t bits) {
  if (bits == 8) {
    return static_cast<float>(static_cast<int32_t>(at[0]) - 128) / 128.0f;
  }
  // The cast restores the sign: bytes 00 80 read as 0x8000, become -32768 and give -1.0.
  const auto value = static_cast<int16_t>(pv::ReadLe16(at));
  return static_cast<float>(value) / 32768.0f;
}

}  // namespace

bool PcmToFloat(const uint8_t* in, uint64_t frames, int32_t bits, int32_t channels,
                int32_t outChannels, float* out) {
  // Null pointers pass only with zero frames, and a bad format fails even then.
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2) ||
      (outChannels != 1 && outChannels != 2) ||
      (frames != 0 && (in == nullptr || out == nullptr))) {
    return false;
  }
  const uint64_t step = static_cast<uint64_t>(bits / 8);
  // For 16-bit stereo this is 4, so frame 3 starts at byte 12 and its right sample at 14.
  const uint64_t frameBytes = step * static_cast<uint64_t>(channels);
  for (uint64_t f = 0; f < frames; ++f) {
    const uint8_t* const frame = in + f * frameBytes;
    const float left = Sample(frame, bits);
    const float right = channels == 2 ? Sample(frame + step, bits) : left;
    float* const o = out + f * static_cast<uint64_t>(outChannels);
    if (outChannels == 2) {
      o[0] = left;
      o[1] = right;
    } else {
      // Halving keeps the sum of two full-scale samples within -1 to 1.
      o[0] = channels == 2 ? (left + right) * 0.5f : left;
    }
  }
  return true;
}

}  // namespace platform
