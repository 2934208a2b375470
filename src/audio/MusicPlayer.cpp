// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MusicPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/LittleEndian.h"
#include "platform/resources/resources.h"

namespace pv {
namespace {

using platform::DWORD_PTR;
using platform::HMIDIOUT;
using platform::MIDIHDR;
using platform::MMSYSERR_NOERROR;

constexpr uint32_t kFlagNoStreamId = 1;  // "fmt " flags: stored events lack the stream-id word
constexpr uint32_t kMinBufferSize = 4;
constexpr uint32_t kMaxBufferSize = 65536;

uint32_t LongBlockBytes(uint32_t eventWord) {
  if ((eventWord & platform::MEVT_F_LONG) == 0) {
    return 0;
  }
  return ((eventWord & 0x00FFFFFFu) + 3u) & ~3u;
}

// A chunk body inside the RIFF image.
struct Chunk {
  const uint8_t* body = nullptr;
  uint64_t size = 0;
};

// Finds the first "fmt " and "data" chunks of a RIFF "MIDS" image. The walk stops at the
// smaller of the declared RIFF end and the image's real end; a chunk running past it fails.
bool FindChunks(const uint8_t* image, size_t size, Chunk* fmt, Chunk* data) {
  if (size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "MIDS", 4) != 0) {
    return false;
  }
  const uint64_t declaredEnd = 8ull + ReadLe32(image + 4);
  const uint64_t end = declaredEnd < size ? declaredEnd : size;
  uint64_t offset = 12;
  while (offset + 8 <= end && (fmt->body == nullptr || data->body == nullptr)) {
    const uint8_t* const header = image + offset;
    const uint64_t bodySize = ReadLe32(header + 4);
    const uint64_t bodyStart = offset + 8;
    if (bodySize > end - bodyStart) {
      return false;
    }
    Chunk* const found = std::memcmp(header, "fmt ", 4) == 0   ? fmt
                         : std::memcmp(header, "data", 4) == 0 ? data
                                                               : nullptr;
    if (found != nullptr && found->body == nullptr) {
      found->body = image + bodyStart;
      found->size = bodySize;
    }
    offset = bodyStart + bodySize + (bodySize & 1);
  }
  return fmt->body != nullptr && data->body != nullptr;
}

// Expands stored events without a stream-id word into stream form. Returns the bytes written,
// or -1 when the stored events do not make whole events or do not fit the room.
int64_t ExpandEvents(const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t room, uint64_t* ticks) {
  if (n % 4 != 0) {
    return -1;
  }
  uint32_t left = n;
  uint8_t* const start = dst;
  while (left > 0) {
    if (room < 12) {
      return -1;
    }
    *ticks += ReadLe32(src);
    std::memcpy(dst, src, 4);
    std::memset(dst + 4, 0, 4);
    src += 4;
    dst += 8;
    left -= 4;
    room -= 8;
    if (left == 0) {
      return -1;  // a delta time without its event word
    }
    const uint32_t word = ReadLe32(src);
    std::memcpy(dst, src, 4);
    src += 4;
    dst += 4;
    left -= 4;
    room -= 4;
    // The parameter block goes over with its fill bytes, in the source and in the copy alike.
    const uint32_t block = LongBlockBytes(word);
    if (block > left || block > room) {
      return -1;
    }
    std::memcpy(dst, src, block);
    src += block;
    dst += block;
    left -= block;
    room -= block;
  }
  return dst - start;
}

// Checks events already in stream form: 12-byte events, long blocks made up to a multiple of 4,
// everything inside the buffer.
bool CheckStreamEvents(const uint8_t* events, uint32_t n, uint64_t* ticks) {
  uint32_t left = n;
  while (left > 0) {
    if (left < 12) {
      return false;
    }
    *ticks += ReadLe32(events);
    const uint32_t block = LongBlockBytes(ReadLe32(events + 8));
    if (block > left - 12) {
      return false;
    }
    events += 12 + block;
    left -= 12 + block;
  }
  return true;
}

// What is found under the name of a "bgm" file: nothing, a whole file read, or something that
// cannot be the tune.
enum class TuneFile { None, Read, Unusable };

// Only a regular file of bounded size, read completely, is a tune file. Anything else under the
// name (a directory, a pipe, a device, a file too large or that will not read) is unusable.
TuneFile ReadTuneFile(const char* name, std::vector<uint8_t>* bytes) {
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? TuneFile::None : TuneFile::Unusable;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= MusicPlayer::kMaxFileBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes->size()) {
      const ssize_t r = read(fd, bytes->data() + got, bytes->size() - got);
      if (r > 0) {
        got += static_cast<size_t>(r);
      } else if (r < 0 && errno == EINTR) {
        continue;
      } else {
        ok = false;  // shorter than it said, or unreadable
      }
    }
    uint8_t more;
    if (ok && read(fd, &more, 1) != 0) {
      ok = false;  // still growing: not a complete image
    }
  }
  close(fd);
  return ok ? TuneFile::Read : TuneFile::Unusable;
}

}  // namespace

