// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One playable sound effect in its own static device buffer, with the full set of playback
// controls. Without a device every control does nothing and reports failure, so the game runs
// silent on a machine without sound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sound/dsound.h"

namespace pv {

// The bytes of a WAVE image: either a file read into memory (owned here) or a resource.
struct SoundImage {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  std::unique_ptr<uint8_t[]> fileBlock;
};

// Where ParseWave found the two chunks of a WAVE image; pointers into the image.
struct WaveChunks {
  const uint8_t* format = nullptr;  // the "fmt " body
  uint32_t formatSize = 0;
  const uint8_t* data = nullptr;  // the "data" body
  uint32_t dataSize = 0;
};

// ReadSoundData results.
inline constexpr int32_t kSoundDataNone = 0;
inline constexpr int32_t kSoundDataFile = 1;
inline constexpr int32_t kSoundDataResource = 2;

// A file larger than this is no sound of ours and is not read.
inline constexpr size_t kMaxSoundFileBytes = 16u << 20;

class SoundBuffer {
 public:
  SoundBuffer() = default;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  virtual ~SoundBuffer();
  virtual bool LoadFromResourceId(int32_t id);
  virtual bool LoadByName(const char* name);
  virtual bool ReleaseBuffer();
  // Plays once from a byte position; an effect already sounding jumps there.
  virtual bool Play(platform::DWORD position);
  virtual bool PlayLooping(platform::DWORD position);
  virtual bool Stop();
  virtual bool IsPlaying();
  virtual bool SetFrequency(platform::DWORD hz);
  virtual platform::DWORD GetFrequency();
  virtual int32_t LoadedFrequency();
  virtual bool RestoreFrequency();
  // Hundredths of a decibel: 0 full, negative quieter.
  virtual bool SetVolume(platform::LONG volume);
  virtual platform::LONG GetVolume();
  virtual platform::DWORD GetPlayPosition();
  virtual platform::LPDIRECTSOUND Device();
  virtual int32_t ReadSoundData(const char* name, SoundImage* image);
  virtual int32_t FindWaveResource(int32_t id, SoundImage* image);
  // `format` is the "fmt " body as found; only the fields inside its `formatSize` bytes count.
  virtual bool CreateBuffer(const uint8_t* format, uint32_t formatSize, const uint8_t* data,
                            uint32_t size);
  virtual bool ParseWave(const uint8_t* image, size_t imageSize, WaveChunks* chunks);

  // -10000 full left ... 10000 full right; a value outside is refused and the balance stays.
  bool SetPan(platform::LONG pan);

 protected:
  // Loads a parsed image into a new buffer and records its rate; shared by the loaders.
  bool LoadImage(const SoundImage& image);
  bool Ready();

  platform::LPDIRECTSOUNDBUFFER buffer_ = nullptr;
  int32_t loadedFrequency_ = 0;
};

}  // namespace pv
