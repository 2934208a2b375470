// The MIDI stream and long-message outputs over the sequencer and the synthesizer.
//
// One lock guards everything: the open stream, its sequencer and queue, the buffers' flags and
// the sink. The audio thread takes it once per render; the game thread only for a moment per
// call. Finished buffers go to the stream's notification thread, which reports each with
// MOM_DONE without holding the lock, so the game may call the output again from any thread but
// that one.
#include "platform/sound/midi.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi_sequencer.h"
#include "platform/sound/midi_sink.h"
#include "platform/sound/volume.h"

namespace platform {
namespace {

// The synthesizer is made at the output's usual rate and follows the real one when a stream
// opens.
constexpr int32_t kSynthRate = 48000;

// The synthesizer renders this many frames at a time, ahead of the output, and the output's
// periods take them from there: one period is too short for its voices and reverb to stay in
// the processor's cache between two runs, and a few periods at once cost far less. The events
// still fall on their exact frames; what the game changes (a stop, a reset) is heard at most
// this much later, about 43 ms at 48 kHz.
constexpr int32_t kAheadFrames = 2048;

// dwReserved[0] of a header handed back but not yet reported: it may not be queued again yet.
constexpr DWORD_PTR kAwaitingReport = 1;

thread_local bool tInNotification = false;

struct Stream {
  explicit Stream(int32_t rate) : sequencer(rate) {}

  uintptr_t id = 0;
  MidiSequencer sequencer;
  int32_t channels = 2;
  int32_t sourceId = 0;
  MIDICALLBACK callback = nullptr;
  DWORD_PTR instance = 0;

  // Handed back and waiting for the notification thread (under the engine lock).
  MidiHeaderList toReport;
  uint64_t handedBack = 0;
  std::atomic<uint64_t> reported{0};
  std::atomic<uint32_t> signal{0};
  std::atomic<bool> quit{false};
  std::thread notifier;
};

// The sink while the music is off: the sequencer goes on through the tune and every message but
// the notes reaches the synthesizer, so the tune comes back in its right place and sound; but
// no note starts and nothing is synthesized.
class MutedSink final : public MidiSink {
 public:
  void SetTarget(MidiSink* target) { target_ = target; }
  void ShortMessage(const uint8_t* bytes, int32_t size) override {
    const uint8_t kind = bytes[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) {
      target_->ShortMessage(bytes, size);
    }
  }
  void SystemExclusive(const uint8_t* bytes, int32_t size) override {
    target_->SystemExclusive(bytes, size);
  }
  void Render(float*, int32_t, int32_t) override {}
  void SetRate(int32_t rate) override { target_->SetRate(rate); }
  bool MayRenderAhead() const override { return target_->MayRenderAhead(); }

 private:
  MidiSink* target_ = nullptr;
};

struct Engine {
  std::mutex mutex;
  std::unique_ptr<Stream> stream;
  std::vector<uintptr_t> outs;  // open long-message outputs
  uintptr_t nextId = 0x100;
  MidiSink* sink = nullptr;  // the synthesizer or the backend's recorder, once chosen
  MutedSink muted;           // in front of `sink` while the music is off
  bool musicOff = false;

  // The synthesizer's frames rendered ahead of the output (interleaved stereo).
  float ahead[kAheadFrames * 2] = {};
  int32_t aheadFrames = 0;  // rendered
  int32_t aheadUsed = 0;    // of those, already given to the output

  // The synthesizer, made once on a thread of its own.
  std::mutex loadMutex;
  std::condition_variable loaded;
  bool loadStarted = false;
  bool loadDone = false;
  std::thread loader;
  std::unique_ptr<MidiSink> synth;