MusicPlayer::MusicPlayer() : worker_([this] { RunRepeats(); }) {}

MusicPlayer::~MusicPlayer() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    StopLocked();
    DropStream();
  }
  quit_ = true;
  WakeRepeat();
  worker_.join();
  const std::lock_guard<std::mutex> lock(mutex_);
  FreeBuffers();
}

bool MusicPlayer::Load(const char* name, const char* type) {
  if (type == nullptr) {
    type = "MIDS";
  }
  std::vector<uint8_t> file;
  const TuneFile found = name != nullptr && !platform::IS_INTRESOURCE(name)
                             ? ReadTuneFile(name, &file)
                             : TuneFile::None;
  if (found == TuneFile::Read && LoadImage(file.data(), file.size())) {
    return true;
  }
  if (found != TuneFile::None && !toldOfFile_) {
    // Said once: every match loads the tune again.
    toldOfFile_ = true;
    std::fprintf(stderr, "puffin-volley: %s is no tune the game can play; the built-in one plays\n",
                 name);
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  const platform::HMODULE module = platform::GetModuleHandleA(nullptr);
  const platform::HRSRC resource = platform::FindResourceA(module, name, type);
  const platform::HGLOBAL loaded =
      resource != nullptr ? platform::LoadResource(module, resource) : nullptr;
  const void* const image = loaded != nullptr ? platform::LockResource(loaded) : nullptr;
  if (image == nullptr) {
    StopLocked();
    DropStream();
    FreeBuffers();
    return false;
  }
  const bool ok =
      LoadLocked(static_cast<const uint8_t*>(image), platform::SizeofResource(module, resource));
  platform::FreeResource(loaded);
  return ok;
}

bool MusicPlayer::LoadImage(const uint8_t* image, size_t size) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked(image, size);
}

bool MusicPlayer::LoadLocked(const uint8_t* image, size_t size) {
  StopLocked();
  // A stream that would not stop or close still holds the buffers about to be freed.
  DropStream();
  FreeBuffers();
  loopFlag_ = 0;
  playingFlag_ = 0;
  if (image == nullptr || !BuildBuffers(image, size)) {
    FreeBuffers();
    return false;
  }
  SendGmSystemOn();
  return true;
}

