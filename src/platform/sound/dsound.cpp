/*
 * Plays sound buffers in the DirectSound manner over the program's shared audio output.
 * DirectSoundCreate acquires that output and registers a Device as one source; the device creates
 * buffers and, in Render, has its attached SecondaryBuffers add their samples. Bytes written
 * between Lock and Unlock are converted to the output's rate and channels on the game side, so the
 * mixer has little left to do per sample. Commands travel to the audio thread under a mutex it
 * merely try-locks, with sequence numbers telling whether they have been seen. A buffer must be
 * detached from the device before its samples are swapped or its memory is freed.
 */
#include "platform/sound/dsound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/pcm.h"
#include "platform/sound/volume.h"

namespace platform {
namespace {

constexpr int kMaxBuffers = 64;
constexpr uint64_t kUnitStep = uint64_t{1} << 32;  // play positions are 32.32 fixed point
// The longest buffer we hold, before and after conversion: about 175 s at 48 kHz.
constexpr uint64_t kMaxFrames = uint64_t{1} << 23;

// Rounds down: 1000 frames at 22050 Hz become 2176 at 48000 Hz. The product is formed in 64 bits
// before the division, and CreateSoundBuffer checks the frame count against kMaxFrames first, so
// it cannot overflow.
uint64_t ConvertedFrames(uint64_t frames, uint64_t fromRate, uint64_t toRate) {
  return frames * toRate / fromRate;
}

// Hundredths of a decibel to an amplitude factor, 20 dB being a factor of ten: 0 gives 1, -600
// gives about 0.5 and -2000 gives 0.1.
float CentibelsToGain(LONG centibels) {
  return std::pow(10.0f, static_cast<float>(centibels) / 2000.0f);
}

// Two gains in one word so the mixer never sees the left of one setting and the right of another.
uint64_t PackGains(float left, float right) {
  // The bit patterns are copied, not the values converted; left takes the low 32 bits and right
  // the high 32, which UnpackGains relies on.
  uint32_t l = 0;
  uint32_t r = 0;
  std::memcpy(&l, &left, sizeof l);
  std::memcpy(&r, &right, sizeof r);
  return uint64_t{l} | (uint64_t{r} << 32);
}

void UnpackGains(uint64_t packed, float* left, float* right) {
  const uint32_t l = static_cast<uint32_t>(packed);
  const uint32_t r = static_cast<uint32_t>(packed >> 32);
  std::memcpy(left, &l, sizeof l);
  std::memcpy(right, &r, sizeof r);
}

// Later code divides by nBlockAlign and nSamplesPerSec without looking, so this is where zero is
// kept out. The block size must agree with the other fields: 16-bit stereo has to say 4.
bool IsAcceptedPcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec > 0 &&
         f.nSamplesPerSec <= kMaxBufferRate && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

class Device;

// A buffer's samples in the output's format and rate, with the bytes and format they were made
// from. Buffers of one device that hold the same bytes in the same format share one: the two
// puffins' jumps are one sound, converted and kept once.
struct ConvertedSamples {
  // Together with raw this is the key FindConverted compares; samples is the result, interleaved
  // with the output's channel count.
  WAVEFORMATEX format{};
  std::vector<uint8_t> raw;
  std::vector<float> samples;
};

// The average byte rate and the extra size are left out, since neither changes how the bytes are
// converted.
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
         a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample &&
         a.nBlockAlign == b.nBlockAlign;
}

// The output stands for the primary buffer: it is always playing and takes no samples.
class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  // Takes a reference on the device, given back in Release, so the device outlives a primary
  // buffer the caller still holds.
  explicit PrimaryBuffer(Device* device);
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetPan(LONG*) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetVolume(LONG*) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetStatus(DWORD* status) override {
    if (status == nullptr) {
      return DSERR_INVALIDPARAM;
    }
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return DS_OK;
  }
  HRESULT Lock(DWORD, DWORD, LPVOID*, DWORD*, LPVOID*, DWORD*, DWORD) override {
    return DSERR_PRIOLEVELNEEDED;
  }
  HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

 private:
  Device* device_;
  ULONG refs_ = 1;
};

class SecondaryBuffer;

