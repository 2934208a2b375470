// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SoundBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "audio/SoundDevice.h"
#include "core/LittleEndian.h"
#include "platform/resources/resources.h"

namespace pv {
namespace {

// Turns a WAVE image into one device buffer and drives its playback. ReadSoundData or
// FindWaveResource fills a SoundImage; LoadImage passes it through ParseWave, which finds the two
// chunks, and CreateBuffer, which copies the samples into the device. The playback controls then
// go through Ready, so they fail quietly while there is no buffer or no shared device. The chunk
// pointers lead into the image, so the image has to outlive CreateBuffer, but is not needed
// afterwards.
bool IsId(const uint8_t* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

// Reads a whole regular file of a sane size; anything else (a directory, a pipe, a device, a
// file that changes while it is read) counts as no file.
bool ReadWholeFile(const char* name, SoundImage* image) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    return false;
  }
  const uintmax_t size = std::filesystem::file_size(name, error);
  if (error || size > kMaxSoundFileBytes) {
    return false;
  }
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    return false;
  }
  // One byte longer than the file, as the image has always been kept.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(size + 1)]);
  bool ok = block != nullptr;
  if (ok) {
    // Asking for one byte more than the size makes a change visible: for a 100-byte file 101 bytes
    // are requested, and only exactly 100 with the end reached passes. A file that grew gives 101,
    // one that shrank fewer than 100.
    const size_t read = std::fread(block.get(), 1, static_cast<size_t>(size + 1), file);
    ok = read == size && std::feof(file) != 0;
  }
  std::fclose(file);
  if (!ok) {
    return false;
  }
  block[static_cast<size_t>(size)] = 0;
  // The pointer stays good after the move below, which hands over the block without relocating it.
  image->bytes = block.get();
  image->size = static_cast<size_t>(size);
  image->fileBlock = std::move(block);
  return true;
}

bool TakeResource(platform::HRSRC found, SoundImage* image) {
  if (found == nullptr) {
    return false;
  }
  const platform::HGLOBAL loaded = platform::LoadResource(nullptr, found);
  const void* bytes = platform::LockResource(loaded);
  if (bytes == nullptr) {
    return false;
  }
  image->bytes = static_cast<const uint8_t*>(bytes);
  image->size = platform::SizeofResource(nullptr, found);
  // Resource memory is not owned by the image, so a block from an earlier file is dropped.
  image->fileBlock.reset();
  return true;
}

}  // namespace

// A derived destructor may have released the buffer already; the second call then finds null and
// does nothing.
SoundBuffer::~SoundBuffer() {
  SoundBuffer::ReleaseBuffer();
}

// The base loaders load nothing and still report success; the buffer stays as it was.
bool SoundBuffer::LoadFromResourceId(int32_t) {
  return true;
}

bool SoundBuffer::LoadByName(const char*) {
  return true;
}

// Both are needed: a buffer can outlive the shared device, and the controls are refused from then
// on.
bool SoundBuffer::Ready() {
  return buffer_ != nullptr && Device() != nullptr;
}

bool SoundBuffer::ReleaseBuffer() {
  // Our buffers keep what they need of the device alive, so one is always given back, even
  // after the device was closed; leaving it would keep the sound output open for good.
  if (buffer_ == nullptr) {
    return false;
  }
  buffer_->Release();
  buffer_ = nullptr;
  return true;
}

bool SoundBuffer::Play(platform::DWORD position) {
  if (!Ready()) {
    return false;
  }
  // Playing a buffer that already sounds does not rewind it, so the position is set first.
  buffer_->SetCurrentPosition(position);
  if (buffer_->Play(0, 0, 0) == platform::DSERR_BUFFERLOST) {
    buffer_->Restore();
    return false;  // nothing sounds on this call
  }
  return true;
}

