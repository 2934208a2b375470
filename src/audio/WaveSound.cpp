// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/WaveSound.h"

namespace pv {

// Both loaders fetch a WAVE image and pass it to the inherited LoadImage, giving up first when
// there is no device.
WaveSound::~WaveSound() {
  ReleaseBuffer();
}

bool WaveSound::LoadFromResourceId(int32_t id) {
  if (Device() == nullptr) {
    return false;
  }
  SoundImage image;
  if (FindWaveResource(id, &image) == kSoundDataNone) {
    return false;
  }
  return LoadImage(image);
}

bool WaveSound::LoadByName(const char* name) {
  if (Device() == nullptr || name == nullptr) {
    return false;
  }
  // Unlike loading by number, a name that is not found leaves no earlier buffer behind.
  ReleaseBuffer();
  SoundImage image;
  if (ReadSoundData(name, &image) == kSoundDataNone) {
    return false;
  }
  return LoadImage(image);  // a file block goes with `image`, whatever happened
}

}  // namespace pv