  ~Engine() {
    if (loader.joinable()) {
      loader.join();
    }
    if (stream && stream->notifier.joinable()) {
      stream->quit = true;
      stream->signal.fetch_add(1);
      stream->signal.notify_all();
      stream->notifier.join();
    }
  }
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

HMIDISTRM ToStream(uintptr_t id) {
  return reinterpret_cast<HMIDISTRM>(id);
}
HMIDIOUT ToOut(uintptr_t id) {
  return reinterpret_cast<HMIDIOUT>(id);
}

// With the engine lock held.
Stream* FindStream(Engine& engine, uintptr_t id) {
  return (engine.stream && engine.stream->id == id) ? engine.stream.get() : nullptr;
}
bool IsOut(Engine& engine, uintptr_t id) {
  for (uintptr_t out : engine.outs) {
    if (out == id) {
      return true;
    }
  }
  return false;
}

// The synthesizer, waiting for the preload when it is still busy; nullptr without a soundfont.
MidiSink* WaitForSynth(Engine& engine) {
  PreloadMidiSynth();
  std::unique_lock<std::mutex> lock(engine.loadMutex);
  engine.loaded.wait(lock, [&] { return engine.loadDone; });
  return engine.synth.get();
}

// The sink the next output uses; nullptr when there is none. A backend that records the
// messages takes them from the synthesizer.
MidiSink* ChooseSink(Engine& engine) {
  MidiSink* const recorder = HasBackend() ? CurrentBackend().MidiRecorder() : nullptr;
  if (recorder != nullptr) {
    const std::lock_guard<std::mutex> lock(engine.mutex);
    engine.sink = recorder;
    return engine.sink;
  }
  MidiSink* const synth = WaitForSynth(engine);
  const std::lock_guard<std::mutex> lock(engine.mutex);
  if (engine.stream == nullptr || engine.sink == nullptr) {
    engine.sink = synth;
  }
  return engine.sink;
}

void AllNotesOff(MidiSink* sink) {
  if (sink == nullptr) {
    return;  // its recorder went with its backend
  }
  for (uint8_t channel = 0; channel < 16; ++channel) {
    const uint8_t sustainOff[3] = {static_cast<uint8_t>(0xB0 | channel), 64, 0};
    const uint8_t notesOff[3] = {static_cast<uint8_t>(0xB0 | channel), 123, 0};
    sink->ShortMessage(sustainOff, 3);
    sink->ShortMessage(notesOff, 3);
  }
}

// With the engine lock held: marks the buffers played and gives them to the notification
// thread. Returns how many the stream has handed back in all.
uint64_t HandBack(Stream& stream, MidiHeaderList* list) {
  const bool report = stream.callback != nullptr;
  while (MIDIHDR* header = list->Pop()) {
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    if (report) {
      header->dwReserved[0] = kAwaitingReport;
      stream.toReport.Push(header);
      ++stream.handedBack;
    }
  }
  if (report) {
    stream.signal.fetch_add(1);
    stream.signal.notify_one();
  }
  return stream.handedBack;
}

void WaitUntilReported(Stream& stream, uint64_t target) {
  uint64_t seen = stream.reported.load();
  while (seen < target) {
    stream.reported.wait(seen);
    seen = stream.reported.load();
  }
}

void Notify(Engine* engine, Stream* stream) {
  tInNotification = true;
  for (;;) {
    const uint32_t seen = stream->signal.load();
    MIDIHDR* header;
    {
      const std::lock_guard<std::mutex> lock(engine->mutex);
      header = stream->toReport.Pop();
      if (header != nullptr) {
        header->dwReserved[0] = 0;
      }
    }
    if (header == nullptr) {
      if (stream->quit) {
        return;
      }
      stream->signal.wait(seen);
      continue;
    }
    stream->callback(reinterpret_cast<HMIDIOUT>(stream->id), MOM_DONE, stream->instance,
                     reinterpret_cast<DWORD_PTR>(header), 0);
    stream->reported.fetch_add(1);
    stream->reported.notify_all();
  }
}

// With the engine lock held: the sequencer and the sink play `frames` frames into `out`.
void RenderNow(Engine& engine, float* out, int32_t frames) {
  engine.muted.SetTarget(engine.sink);
  MidiSink& sink = engine.musicOff ? static_cast<MidiSink&>(engine.muted) : *engine.sink;
  if (!engine.stream) {
    sink.Render(out, frames, 2);
    return;
  }
  Stream& stream = *engine.stream;
  MidiHeaderList finished;
  stream.sequencer.Render(sink, out, frames, stream.channels, &finished);
  if (!finished.Empty()) {
    HandBack(stream, &finished);
  }
}

// With the engine lock held: whether the stream or the synthesizer will sound on by itself.
bool Sounding(const Engine& engine) {
  return (engine.stream && engine.stream->sequencer.Busy()) || engine.sink->Sounding();
}

bool Render(void* user, float* out, int32_t frames) {
  Engine& engine = *static_cast<Engine*>(user);
  const std::lock_guard<std::mutex> lock(engine.mutex);
  if (engine.sink == nullptr) {
    return false;
  }
  const SoundLevel level = MusicLevel();
  if ((level == SoundLevel::Off) != engine.musicOff) {
    // The notes sounding when the music goes off end with it.
    engine.musicOff = level == SoundLevel::Off;
    if (engine.musicOff) {
      AllNotesOff(engine.sink);
    }
  }
  const float gain = LevelGain(level);
  if (!engine.sink->MayRenderAhead() || (engine.stream && engine.stream->channels != 2)) {
    // Recorded events keep the frames of the output that asked for them.
    if (gain == 1.0f) {
      RenderNow(engine, out, frames);
      return Sounding(engine);
    }
    const int32_t channels = engine.stream ? std::max(1, engine.stream->channels) : 2;
    constexpr int32_t kScratch = 2048;
    float scratch[kScratch];
    const int32_t chunk = std::max(1, kScratch / channels);
    for (int32_t done = 0; done < frames;) {
      const int32_t n = std::min(chunk, frames - done);
      std::fill(scratch, scratch + n * channels, 0.0f);
      RenderNow(engine, scratch, n);
      float* const into = out + static_cast<size_t>(done) * static_cast<size_t>(channels);
      for (int32_t i = 0; i < n * channels; ++i) {
        into[i] += scratch[i] * gain;
      }
      done += n;
    }
    return Sounding(engine);
  }
  while (frames > 0) {
    if (engine.aheadUsed == engine.aheadFrames) {
      std::fill(std::begin(engine.ahead), std::end(engine.ahead), 0.0f);
      RenderNow(engine, engine.ahead, kAheadFrames);
      engine.aheadFrames = kAheadFrames;
      engine.aheadUsed = 0;
    }
    const int32_t n = std::min(frames, engine.aheadFrames - engine.aheadUsed);
    const float* const from = engine.ahead + static_cast<size_t>(engine.aheadUsed) * 2;
    for (int32_t i = 0; i < n * 2; ++i) {
      out[i] += from[i] * gain;
    }
    engine.aheadUsed += n;
    out += static_cast<size_t>(n) * 2;
    frames -= n;
  }
  return Sounding(engine);
}

bool ValidHeader(const MIDIHDR* header, UINT headerSize) {
  return header != nullptr && headerSize == sizeof(MIDIHDR) && header->lpData != nullptr;
}

// Stops the stream, hands back what it holds and silences it; the lock is released before
// waiting for the reports, which the notification thread needs the lock to make.
MMRESULT StopStream(uintptr_t id) {
  Engine& engine = TheEngine();
  std::unique_lock<std::mutex> lock(engine.mutex);
  Stream* const stream = FindStream(engine, id);
  if (stream == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  MidiHeaderList handedBack;
  stream->sequencer.Stop(&handedBack);
  const uint64_t target = HandBack(*stream, &handedBack);
  AllNotesOff(engine.sink);
  lock.unlock();
  // The stream cannot close meanwhile: closing happens on this same (non-notification) thread
  // or on another game-side thread, which the game does not do.
  WaitUntilReported(*stream, target);
  return MMSYSERR_NOERROR;
}

}  // namespace

void PreloadMidiSynth() {
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.loadMutex);
  if (engine.loadStarted) {
    return;
  }
  engine.loadStarted = true;
  engine.loader = std::thread([&engine] {
    std::unique_ptr<MidiSink> synth = CreateFluidSink(SoundFontFile(), kSynthRate);
    const std::lock_guard<std::mutex> done(engine.loadMutex);
    engine.synth = std::move(synth);
    engine.loadDone = true;
    engine.loaded.notify_all();
  });
}

MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD outputs, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD open) {
  if (stream == nullptr || deviceId == nullptr || outputs != 1) {
    return MMSYSERR_INVALPARAM;
  }
  *stream = nullptr;
  if (*deviceId != MIDI_MAPPER && *deviceId != 0) {
    return MMSYSERR_BADDEVICEID;
  }
  if (open != CALLBACK_NULL && open != CALLBACK_FUNCTION) {
    return MMSYSERR_INVALFLAG;
  }
  if (open == CALLBACK_FUNCTION && callback == 0) {
    return MMSYSERR_INVALPARAM;
  }
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  Engine& engine = TheEngine();
  {
    const std::lock_guard<std::mutex> lock(engine.mutex);
    if (engine.stream) {
      return MMSYSERR_ALLOCATED;
    }
  }
  MidiSink* const sink = ChooseSink(engine);
  if (sink == nullptr) {
    return MMSYSERR_NODRIVER;
  }
  AudioFormat format;
  if (!AcquireAudioOutput(&format)) {
    return MMSYSERR_NODRIVER;
  }
  auto created = std::make_unique<Stream>(format.rate);
  created->channels = format.channels;
  if (open == CALLBACK_FUNCTION) {
    created->callback = reinterpret_cast<MIDICALLBACK>(callback);
    created->instance = instance;
  }
  Stream* const raw = created.get();
  {
    const std::lock_guard<std::mutex> lock(engine.mutex);
    if (engine.stream) {
      ReleaseAudioOutput();
      return MMSYSERR_ALLOCATED;
    }
    if (engine.sink == nullptr) {
      ReleaseAudioOutput();
      return MMSYSERR_NODRIVER;  // the recorder it chose has gone meanwhile
    }
    engine.sink->SetRate(format.rate);
    engine.aheadFrames = 0;
    engine.aheadUsed = 0;
    created->id = engine.nextId++;
    engine.stream = std::move(created);
  }
  if (raw->callback != nullptr) {
    raw->notifier = std::thread(&Notify, &engine, raw);
  }
  const int32_t source = AddAudioSource(&Render, &engine);
  if (source == 0) {
    midiStreamClose(ToStream(raw->id));
    return MMSYSERR_NOMEM;
  }
  {
    const std::lock_guard<std::mutex> lock(engine.mutex);
    raw->sourceId = source;
  }
  *stream = ToStream(raw->id);
  *deviceId = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamProperty(HMIDISTRM stream, BYTE* data, DWORD property) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  if (data == nullptr || property != (MIDIPROP_SET | MIDIPROP_TIMEDIV)) {
    return MMSYSERR_INVALPARAM;
  }
  MIDIPROPTIMEDIV timeDiv;
  std::memcpy(&timeDiv, data, sizeof timeDiv);
  // Only ticks per quarter note: none at all, or the SMPTE form of bit 15, cannot be played.
  if (timeDiv.cbStruct != sizeof(MIDIPROPTIMEDIV) || timeDiv.dwTimeDiv == 0 ||
      timeDiv.dwTimeDiv > 0x7FFF) {
    return MMSYSERR_INVALPARAM;
  }
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  Stream* const found = FindStream(engine, reinterpret_cast<uintptr_t>(stream));
  if (found == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  found->sequencer.SetTimeDivision(timeDiv.dwTimeDiv);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  if (!ValidHeader(header, headerSize)) {
    return MMSYSERR_INVALPARAM;
  }
  Engine& engine = TheEngine();
  std::unique_lock<std::mutex> lock(engine.mutex);
  Stream* const found = FindStream(engine, reinterpret_cast<uintptr_t>(stream));
  if (found == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  if ((header->dwFlags & MHDR_PREPARED) == 0) {
    return MIDIERR_UNPREPARED;
  }
  if ((header->dwFlags & MHDR_INQUEUE) != 0 || header->dwReserved[0] == kAwaitingReport) {
    return MIDIERR_STILLPLAYING;
  }
  if (header->dwBytesRecorded > header->dwBufferLength) {
    return MMSYSERR_INVALPARAM;
  }
  header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE | MHDR_ISSTRM;
  found->sequencer.Queue(header);
  // Outside the engine lock, which the mixer takes while the output holds its own.
  lock.unlock();
  WakeAudioOutput();
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM stream) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  Engine& engine = TheEngine();
  std::unique_lock<std::mutex> lock(engine.mutex);
  Stream* const found = FindStream(engine, reinterpret_cast<uintptr_t>(stream));
  if (found == nullptr) {
    return MMSYSERR_INVALHANDLE;
  }
  found->sequencer.Start();
  // Outside the engine lock, which the mixer takes while the output holds its own.
  lock.unlock();
  WakeAudioOutput();
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM stream) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  return StopStream(reinterpret_cast<uintptr_t>(stream));
}

MMRESULT midiStreamClose(HMIDISTRM stream) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  Engine& engine = TheEngine();
  std::unique_ptr<Stream> closing;
  MMRESULT result = MMSYSERR_NOERROR;
  uint64_t target = 0;
  {
    const std::lock_guard<std::mutex> lock(engine.mutex);
    if (FindStream(engine, reinterpret_cast<uintptr_t>(stream)) == nullptr) {
      return MMSYSERR_INVALHANDLE;
    }
    closing = std::move(engine.stream);
    MidiHeaderList handedBack;
    closing->sequencer.Stop(&handedBack);
    if (!handedBack.Empty()) {
      // Still playing: the buffers come back all the same, and the stream is dropped.
      result = MIDIERR_STILLPLAYING;
      AllNotesOff(engine.sink);
    }
    target = HandBack(*closing, &handedBack);
  }
  if (closing->sourceId != 0) {
    RemoveAudioSource(closing->sourceId);
  }
  ReleaseAudioOutput();
  if (closing->notifier.joinable()) {
    WaitUntilReported(*closing, target);
    closing->quit = true;
    closing->signal.fetch_add(1);
    closing->signal.notify_all();
    closing->notifier.join();
  }
  return result;
}