// The device is one source of the shared output; it mixes its buffers from a fixed table so
// the audio thread never allocates or waits.
class Device final : public IDirectSound {
 public:
  // The format is the one the output really opened with, and it stays fixed for the device's life;
  // buffers convert to it. The new device also takes over the caller's AcquireAudioOutput, which
  // the last Release pairs.
  explicit Device(const AudioFormat& format) : format_(format) {}

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      // Removing the source comes first because it waits until the mixer has left Render; deleting
      // earlier would free the slot table under the audio thread. Buffers hold references, so none
      // is left by now. An id of 0, from a failed registration, is ignored.
      RemoveAudioSource(sourceId_);
      ReleaseAudioOutput();
      delete this;
    }
    return left;
  }
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                            void* outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
      return DSERR_INVALIDPARAM;
    }
    // Stored so that CreateSoundBuffer can tell a level was set: it refuses while this is still 0.
    level_ = level;
    return DS_OK;
  }

  void SetSourceId(int32_t id) { sourceId_ = id; }
  const AudioFormat& Format() const { return format_; }
  uint64_t MixedFrames() const { return mixedFrames_.load(std::memory_order_relaxed); }

  bool Attach(SecondaryBuffer* buffer, int* slot);
  // Detach hides a buffer from the mixer but keeps its slot reserved, so Convert can put it back
  // with Reattach at the same index. Giving the slot up for good takes Detach and then FreeSlot,
  // in that order.
  void Detach(int slot);
  void Reattach(int slot, SecondaryBuffer* buffer) { slots_[slot].store(buffer); }
  void FreeSlot(int slot) { used_[slot] = false; }

  // Converted samples another buffer of this device made from the same bytes, if one still
  // holds them; Remember offers new ones to the next buffer.
  std::shared_ptr<const ConvertedSamples> FindConverted(const WAVEFORMATEX& format,
                                                        const std::vector<uint8_t>& raw) {
    const std::lock_guard<std::mutex> lock(convertedMutex_);
    for (const std::weak_ptr<const ConvertedSamples>& known : converted_) {
      // Holding a strong reference during the comparison keeps the samples alive even if their
      // last buffer would let them go meanwhile.
      std::shared_ptr<const ConvertedSamples> held = known.lock();
      // The bytes are compared in full, not by a hash, so a match is exact; the cheap format test
      // runs first.
      if (held != nullptr && SameFormat(held->format, format) && held->raw == raw) {
        return held;
      }
    }
    return nullptr;
  }
  void Remember(const std::shared_ptr<const ConvertedSamples>& converted) {
    const std::lock_guard<std::mutex> lock(convertedMutex_);
    // Dead entries are dropped on each insertion, which keeps the list from growing with every
    // Unlock that converts new bytes.
    std::erase_if(converted_, [](const std::weak_ptr<const ConvertedSamples>& known) {
      return known.expired();
    });
    converted_.push_back(converted);
  }

  static bool Render(void* user, float* out, int32_t frames);

 private:
  // Private, so the object can be destroyed only through Release.
  ~Device() override = default;

  AudioFormat format_;
  int32_t sourceId_ = 0;
  ULONG refs_ = 1;
  DWORD level_ = 0;
  // Reservations, read and written by the game side alone; the mixer looks only at slots_, where
  // null means nothing to play.
  bool used_[kMaxBuffers] = {};
  std::array<std::atomic<SecondaryBuffer*>, kMaxBuffers> slots_{};
  // Odd while the audio thread is inside Render, so Detach can wait for one pass to end.
  std::atomic<uint64_t> mixPass_{0};
  std::atomic<uint64_t> mixedFrames_{0};
  std::mutex convertedMutex_;  // the game side only
  std::vector<std::weak_ptr<const ConvertedSamples>> converted_;
};

