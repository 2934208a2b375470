// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/volume.h"

#include <atomic>

namespace platform {
namespace {

// Holds two independent levels that threads can set and read without a lock, and maps a level to a
// gain factor.
std::atomic<SoundLevel> gMusic{SoundLevel::Normal};
std::atomic<SoundLevel> gEffects{SoundLevel::Normal};

}  // namespace

void SetMusicLevel(SoundLevel level) {
  // Relaxed order is enough, as no other data is published with the level.
  gMusic.store(level, std::memory_order_relaxed);
}

SoundLevel MusicLevel() {
  return gMusic.load(std::memory_order_relaxed);
}

void SetEffectsLevel(SoundLevel level) {
  gEffects.store(level, std::memory_order_relaxed);
}

SoundLevel EffectsLevel() {
  return gEffects.load(std::memory_order_relaxed);
}

float LevelGain(SoundLevel level) {
  switch (level) {
    case SoundLevel::Off:
      return 0.0f;
    case SoundLevel::Quiet:
      return 0.3f;
    case SoundLevel::Normal:
      break;
  }
  // Normal, and any value outside the enumerators, gets full gain.
  return 1.0f;
}

}  // namespace platform
