// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The background tune: a "MIDS" image turned into MIDI stream buffers once at load, queued on a
// MIDI stream to play, and queued again each time the last buffer comes back, until stopped.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sound/midi.h"

namespace pv {

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Reads the file `name` in the current directory, or else the resource of that name and
  // `type` ("MIDS" when none is given). A file there that is no tune (damaged, too large, not
  // a regular file) gives the resource too, and one line on stderr the first time. False, with
  // nothing loaded, when no tune could be loaded.
  bool Load(const char* name, const char* type = nullptr);
  // The same for an image already in memory.
  bool LoadImage(const uint8_t* image, size_t size);
  // True when the tune started; it then repeats until stopped.
  bool Play();
  // True when a playing tune was stopped and its stream closed.
  bool Stop();

  // Every tune larger than this in stream form is refused: a few buffers of a few kilobytes
  // make a tune, and an image must not make the game allocate without bound. A "bgm" file
  // of 16 MiB filled with full 64 KiB buffers still fits.
  static constexpr uint64_t kMaxBlockBytes = 64u << 20;
  // A "bgm" file larger than this counts as no file.
  static constexpr uint64_t kMaxFileBytes = 16u << 20;

 private:
  bool Start();
  bool OpenStream();
  bool CloseStream();
  bool FreeBuffers();
  bool SendGmSystemOn();
  static void OnBufferDone(platform::HMIDIOUT out, platform::UINT message,
                           platform::DWORD_PTR instance, platform::DWORD_PTR param1,
                           platform::DWORD_PTR param2);

  bool PlayLocked();
  bool StopLocked();
  void DropStream();
  bool LoadLocked(const uint8_t* image, size_t size);
  bool BuildBuffers(const uint8_t* image, size_t size);
  void RunRepeats();
  void RepeatIfDue();
  void WakeRepeat();
  platform::MIDIHDR* Header(uint32_t index) const;

  // The buffer block: for each buffer a header followed by its event space.
  std::unique_ptr<uint8_t[]> block_;
  size_t stride_ = 0;
  // The "fmt " body.
  uint32_t timeDivision_ = 0;
  uint32_t maxBufferSize_ = 0;
  uint32_t formatFlags_ = 0;
  uint32_t numBuffers_ = 0;
  // A tune whose events add up to no time plays once instead of repeating without pause.
  bool hasDuration_ = false;
  platform::HMIDISTRM stream_ = nullptr;
  platform::UINT deviceId_ = platform::MIDI_MAPPER;
  std::atomic<uint32_t> doneCounter_{0};
  std::atomic<uint32_t> loopFlag_{0};
  std::atomic<uint32_t> playingFlag_{0};

  // Stop, Play and the repeat take turns under this lock; the stream's notification never
  // takes it, it only wakes the repeat worker.
  std::mutex mutex_;
  std::atomic<uint32_t> wake_{0};
  // Whether the line on an unusable tune file was said.
  bool toldOfFile_ = false;
  std::atomic<bool> quit_{false};
  std::thread worker_;
};

}  // namespace pv