// Two threads share this object. The game side owns the raw bytes and settings, the audio thread
// owns the play position and its own playing flags, and the two meet in shared_, in the atomics
// for gain and step, and in the converted samples swapped while detached.
class SecondaryBuffer final : public IDirectSoundBuffer {
 public:
  SecondaryBuffer(Device* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
      : device_(device), flags_(flags), format_(format), raw_(bytes) {
    device_->AddRef();
    // Silence is the midpoint of the range: 8-bit PCM is unsigned, so that is 0x80, while 16-bit
    // PCM is signed and rests at 0. The vector keeps this size for good, which keeps the pointers
    // Lock hands out valid.
    std::memset(raw_.data(), format_.wBitsPerSample == 8 ? 0x80 : 0, raw_.size());
    UpdateGains();
    UpdateStep();
  }

  // Joins the device's mix, holding silence until the first Unlock.
  bool Register() {
    // The slot has to exist before Convert runs, because Convert detaches and reattaches by its
    // index. On failure slot_ stays -1 and Release skips the detaching.
    if (!device_->Attach(this, &slot_)) {
      return false;
    }
    Convert();
    return true;
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      if (slot_ >= 0) {
        // Detach returns once no mixing pass can still be using this buffer. The device reference
        // goes last, since dropping it may delete the device whose table was just used.
        device_->Detach(slot_);
        device_->FreeSlot(slot_);
      }
      device_->Release();
      delete this;
    }
    return left;
  }

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    const DWORD play = PlayCursor();
    if (playCursor != nullptr) {
      *playCursor = play;
    }
    if (writeCursor != nullptr) {
      *writeCursor = play;
    }
    return DS_OK;
  }
  HRESULT GetFrequency(DWORD* frequency) override {
    if (frequency == nullptr) {
      return DSERR_INVALIDPARAM;
    }
    // Controls have to be asked for in the creation flags; without the flag, reading and setting
    // are both refused. Pan and volume follow the same rule.
    if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) {
      return DSERR_CONTROLUNAVAIL;
    }
    *frequency = RateInUse();
    return DS_OK;
  }
  HRESULT GetPan(LONG* pan) override {
    if (pan == nullptr) {
      return DSERR_INVALIDPARAM;
    }
    if ((flags_ & DSBCAPS_CTRLPAN) == 0) {
      return DSERR_CONTROLUNAVAIL;
    }
    *pan = pan_;
    return DS_OK;
  }
  HRESULT GetVolume(LONG* volume) override {
    if (volume == nullptr) {
      return DSERR_INVALIDPARAM;
    }
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) {
      return DSERR_CONTROLUNAVAIL;
    }
    *volume = volume_;
    return DS_OK;
  }
  // Right after Play, cmdSeq is ahead of ackSeq and the answer is playing, even though no callback
  // has run. Once the mixer has acknowledged, its own flag decides, so a one-shot that reached its
  // end reads as stopped.
  HRESULT GetStatus(DWORD* status) override {
    if (status == nullptr) {
      return DSERR_INVALIDPARAM;
    }
    bool playing = false;
    bool looping = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // Until the mixer has seen the last command, the command is the truth.
      playing = shared_.cmdSeq != shared_.ackSeq ? shared_.playing : shared_.mixPlaying;
      looping = shared_.looping;
    }
    *status = playing ? (DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, DWORD* audioBytes1, LPVOID* audioPtr2,
               DWORD* audioBytes2, DWORD flags) override {
    if (audioPtr1 == nullptr || audioBytes1 == nullptr) {
      return DSERR_INVALIDPARAM;
    }
    const DWORD size = static_cast<DWORD>(raw_.size());
    if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
      offset = PlayCursor();  // our buffers write where they play
    }
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
      bytes = size;
    }
    // Tested after the flags have replaced offset and bytes, so the values really used are the
    // ones checked.
    if (offset >= size || bytes == 0 || bytes > size) {
      return DSERR_INVALIDPARAM;
    }
    // The buffer is a ring: in 1000 bytes, locking 300 at offset 900 gives 100 bytes there and 200
    // from the start. Locking the entire buffer from an offset above 0 splits the same way.
    const DWORD first = std::min(bytes, size - offset);
    const DWORD second = bytes - first;
    // A range that wraps needs somewhere to report its second part; a caller passing null for it
    // is refused before any output is written.
    if (second != 0 && (audioPtr2 == nullptr || audioBytes2 == nullptr)) {
      return DSERR_INVALIDPARAM;
    }
    *audioPtr1 = raw_.data() + offset;
    *audioBytes1 = first;
    if (audioPtr2 != nullptr) {
      *audioPtr2 = second != 0 ? raw_.data() : nullptr;
    }
    if (audioBytes2 != nullptr) {
      *audioBytes2 = second;
    }
    // The pointers lead straight into raw_, which the mixer does not read, so what the caller
    // writes is not heard until Unlock converts it.
    locked_ = true;
    return DS_OK;
  }

  HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                 DWORD audioBytes2) override {
    // The second pointer may be null, as Lock gives it for a range that does not wrap. The byte
    // counts are only checked for range; the whole buffer is converted whatever they say.
    if (!locked_ || !Inside(audioPtr1, audioBytes1) ||
        (audioPtr2 != nullptr && !Inside(audioPtr2, audioBytes2))) {
      return DSERR_INVALIDPARAM;
    }
    locked_ = false;
    return Convert() ? DS_OK : DSERR_GENERIC;
  }

  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
    if (reserved1 != 0 || priority != 0) {
      return DSERR_INVALIDPARAM;
    }
    const bool looping = (flags & DSBPLAY_LOOPING) != 0;
    // PlayCursor takes mutex_ itself, and the mutex is not recursive, so this has to happen before
    // the lock below.
    const DWORD position = PlayCursor();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // The new number makes the mixer take over the flags on its next successful try-lock. The
      // position is left alone, so Play after Stop goes on from where the sound halted.
      ++shared_.cmdSeq;
      shared_.playing = true;
      shared_.looping = looping;
    }
    // Waking comes after the command is posted: a mixer that counts this wake then finds the
    // command too, and one that does not is kept from resting or is resumed.
    WakeAudioOutput();
    EffectStart start;
    // Points at the buffer's own bytes, not at a copy, and they are in the buffer's format rather
    // than the output's.
    start.data = raw_.data();
    start.bytes = static_cast<uint32_t>(raw_.size());
    start.pan = pan_;
    start.volume = volume_;
    start.frequency = RateInUse();
    start.position = position;
    start.looping = looping;
    start.audioFrame = device_->MixedFrames();
    start.time = timeGetTime();
    CurrentBackend().EffectStarted(start);
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD newPosition) override {
    if (newPosition >= raw_.size()) {
      return DSERR_INVALIDPARAM;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    ++shared_.cmdSeq;
    // Positions have their own number so that a Play or Stop, which raises only cmdSeq, does not
    // move the mixer back to an old position.
    ++shared_.posSeq;
    shared_.posFrame = ByteToFrame(newPosition);
    shared_.posByte = newPosition;
    return DS_OK;
  }

  HRESULT SetFrequency(DWORD frequency) override {
    if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) {
      return DSERR_CONTROLUNAVAIL;
    }
    // DSBFREQUENCY_ORIGINAL lies outside the permitted range and has to be let through separately;
    // RateInUse turns it into the format's rate.
    if (frequency != DSBFREQUENCY_ORIGINAL &&
        (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
      return DSERR_INVALIDPARAM;
    }
    frequency_ = frequency;
    UpdateStep();
    return DS_OK;
  }

  HRESULT SetPan(LONG pan) override {
    if ((flags_ & DSBCAPS_CTRLPAN) == 0) {
      return DSERR_CONTROLUNAVAIL;
    }
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) {
      return DSERR_INVALIDPARAM;
    }
    pan_ = pan;
    UpdateGains();
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) {
      return DSERR_CONTROLUNAVAIL;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
      return DSERR_INVALIDPARAM;
    }
    volume_ = volume;
    UpdateGains();
    return DS_OK;
  }

  HRESULT Stop() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++shared_.cmdSeq;
    // The mixer's position is kept, so this pauses rather than rewinds; SetCurrentPosition(0) is
    // what starts the sound over.
    shared_.playing = false;
    return DS_OK;
  }

  // Nothing to restore: the samples never leave memory.
  HRESULT Restore() override { return DS_OK; }

  // The audio thread: pick up the latest commands, add this buffer's samples, report back.
  // Returns whether the buffer is still playing.
  bool MixInto(float* out, int32_t frames, int32_t channels) {
    // If the game side holds the lock, this pass plays on with the previous commands, and the
    // unchanged applied numbers let the next pass catch up.
    if (mutex_.try_lock()) {
      if (shared_.cmdSeq != appliedCmd_) {
        appliedCmd_ = shared_.cmdSeq;
        playing_ = shared_.playing;
        looping_ = shared_.looping;
      }
      if (shared_.posSeq != appliedPos_) {
        appliedPos_ = shared_.posSeq;
        pos_ = shared_.posFrame << 32;
      }
      mutex_.unlock();
    }
    if (playing_) {
      Render(out, frames, channels);
    }
    if (mutex_.try_lock()) {
      // Acknowledges the command this pass applied, not the newest one. A command posted between
      // the two locks thus still counts as pending, and the game side keeps trusting it over this
      // report.
      shared_.ackSeq = appliedCmd_;
      shared_.ackPosSeq = appliedPos_;
      shared_.mixPlaying = playing_;
      shared_.mixFrame = pos_ >> 32;
      mutex_.unlock();
    }
    return playing_;
  }

 private:
  // What the game side commands and what the mixer last reported, under mutex_. The mixer
  // only ever try-locks it; a missed turn just waits for the next callback.
  struct Shared {
    // Sequence numbers are compared only for being equal or not, so wrapping round to 0 does no
    // harm.
    uint32_t cmdSeq = 0;
    bool playing = false;
    bool looping = false;
    uint32_t posSeq = 0;
    uint64_t posFrame = 0;
    DWORD posByte = 0;  // as set, so a pending position reads back exactly
    uint32_t ackSeq = 0;
    uint32_t ackPosSeq = 0;
    bool mixPlaying = false;
    uint64_t mixFrame = 0;
  };

  ~SecondaryBuffer() override = default;

  bool Inside(const void* p, DWORD bytes) const {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    // The count is compared with the room left after q rather than added to q, so a huge count
    // cannot overflow the pointer. A pointer at the very end passes with a count of 0.
    return q >= raw_.data() && q <= raw_.data() + raw_.size() &&
           bytes <= static_cast<size_t>(raw_.data() + raw_.size() - q);
  }

  DWORD PlayCursor() {
    // Callers must not hold mutex_ already.
    const std::lock_guard<std::mutex> lock(mutex_);
    return shared_.posSeq != shared_.ackPosSeq ? shared_.posByte : FrameToByte(shared_.mixFrame);
  }

  DWORD RateInUse() const {
    return frequency_ != DSBFREQUENCY_ORIGINAL ? frequency_ : format_.nSamplesPerSec;
  }

  // Both steps round down. In 16-bit mono at 22050 Hz, byte 1000 is source frame 500 and frame
  // 1088 at 48000 Hz; FrameToByte takes 1088 back to source frame 499, byte 998. That loss is why
  // a pending position is remembered in bytes.
  uint64_t ByteToFrame(DWORD byte) const {
    const uint64_t sourceFrame = byte / format_.nBlockAlign;
    return sourceFrame * static_cast<uint64_t>(device_->Format().rate) / format_.nSamplesPerSec;
  }

  DWORD FrameToByte(uint64_t frame) const {
    const uint64_t sourceFrame =
        frame * format_.nSamplesPerSec / static_cast<uint64_t>(device_->Format().rate);
    const uint64_t byte = sourceFrame * format_.nBlockAlign;
    // The last step of a pass can leave the mixer at or beyond the end before it wraps or stops;
    // the cursor then reads 0.
    return byte < raw_.size() ? static_cast<DWORD>(byte) : 0;
  }

  void UpdateGains() {
    const float volume = CentibelsToGain(volume_);
    // Panning lowers the far side and leaves the near one as it is: a pan of 1000 keeps right at
    // the volume and multiplies left by about 0.32.
    const float left = pan_ > 0 ? volume * CentibelsToGain(-pan_) : volume;
    const float right = pan_ < 0 ? volume * CentibelsToGain(pan_) : volume;
    gains_.store(PackGains(left, right), std::memory_order_relaxed);
  }

  void UpdateStep() {
    // The ratio is to the format's rate, not the output's, because the converted samples already
    // have the output's rate. A 22050 Hz buffer set to 44100 gets a step of exactly 2 frames and
    // sounds an octave higher.
    step_.store((uint64_t{RateInUse()} << 32) / format_.nSamplesPerSec, std::memory_order_relaxed);
  }

  // Converts the whole buffer to the output's format and rate, or takes the samples another
  // buffer made of the same bytes; the mixer then only adds.
  bool Convert() {
    const AudioFormat& out = device_->Format();
    std::shared_ptr<const ConvertedSamples> converted = device_->FindConverted(format_, raw_);
    if (converted == nullptr) {
      auto made = std::make_shared<ConvertedSamples>();
      made->format = format_;
      // A copy, since raw_ can be rewritten through a later Lock while other buffers still share
      // these samples under the old bytes.
      made->raw = raw_;
      const uint64_t sourceFrames = raw_.size() / format_.nBlockAlign;
      std::vector<float> atOwnRate;
      if (!ConvertSamples(sourceFrames, &atOwnRate)) {
        // Leaves before anything was swapped, so the previous samples stay in place.
        return false;
      }
      if (format_.nSamplesPerSec == static_cast<DWORD>(out.rate)) {
        made->samples = std::move(atOwnRate);
      } else {
        Resample(atOwnRate, sourceFrames, &made->samples);
      }
      // The device keeps a weak reference, so the samples live only as long as some buffer holds
      // them.
      device_->Remember(made);
      converted = std::move(made);
    }
    // The mixer may be reading the old samples; swap only while it cannot see this buffer.
    device_->Detach(slot_);
    // Detach has waited for the mixer, so the old samples may be freed here, on the game side, if
    // no other buffer shares them.
    converted_ = std::move(converted);
    frames_ =
        static_cast<uint64_t>(converted_->samples.size()) / static_cast<uint64_t>(out.channels);
    // A pass that ran meanwhile simply skipped this buffer. The play position was not touched, so
    // a playing sound goes on from there with the new samples.
    device_->Reattach(slot_, this);
    return true;
  }

  bool ConvertSamples(uint64_t sourceFrames, std::vector<float>* into) const {
    const int32_t channels = device_->Format().channels;
    // Sized by the output's channel count, not the source's, because everything after this step
    // works on the output's layout.
    into->assign(static_cast<size_t>(sourceFrames) * static_cast<size_t>(channels), 0.0f);
    return PcmToFloat(raw_.data(), sourceFrames, format_.wBitsPerSample, format_.nChannels,
                      channels, into->data());
  }

  // Linear interpolation from the buffer's rate to the output's.
  void Resample(const std::vector<float>& in, uint64_t inFrames, std::vector<float>* out) const {
    const uint64_t channels = static_cast<uint64_t>(device_->Format().channels);
    const uint64_t outRate = static_cast<uint64_t>(device_->Format().rate);
    const uint64_t inRate = format_.nSamplesPerSec;
    const uint64_t outFrames = ConvertedFrames(inFrames, inRate, outRate);
    out->assign(static_cast<size_t>(outFrames * channels), 0.0f);
    for (uint64_t j = 0; j < outFrames; ++j) {
      // Each position is computed afresh in whole numbers, so no rounding error builds up over a
      // long buffer. From 22050 to 48000 Hz, output frame 1 lies at 22050/48000, that is source
      // frame 0 and t of about 0.46.
      const uint64_t at = j * inRate;
      const uint64_t i = at / outRate;
      // The last source frame has no successor and is blended with itself. Taking 1 from inFrames
      // needs at least one frame, which CreateSoundBuffer ensures by its minimum size.
      const uint64_t next = std::min(i + 1, inFrames - 1);
      const float t = static_cast<float>(at % outRate) / static_cast<float>(outRate);
      for (uint64_t c = 0; c < channels; ++c) {
        const float a = in[static_cast<size_t>(i * channels + c)];
        const float b = in[static_cast<size_t>(next * channels + c)];
        (*out)[static_cast<size_t>(j * channels + c)] = a + (b - a) * t;
      }
    }
  }

  void Render(float* out, int32_t frames, int32_t channels) {
    float left = 0;
    float right = 0;
    // Gains and step are read once per call, so a change made during it is heard from the next
    // one.
    UnpackGains(gains_.load(std::memory_order_relaxed), &left, &right);
    const uint64_t step = step_.load(std::memory_order_relaxed);
    // At most 2^23 frames shifted by 32 stay well within 64 bits. With no frames the end is 0, and
    // the loop stops before it touches data, which may then be null.
    const uint64_t end = frames_ << 32;
    const float* data = converted_ != nullptr ? converted_->samples.data() : nullptr;
    for (int32_t i = 0; i < frames; ++i) {
      if (pos_ >= end) {
        if (looping_ && frames_ != 0) {
          // The remainder keeps the fraction: reaching 100.5 in a 100-frame loop continues at 0.5,
          // so the pitch holds steady across the seam. It also handles a step longer than the
          // whole buffer.
          pos_ %= end;
        } else {
          playing_ = false;
          pos_ = 0;  // a finished one-shot starts from the beginning next time
          return;
        }
      }
      const uint64_t frame = pos_ >> 32;
      const float* a = data + frame * static_cast<uint64_t>(channels);
      float* o = out + static_cast<ptrdiff_t>(i) * channels;
      // At the original rate the samples are added without interpolation, and any fraction left
      // from an earlier frequency is ignored.
      if (step == kUnitStep) {
        o[0] += a[0] * left;
        if (channels > 1) {
          o[1] += a[1] * right;
        }
      } else {
        // Another rate than the format's: linear interpolation towards the next frame.
        uint64_t next = frame + 1;
        if (next >= frames_) {
          // A loop blends its last frame into its first to avoid a click; a one-shot holds its
          // last frame.
          next = looping_ ? 0 : frame;
        }
        const float* b = data + next * static_cast<uint64_t>(channels);
        // The low 32 bits are the fraction of a frame: 0x80000000 divided by 2^32 is 0.5.
        const float t = static_cast<float>(static_cast<uint32_t>(pos_)) / 4294967296.0f;
        o[0] += (a[0] + (b[0] - a[0]) * t) * left;
        if (channels > 1) {
          o[1] += (a[1] + (b[1] - a[1]) * t) * right;
        }
      }
      pos_ += step;
    }
  }

  Device* device_;
  const DWORD flags_;
  const WAVEFORMATEX format_;
  std::vector<uint8_t> raw_;  // the buffer's bytes in its own format
  int slot_ = -1;
  ULONG refs_ = 1;
  bool locked_ = false;
  LONG volume_ = 0;
  LONG pan_ = 0;
  DWORD frequency_ = DSBFREQUENCY_ORIGINAL;

  // Read by the mixer; changed only while the buffer is detached.
  // Never written once made: a Lock and Unlock of this buffer converts into new ones, and a
  // buffer sharing the old keeps them.
  std::shared_ptr<const ConvertedSamples> converted_;
  uint64_t frames_ = 0;

  std::atomic<uint64_t> gains_{0};
  std::atomic<uint64_t> step_{kUnitStep};
  std::mutex mutex_;
  Shared shared_;

  // The mixer's own state.
  uint32_t appliedCmd_ = 0;
  uint32_t appliedPos_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  // In converted frames, 32.32 fixed point; not bytes and not source frames.
  uint64_t pos_ = 0;
};