bool SoundBuffer::PlayLooping(platform::DWORD position) {
  if (!Ready()) {
    return false;
  }
  buffer_->SetCurrentPosition(position);
  if (buffer_->Play(0, 0, platform::DSBPLAY_LOOPING) == platform::DSERR_BUFFERLOST) {
    buffer_->Restore();
    return false;
  }
  return true;
}

bool SoundBuffer::Stop() {
  return Ready() && buffer_->Stop() == platform::DS_OK;
}

bool SoundBuffer::IsPlaying() {
  platform::DWORD status = 0;
  return Ready() && buffer_->GetStatus(&status) == platform::DS_OK &&
         (status & platform::DSBSTATUS_PLAYING) != 0;
}

bool SoundBuffer::SetFrequency(platform::DWORD hz) {
  return Ready() && buffer_->SetFrequency(hz) == platform::DS_OK;
}

platform::DWORD SoundBuffer::GetFrequency() {
  platform::DWORD hz = 0;
  // Zero stands for failure here, not for a rate.
  if (!Ready() || buffer_->GetFrequency(&hz) != platform::DS_OK) {
    return 0;
  }
  return hz;
}

int32_t SoundBuffer::LoadedFrequency() {
  return loadedFrequency_;
}

bool SoundBuffer::RestoreFrequency() {
  return Ready() && buffer_->SetFrequency(platform::DSBFREQUENCY_ORIGINAL) == platform::DS_OK;
}

bool SoundBuffer::SetVolume(platform::LONG volume) {
  return Ready() && buffer_->SetVolume(volume) == platform::DS_OK;
}

platform::LONG SoundBuffer::GetVolume() {
  platform::LONG volume = 0;
  // A failure also gives 0, which is full volume, so a caller cannot tell the two apart.
  if (!Ready() || buffer_->GetVolume(&volume) != platform::DS_OK) {
    return 0;
  }
  return volume;
}

platform::DWORD SoundBuffer::GetPlayPosition() {
  platform::DWORD play = 0;
  platform::DWORD write = 0;
  if (!Ready() || buffer_->GetCurrentPosition(&play, &write) != platform::DS_OK) {
    return 0;
  }
  return play;
}

bool SoundBuffer::SetPan(platform::LONG pan) {
  return Ready() && buffer_->SetPan(pan) == platform::DS_OK;
}

platform::LPDIRECTSOUND SoundBuffer::Device() {
  return SoundDevice::Shared();
}

// A file in reach wins over a resource of the same name, and the result tells which one was used.
int32_t SoundBuffer::ReadSoundData(const char* name, SoundImage* image) {
  if (ReadWholeFile(name, image)) {
    return kSoundDataFile;
  }
  if (TakeResource(platform::FindResourceA(nullptr, name, "WAVE"), image)) {
    return kSoundDataResource;
  }
  return kSoundDataNone;
}

int32_t SoundBuffer::FindWaveResource(int32_t id, SoundImage* image) {
  // Only the low 16 bits of the number select the resource.
  const platform::LPCSTR name = platform::MAKEINTRESOURCEA(static_cast<uint16_t>(id));
  if (TakeResource(platform::FindResourceA(nullptr, name, "WAVE"), image)) {
    return kSoundDataResource;
  }
  return kSoundDataNone;
}