MMRESULT midiOutOpen(HMIDIOUT* out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD open) {
  (void)callback;
  (void)instance;
  if (out == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  *out = nullptr;
  if (deviceId != MIDI_MAPPER && deviceId != 0) {
    return MMSYSERR_BADDEVICEID;
  }
  if (open != CALLBACK_NULL) {
    return MMSYSERR_INVALFLAG;
  }
  Engine& engine = TheEngine();
  if (ChooseSink(engine) == nullptr) {
    return MMSYSERR_NODRIVER;
  }
  const std::lock_guard<std::mutex> lock(engine.mutex);
  const uintptr_t id = engine.nextId++;
  engine.outs.push_back(id);
  *out = ToOut(id);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT out, MIDIHDR* header, UINT headerSize) {
  if (!ValidHeader(header, headerSize)) {
    return MMSYSERR_INVALPARAM;
  }
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  if (!IsOut(engine, reinterpret_cast<uintptr_t>(out))) {
    return MMSYSERR_INVALHANDLE;
  }
  if ((header->dwFlags & MHDR_PREPARED) == 0) {
    return MIDIERR_UNPREPARED;
  }
  const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(header->lpData);
  const DWORD size = header->dwBufferLength;
  if (size >= 2 && bytes[0] == 0xF0 && bytes[size - 1] == 0xF7 && engine.sink != nullptr) {
    engine.sink->SystemExclusive(bytes, static_cast<int32_t>(size));
  }
  header->dwFlags |= MHDR_DONE;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT out) {
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  for (auto it = engine.outs.begin(); it != engine.outs.end(); ++it) {
    if (*it == reinterpret_cast<uintptr_t>(out)) {
      engine.outs.erase(it);
      return MMSYSERR_NOERROR;
    }
  }
  return MMSYSERR_INVALHANDLE;
}

namespace {

// What preparing and unpreparing a header both check once the engine's lock is held.
MMRESULT CheckHeaderCall(Engine& engine, HMIDIOUT out, const MIDIHDR* header, UINT headerSize) {
  if (!ValidHeader(header, headerSize)) {
    return MMSYSERR_INVALPARAM;
  }
  const uintptr_t id = reinterpret_cast<uintptr_t>(out);
  if (FindStream(engine, id) == nullptr && !IsOut(engine, id)) {
    return MMSYSERR_INVALHANDLE;
  }
  return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* header, UINT headerSize) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  if (const MMRESULT result = CheckHeaderCall(engine, out, header, headerSize);
      result != MMSYSERR_NOERROR) {
    return result;
  }
  header->dwFlags |= MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* header, UINT headerSize) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  if (const MMRESULT result = CheckHeaderCall(engine, out, header, headerSize);
      result != MMSYSERR_NOERROR) {
    return result;
  }
  if ((header->dwFlags & MHDR_INQUEUE) != 0 || header->dwReserved[0] == kAwaitingReport) {
    return MIDIERR_STILLPLAYING;
  }
  header->dwFlags &= ~MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT out) {
  if (tInNotification) {
    return MMSYSERR_ERROR;
  }
  const uintptr_t id = reinterpret_cast<uintptr_t>(out);
  Engine& engine = TheEngine();
  {
    const std::lock_guard<std::mutex> lock(engine.mutex);
    if (FindStream(engine, id) == nullptr) {
      if (!IsOut(engine, id)) {
        return MMSYSERR_INVALHANDLE;
      }
      AllNotesOff(engine.sink);
      return MMSYSERR_NOERROR;
    }
  }
  return StopStream(id);
}

void ForgetMidiSink(MidiSink* sink) {
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  if (engine.sink == sink) {
    engine.sink = nullptr;
  }
}

uint32_t MidiQueuedBuffers() {
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  return engine.stream ? engine.stream->sequencer.QueuedBuffers() : 0;
}

int32_t MidiStreamRate() {
  Engine& engine = TheEngine();
  const std::lock_guard<std::mutex> lock(engine.mutex);
  return engine.stream ? engine.stream->sequencer.Rate() : 0;
}

}  // namespace platform
