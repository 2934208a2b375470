// SPDX-License-Identifier: GPL-3.0-or-later
// WAVE images from anywhere: parsing must stay inside the image, and whatever parses must load
// into a device buffer or be refused, never read past the chunks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "platform/backends/headless/headless.h"

namespace {

// Loads straight from the parsed chunks, as a resource load would.
class FuzzedSound : public pv::WaveSound {
 public:
  bool Load(const pv::WaveChunks& chunks) {
    return CreateBuffer(chunks.format, chunks.formatSize, chunks.data, chunks.dataSize);
  }
};

pv::SoundDevice* Device() {
  static pv::SoundDevice* device = [] {
    platform::headless::Install();
    auto* d = new pv::SoundDevice;
    d->Open(reinterpret_cast<platform::HWND>(uintptr_t{1}), platform::DSSCL_NORMAL);
    return d;
  }();
  return device;
}

bool Inside(const uint8_t* p, size_t n, const uint8_t* image, size_t size) {
  return p >= image && p <= image + size && n <= static_cast<size_t>(image + size - p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Device();
  // A copy of exactly the input's length, so any read past it is caught.
  std::vector<uint8_t> image(bytes, bytes + size);
  FuzzedSound sound;
  pv::WaveChunks chunks;
  if (!sound.ParseWave(image.data(), image.size(), &chunks)) {
    return 0;
  }
  if (!Inside(chunks.format, chunks.formatSize, image.data(), image.size()) ||
      !Inside(chunks.data, chunks.dataSize, image.data(), image.size()) || chunks.formatSize < 14) {
    std::abort();
  }
  if (sound.Load(chunks)) {
    sound.Play(0);
    sound.SetPan(static_cast<platform::LONG>(chunks.dataSize % 20001) - 10000);
    platform::headless::Current().PullAudio(64);
    sound.Stop();
  }
  return 0;
}