bool SoundBuffer::CreateBuffer(const uint8_t* format, uint32_t formatSize, const uint8_t* data,
                               uint32_t size) {
  if (Device() == nullptr || format == nullptr || data == nullptr) {
    return false;
  }
  // Only the fields that lie inside the chunk; a 14-byte chunk has no bits field and is 8-bit.
  platform::WAVEFORMATEX wave;
  // The bits field lies at bytes 14 and 15 and cbSize at 16 and 17, so a 16-byte chunk fills
  // everything but cbSize, which is set to 0 below.
  std::memcpy(&wave, format, std::min<size_t>(formatSize, sizeof wave));
  if (formatSize < 16) {
    wave.wBitsPerSample = 8;
  }
  if (formatSize < 18) {
    wave.cbSize = 0;
  }
  platform::DSBUFFERDESC desc;
  desc.dwSize = 20;
  desc.dwFlags = platform::DSBCAPS_CTRLVOLUME | platform::DSBCAPS_CTRLPAN |
                 platform::DSBCAPS_CTRLFREQUENCY | platform::DSBCAPS_STATIC;
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = &wave;
  platform::LPDIRECTSOUNDBUFFER created = nullptr;
  // The new buffer goes into a local first, so when the device refuses it the effect loaded before
  // stays playable.
  if (Device()->CreateSoundBuffer(&desc, &created, nullptr) != platform::DS_OK) {
    return false;
  }
  // A second load replaces the first instead of leaking it.
  ReleaseBuffer();
  buffer_ = created;
  void* bytes1 = nullptr;
  platform::DWORD size1 = 0;
  // Locking from offset 0 over the whole size cannot wrap round the end, so the second region is
  // not asked for.
  if (buffer_->Lock(0, size, &bytes1, &size1, nullptr, nullptr, 0) != platform::DS_OK) {
    return false;
  }
  std::memcpy(bytes1, data, size1);
  buffer_->Unlock(bytes1, size1, nullptr, 0);
  return true;
}

// Accepts the two chunks in either order and skips unknown ones. On failure the chunks are left
// cleared, even when one of them had been found.
bool SoundBuffer::ParseWave(const uint8_t* image, size_t imageSize, WaveChunks* chunks) {
  *chunks = WaveChunks{};
  if (image == nullptr || imageSize < 12 || !IsId(image, "RIFF") || !IsId(image + 8, "WAVE")) {
    return false;
  }
  // The walk ends at the declared end or the real end, whichever comes first; 64-bit so a
  // size near 2^32 cannot wrap past the test.
  const uint64_t end = std::min<uint64_t>(8 + uint64_t{ReadLe32(image + 4)}, imageSize);
  bool haveFormat = false;
  bool haveData = false;
  uint64_t at = 12;
  while (at < end) {
    // Too few bytes remain for a chunk's id and size.
    if (end - at < 8) {
      break;
    }
    const uint8_t* header = image + at;
    const uint64_t bodySize = ReadLe32(header + 4);
    // Subtracting on this side keeps a huge declared size from overflowing; the test above ensures
    // at least 8 bytes remain.
    if (bodySize > end - at - 8) {
      break;
    }
    const uint8_t* body = header + 8;
    if (IsId(header, "fmt ")) {
      if (!haveFormat) {
        if (bodySize < 14) {
          break;
        }
        chunks->format = body;
        chunks->formatSize = static_cast<uint32_t>(bodySize);
        haveFormat = true;
        if (haveData) {
          return true;
        }
      }
    } else if (IsId(header, "data")) {
      // With the format still to come, an empty data chunk gives way to a later one; the first
      // data chunk with content is kept.
      if (!haveData || chunks->dataSize == 0) {
        chunks->data = body;
        chunks->dataSize = static_cast<uint32_t>(bodySize);
        haveData = true;
        if (haveFormat) {
          return true;
        }
      }
    }
    // Chunks start on even offsets: a 5-byte body takes 8 + 5 + 1 = 14 bytes. The pad byte may
    // carry the position past the end, which the loop condition catches before any subtraction.
    at += 8 + bodySize + (bodySize & 1);
  }
  *chunks = WaveChunks{};
  return false;
}

bool SoundBuffer::LoadImage(const SoundImage& image) {
  WaveChunks chunks;
  // Parsing comes before the buffer is touched, so a damaged image does not cost the effect
  // already loaded.
  if (!ParseWave(image.bytes, image.size, &chunks)) {
    return false;
  }
  if (!CreateBuffer(chunks.format, chunks.formatSize, chunks.data, chunks.dataSize)) {
    return false;
  }
  // Recorded now because SetFrequency can change the buffer's current rate later.
  loadedFrequency_ = static_cast<int32_t>(GetFrequency());
  return true;
}

}  // namespace pv