bool MusicPlayer::BuildBuffers(const uint8_t* image, size_t size) {
  Chunk fmt;
  Chunk data;
  if (!FindChunks(image, size, &fmt, &data) || fmt.size < 12 || data.size < 4) {
    return false;
  }
  const uint32_t timeDivision = ReadLe32(fmt.body);
  const uint32_t maxBufferSize = ReadLe32(fmt.body + 4);
  const uint32_t flags = ReadLe32(fmt.body + 8);
  const uint32_t count = ReadLe32(data.body);
  // Everything that sizes the block is tested before it is allocated.
  if (count == 0 || count > (data.size - 4) / 8 || maxBufferSize % 4 != 0 ||
      maxBufferSize < kMinBufferSize || maxBufferSize > kMaxBufferSize) {
    return false;
  }
  // Headers stay 8-byte aligned whatever the event space.
  const uint64_t stride = sizeof(MIDIHDR) + ((static_cast<uint64_t>(maxBufferSize) + 7) & ~7ull);
  if (static_cast<uint64_t>(count) * stride > kMaxBlockBytes) {
    return false;
  }
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(count * stride)]);
  if (!block) {
    return false;
  }

  uint64_t ticks = 0;
  uint64_t pos = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (data.size - pos < 8) {
      return false;
    }
    const uint32_t n = ReadLe32(data.body + pos + 4);
    pos += 8;
    if (n > data.size - pos) {
      return false;
    }
    const uint8_t* const stored = data.body + pos;
    uint8_t* const space = block.get() + i * stride + sizeof(MIDIHDR);
    int64_t valid;
    if ((flags & kFlagNoStreamId) != 0) {
      valid = ExpandEvents(stored, n, space, maxBufferSize, &ticks);
    } else {
      valid = (n <= maxBufferSize && CheckStreamEvents(stored, n, &ticks)) ? int64_t{n} : -1;
      if (valid >= 0) {
        std::memcpy(space, stored, n);
      }
    }
    if (valid < 0) {
      return false;
    }
    MIDIHDR* const header = new (block.get() + i * stride) MIDIHDR;
    header->lpData = reinterpret_cast<char*>(space);
    header->dwBufferLength = maxBufferSize;
    header->dwBytesRecorded = static_cast<uint32_t>(valid);
    pos += n;
  }

  block_ = std::move(block);
  stride_ = static_cast<size_t>(stride);
  timeDivision_ = timeDivision;
  maxBufferSize_ = maxBufferSize;
  formatFlags_ = flags;
  numBuffers_ = count;
  hasDuration_ = ticks > 0;
  return true;
}

MIDIHDR* MusicPlayer::Header(uint32_t index) const {
  return reinterpret_cast<MIDIHDR*>(block_.get() + index * stride_);
}

bool MusicPlayer::Play() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return PlayLocked();
}

bool MusicPlayer::PlayLocked() {
  const bool started = Start();
  if (started) {
    loopFlag_ = 1;
    // Buffers that all came back before the flags were up still repeat.
    if (doneCounter_ >= numBuffers_) {
      WakeRepeat();
    }
  }
  return started;
}