PrimaryBuffer::PrimaryBuffer(Device* device) : device_(device) {
  device_->AddRef();
}

ULONG PrimaryBuffer::Release() {
  const ULONG left = --refs_;
  if (left == 0) {
    device_->Release();
    delete this;
  }
  return left;
}

HRESULT PrimaryBuffer::GetFrequency(DWORD* frequency) {
  if (frequency == nullptr) {
    return DSERR_INVALIDPARAM;
  }
  *frequency = static_cast<DWORD>(device_->Format().rate);
  return DS_OK;
}

bool Device::Attach(SecondaryBuffer* buffer, int* slot) {
  for (int i = 0; i < kMaxBuffers; ++i) {
    if (!used_[i]) {
      used_[i] = true;
      *slot = i;
      // Publishes the buffer to the audio thread, which may call MixInto from here on.
      slots_[i].store(buffer);
      return true;
    }
  }
  return false;
}

void Device::Detach(int slot) {
  // The slot is cleared before the pass count is read, so a pass that begins afterwards finds it
  // empty. An odd count, say 7, means a pass may already have loaded the pointer, and any change
  // from 7 shows it has ended. Called from within Render, this would wait for itself forever.
  slots_[slot].store(nullptr);
  const uint64_t pass = mixPass_.load();
  if ((pass & 1) != 0) {
    while (mixPass_.load() == pass) {
      std::this_thread::yield();
    }
  }
}

