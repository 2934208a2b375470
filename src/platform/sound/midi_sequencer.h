#pragma once
// The sequencer of a MIDI stream: plays the queued buffers of stream events in order, at the
// exact output frame each event falls on, following the tempo events and the ticks per quarter
// note. It runs inside the output's render, so its clock is the audio itself. Events are read a
// little ahead of the audio, which hands a buffer back before its last notes sound: a buffer
// queued again within that look-ahead plays on without a gap.
#include <cstdint>
#include <vector>

#include "platform/sound/midi.h"
#include "platform/sound/midi_sink.h"

namespace platform {

// Buffers chained through their lpNext, so queuing never allocates.
struct MidiHeaderList {
  MIDIHDR* head = nullptr;
  MIDIHDR* tail = nullptr;
  uint32_t count = 0;

  void Push(MIDIHDR* header);
  MIDIHDR* Pop();
  bool Empty() const { return head == nullptr; }
};

class MidiSequencer {
 public:
  static constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
  static constexpr uint32_t kDefaultTimeDivision = 96;

  // `lookAheadFrames` 0 means a fifth of a second.
  explicit MidiSequencer(int32_t rate, int32_t lookAheadFrames = 0);

  void SetTimeDivision(uint32_t ticksPerQuarter);
  uint32_t TimeDivision() const { return timeDivision_; }
  uint32_t Tempo() const { return tempo_; }
  int32_t Rate() const { return rate_; }

  void Queue(MIDIHDR* header);
  uint32_t QueuedBuffers() const { return queue_.count; }

  void Start() { running_ = true; }
  bool Running() const { return running_; }
  // Running with events still to play: the stream will sound without being asked again.
  bool Busy() const { return running_ && (queue_.count > 0 || ringCount_ > 0 || blocked_); }
  // Ends playing and moves every queued buffer, in order, into `handedBack`; the stream's
  // position goes back to 0, the tempo stays.
  void Stop(MidiHeaderList* handedBack);

  // Plays `frames` frames of interleaved output: every event that falls inside goes to `sink`
  // at its frame, and the sink renders between them. Buffers whose events have all been read
  // are appended to `finished`.
  void Render(MidiSink& sink, float* out, int32_t frames, int32_t channels,
              MidiHeaderList* finished);

  // Frames played since the stream started.
  uint64_t Position() const { return time_; }

 private:
  static constexpr int32_t kInlineBytes = 64;
  static constexpr size_t kRingSize = 2048;

  // An event read ahead of the audio, waiting for its frame.
  struct Scheduled {
    uint64_t due = 0;
    int32_t size = 0;  // bytes of message
    bool sysex = false;
    uint8_t bytes[kInlineBytes] = {};
  };

  void Fill(MidiSink& sink, MidiHeaderList* finished);
  int32_t EmitDue(MidiSink& sink);
  void FinishCurrent(MidiHeaderList* finished);

  int32_t rate_;
  uint64_t lookAhead_;
  uint32_t timeDivision_ = kDefaultTimeDivision;
  uint32_t tempo_ = kDefaultTempo;
  bool running_ = false;

  MidiHeaderList queue_;
  uint32_t offset_ = 0;  // into the first queued buffer

  uint64_t time_ = 0;     // frames played since the start
  uint64_t cursor_ = 0;   // the frame of the last event read
  uint64_t carry_ = 0;    // the part of a frame the conversion of ticks left over
  bool blocked_ = false;  // a long message too big to read ahead waits for its frame
  uint64_t blockedDue_ = 0;

  std::vector<Scheduled> ring_;
  size_t ringHead_ = 0;
  size_t ringCount_ = 0;
};

// The bytes a short message really uses: 1 to 3, or 0 for none (no status, or a stray
// system-exclusive status).
int32_t ShortMessageLength(uint8_t status);

}  // namespace platform