bool MusicPlayer::Start() {
  if (playingFlag_ != 0 || !block_) {
    return false;
  }
  if (loopFlag_ == 0 && !OpenStream()) {
    return false;
  }
  // Cleared before anything is queued, so a buffer that comes back at once still counts.
  doneCounter_ = 0;
  bool ok = true;
  const HMIDIOUT out = reinterpret_cast<HMIDIOUT>(stream_);
  for (uint32_t i = 0; i < numBuffers_ && ok; ++i) {
    MIDIHDR* const header = Header(i);
    ok = platform::midiOutPrepareHeader(out, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR &&
         platform::midiStreamOut(stream_, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR;
  }
  if (ok) {
    ok = platform::midiStreamRestart(stream_) == MMSYSERR_NOERROR;
  }
  if (!ok) {
    CloseStream();
    return false;
  }
  loopFlag_ = 0;
  playingFlag_ = 1;
  return true;
}

bool MusicPlayer::Stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return StopLocked();
}

bool MusicPlayer::StopLocked() {
  if (playingFlag_ == 0) {
    return false;
  }
  // Down before the stream stops, so the buffers it hands back do not start the tune again.
  playingFlag_ = 0;
  loopFlag_ = 0;
  if (platform::midiStreamStop(stream_) != MMSYSERR_NOERROR) {
    return false;
  }
  CloseStream();
  return true;
}

bool MusicPlayer::OpenStream() {
  if (stream_ != nullptr) {
    DropStream();
  }
  deviceId_ = platform::MIDI_MAPPER;
  if (platform::midiStreamOpen(
          &stream_, &deviceId_, 1, reinterpret_cast<DWORD_PTR>(&MusicPlayer::OnBufferDone),
          reinterpret_cast<DWORD_PTR>(this), platform::CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    stream_ = nullptr;
    deviceId_ = platform::MIDI_MAPPER;
    return false;
  }
  platform::MIDIPROPTIMEDIV property;
  property.cbStruct = sizeof(property);
  property.dwTimeDiv = timeDivision_;
  if (platform::midiStreamProperty(stream_, reinterpret_cast<platform::BYTE*>(&property),
                                   platform::MIDIPROP_SET | platform::MIDIPROP_TIMEDIV) !=
      MMSYSERR_NOERROR) {
    DropStream();
    return false;
  }
  return true;
}

bool MusicPlayer::CloseStream() {
  if (stream_ == nullptr) {
    return false;
  }
  const HMIDIOUT out = reinterpret_cast<HMIDIOUT>(stream_);
  if (platform::midiOutReset(out) != MMSYSERR_NOERROR) {
    return false;
  }
  for (uint32_t i = 0; i < numBuffers_; ++i) {
    platform::midiOutUnprepareHeader(out, Header(i), sizeof(MIDIHDR));
  }
  const bool closed = platform::midiStreamClose(stream_) == MMSYSERR_NOERROR;
  // The output drops its stream even when closing answers with an error.
  stream_ = nullptr;
  deviceId_ = platform::MIDI_MAPPER;
  return closed;
}

void MusicPlayer::DropStream() {
  if (stream_ == nullptr || CloseStream()) {
    return;
  }
  if (stream_ != nullptr) {
    platform::midiStreamClose(stream_);
    stream_ = nullptr;
    deviceId_ = platform::MIDI_MAPPER;
  }
}

bool MusicPlayer::FreeBuffers() {
  const bool had = block_ != nullptr;
  block_.reset();
  numBuffers_ = 0;
  return had;
}

bool MusicPlayer::SendGmSystemOn() {
  HMIDIOUT out = nullptr;
  if (platform::midiOutOpen(&out, platform::MIDI_MAPPER, 0, 0, platform::CALLBACK_NULL) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  char message[6] = {'\xF0', '\x7E', '\x7F', '\x09', '\x01', '\xF7'};
  MIDIHDR header;
  header.lpData = message;
  header.dwBufferLength = sizeof(message);
  header.dwBytesRecorded = sizeof(message);
  if (platform::midiOutPrepareHeader(out, &header, sizeof(header)) != MMSYSERR_NOERROR) {
    platform::midiOutClose(out);
    return false;
  }
  if (platform::midiOutLongMsg(out, &header, sizeof(header)) != MMSYSERR_NOERROR) {
    platform::midiOutUnprepareHeader(out, &header, sizeof(header));
    platform::midiOutClose(out);
    return false;
  }
  const bool unprepared =
      platform::midiOutUnprepareHeader(out, &header, sizeof(header)) == MMSYSERR_NOERROR;
  platform::midiOutClose(out);
  return unprepared;
}

// On the stream's notification thread: only counts and looks at the flags. The repeat itself
// needs the stream's functions, which may not be called from here.
void MusicPlayer::OnBufferDone(HMIDIOUT, platform::UINT message, DWORD_PTR instance, DWORD_PTR,
                               DWORD_PTR) {
  if (message != platform::MOM_DONE || instance == 0) {
    return;
  }
  MusicPlayer* const player = reinterpret_cast<MusicPlayer*>(instance);
  const uint32_t done = player->doneCounter_.fetch_add(1) + 1;
  if (done >= player->numBuffers_ && player->loopFlag_ == 1 && player->playingFlag_ == 1) {
    player->WakeRepeat();
  }
}

void MusicPlayer::WakeRepeat() {
  wake_.fetch_add(1);
  wake_.notify_one();
}

void MusicPlayer::RunRepeats() {
  // Counted from the value at construction, so a wake before this thread first runs is kept.
  uint32_t seen = 0;
  while (!quit_) {
    wake_.wait(seen);
    seen = wake_.load();
    if (!quit_) {
      RepeatIfDue();
    }
  }
}

// The tune's last buffer came back: queue them all again, unless a stop came first.
void MusicPlayer::RepeatIfDue() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!hasDuration_ || loopFlag_ != 1 || playingFlag_ != 1 || doneCounter_ < numBuffers_) {
    return;
  }
  playingFlag_ = 0;
  if (!PlayLocked()) {
    // The stream is closed; the next Play opens a new one.
    loopFlag_ = 0;
  }
}

}  // namespace pv