bool Device::Render(void* user, float* out, int32_t frames) {
  Device& device = *static_cast<Device*>(user);
  device.mixPass_.fetch_add(1);
  const int32_t channels = device.format_.channels;
  bool sounding = false;
  const float gain = LevelGain(EffectsLevel());
  if (gain == 1.0f) {
    for (std::atomic<SecondaryBuffer*>& slot : device.slots_) {
      if (SecondaryBuffer* buffer = slot.load()) {
        // The call stands on the left of the or, so a buffer is still mixed when an earlier one
        // has already reported sound.
        sounding = buffer->MixInto(out, frames, channels) || sounding;
      }
    }
  } else {
    // Turned down: the buffers play on (and end) as ever, into a scratch pass that is heard at
    // the player's level.
    constexpr int32_t kScratch = 2048;
    float scratch[kScratch];
    // With stereo output this is 1024 frames, so a 256-frame period takes one round; longer
    // requests are cut into pieces instead of needing a larger array.
    const int32_t chunk = std::max(1, kScratch / std::max(1, channels));
    for (int32_t done = 0; done < frames;) {
      const int32_t n = std::min(chunk, frames - done);
      // MixInto adds to what is there, so the scratch has to start from zero in each round.
      std::fill(scratch, scratch + n * channels, 0.0f);
      for (std::atomic<SecondaryBuffer*>& slot : device.slots_) {
        if (SecondaryBuffer* buffer = slot.load()) {
          sounding = buffer->MixInto(scratch, n, channels) || sounding;
        }
      }
      float* const into = out + static_cast<size_t>(done) * static_cast<size_t>(channels);
      for (int32_t i = 0; i < n * channels; ++i) {
        into[i] += scratch[i] * gain;
      }
      done += n;
    }
  }
  device.mixedFrames_.fetch_add(static_cast<uint64_t>(frames), std::memory_order_relaxed);
  // Even again: buffers are no longer touched, and a waiting Detach may go on.
  device.mixPass_.fetch_add(1);
  return sounding;
}

HRESULT Device::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) {
  if (buffer == nullptr) {
    return DSERR_INVALIDPARAM;
  }
  *buffer = nullptr;
  // Two descriptor sizes are accepted, and nothing past the format pointer is read, so the shorter
  // one needs no separate handling.
  if (desc == nullptr || outer != nullptr ||
      (desc->dwSize != 20 && desc->dwSize != sizeof(DSBUFFERDESC))) {
    return DSERR_INVALIDPARAM;
  }
  if (level_ == 0) {
    return DSERR_PRIOLEVELNEEDED;
  }
  if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) {
      return DSERR_INVALIDPARAM;
    }
    *buffer = new (std::nothrow) PrimaryBuffer(this);
    return *buffer != nullptr ? DS_OK : DSERR_OUTOFMEMORY;
  }
  if (desc->lpwfxFormat == nullptr) {
    return DSERR_INVALIDPARAM;
  }
  const WAVEFORMATEX format = *desc->lpwfxFormat;
  if (!IsAcceptedPcm(format)) {
    return DSERR_BADFORMAT;
  }
  // The lower bound guarantees one whole frame, which the resampling depends on.
  if (desc->dwBufferBytes < format.nBlockAlign || desc->dwBufferBytes > DSBSIZE_MAX) {
    return DSERR_INVALIDPARAM;
  }
  const uint64_t frames = desc->dwBufferBytes / format.nBlockAlign;
  // The size after conversion counts too: 2,000,000 frames at 8000 Hz would grow to 12,000,000 at
  // 48000 Hz, over the limit of 8,388,608. Testing the plain count first keeps the multiplication
  // small.
  if (frames > kMaxFrames || ConvertedFrames(frames, format.nSamplesPerSec,
                                             static_cast<uint64_t>(format_.rate)) > kMaxFrames) {
    return DSERR_OUTOFMEMORY;
  }
  auto* created =
      new (std::nothrow) SecondaryBuffer(this, desc->dwFlags, format, desc->dwBufferBytes);
  if (created == nullptr) {
    return DSERR_OUTOFMEMORY;
  }
  if (!created->Register()) {
    // The single reference is dropped, which deletes the buffer and gives back its hold on the
    // device.
    created->Release();
    return DSERR_OUTOFMEMORY;
  }
  *buffer = created;
  return DS_OK;
}

}  // namespace

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, void* outer) {
  if (directSound == nullptr || outer != nullptr) {
    return DSERR_INVALIDPARAM;
  }
  *directSound = nullptr;
  if (device != nullptr) {
    return DSERR_NODRIVER;  // only the default output exists
  }
  AudioFormat format;
  if (!AcquireAudioOutput(&format)) {
    return DSERR_NODRIVER;
  }
  auto* created = new (std::nothrow) Device(format);
  if (created == nullptr) {
    // No device exists yet to give the output back, so it is released directly; after this point
    // the device's own Release does it.
    ReleaseAudioOutput();
    return DSERR_OUTOFMEMORY;
  }
  const int32_t id = AddAudioSource(&Device::Render, created);
  if (id == 0) {
    created->Release();  // gives the output back
    return DSERR_ALLOCATED;
  }
  // The mixer may already be calling Render by now, which is fine because the id is read only in
  // the device's last Release.
  created->SetSourceId(id);
  *directSound = created;
  return DS_OK;
}

}  // namespace platform
