// SPDX-License-Identifier: GPL-3.0-or-later
// The stream sequencer on its own, with a sink that logs what reaches it and at which frame.
#include <gtest/gtest.h>

#include <memory>

#include "midi_fixtures.h"
#include "platform/sound/midi_sequencer.h"

namespace {

using platform::MIDIHDR;
using platform::MidiHeaderList;
using platform::MidiSequencer;
using pv::test::Bytes;
using pv::test::Event;
using pv::test::Long;
using pv::test::NoteOff;
using pv::test::NoteOn;
using pv::test::Tempo;

// Drives a MidiSequencer by hand and checks what it sends and on which output frame. Buffer packs
// stream events into a MIDIHDR, Rig pulls sound in chunks, and LogSink takes the synthesizer's
// place, stamping messages with the frames rendered so far. A test queues headers, calls Start,
// then Play, and compares the log with frames worked out by hand. The sequencer holds on to a
// header's address, so a Buffer has to outlive its stay in the queue.
constexpr int32_t kRate = 48000;

class LogSink : public platform::MidiSink {
 public:
  struct Entry {
    uint64_t frame;
    Bytes bytes;
  };
  void ShortMessage(const uint8_t* b, int32_t n) override {
    log.push_back({frame, Bytes(b, b + n)});
  }
  void SystemExclusive(const uint8_t* b, int32_t n) override {
    log.push_back({frame, Bytes(b, b + n)});
  }
  // Time moves only here, so an event gets its exact frame only if the sequencer renders up to it
  // before sending. With chunks of 256, a note due at 24000 falls inside the chunk that starts at
  // 23808 and needs 192 frames rendered first.
  void Render(float*, int32_t frames, int32_t) override { frame += frames; }
  void SetRate(int32_t) override {}

  uint64_t frame = 0;
  std::vector<Entry> log;
};

// A buffer of stream events; its data is exactly as long as the events, so reading past it
// shows under the address sanitizer.
struct Buffer {
  explicit Buffer(const std::vector<Event>& events) : Buffer(pv::test::Encode(events, true)) {}
  explicit Buffer(const Bytes& bytes) : data(std::make_unique<uint8_t[]>(bytes.size() + 1)) {
    std::copy(bytes.begin(), bytes.end(), data.get());
    header.lpData = reinterpret_cast<char*>(data.get());
    header.dwBufferLength = static_cast<uint32_t>(bytes.size());
    header.dwBytesRecorded = static_cast<uint32_t>(bytes.size());
  }
  std::unique_ptr<uint8_t[]> data;
  MIDIHDR header;
};

struct Rig {
  explicit Rig(uint32_t ticksPerQuarter = 96, int32_t lookAhead = 0) : sequencer(kRate, lookAhead) {
    sequencer.SetTimeDivision(ticksPerQuarter);
  }
  // Renders in output-sized chunks, collecting the buffers handed back.
  void Play(int64_t frames, int32_t chunk = 256) {
    std::vector<float> out(static_cast<size_t>(chunk) * 2);
    while (frames > 0) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(frames, chunk));
      sequencer.Render(sink, out.data(), n, 2, &finished);
      frames -= n;
    }
  }
  std::vector<uint64_t> FramesOf(uint8_t status) const {
    std::vector<uint64_t> frames;
    for (const auto& e : sink.log) {
      // Matches the whole status byte, so 0x90 finds note-ons of the first channel only.
      if (!e.bytes.empty() && e.bytes[0] == status) {
        frames.push_back(e.frame);
      }
    }
    return frames;
  }
  MidiSequencer sequencer;
  LogSink sink;
  MidiHeaderList finished;
};

TEST(MidiSequencer, TicksBecomeFramesByTempoAndTimeDivision) {
  struct Case {
    const char* what;
    uint32_t ticksPerQuarter;
    std::vector<Event> events;
    std::vector<uint64_t> noteFrames;
  };
  // Frames are ticks / ticksPerQuarter * tempo in seconds * 48000. 48 ticks of 48 at 400000 us
  // give 19200; in the third case 24000 at the old tempo plus 12000 at the new give 36000. In the
  // last, a tick is 3428.57 frames: rounding each one down would put the seventh note at 23996
  // instead of 24000.
  const Case cases[] = {
      {"no tempo event: 500000 us a quarter", 96, {{0, NoteOn(60)}, {96, NoteOn(62)}}, {0, 24000}},
      {"tempo event first",
       48,
       {{0, Tempo(400000)}, {0, NoteOn(60)}, {48, NoteOn(62)}},
       {0, 19200}},
      {"tempo change takes effect at its own time",
       48,
       {{0, NoteOn(60)}, {48, Tempo(250000)}, {48, NoteOn(62)}},
       {0, 36000}},
      {"fractions of a frame carry over instead of drifting",
       7,
       {{1, NoteOn(1)},
        {1, NoteOn(2)},
        {1, NoteOn(3)},
        {1, NoteOn(4)},
        {1, NoteOn(5)},
        {1, NoteOn(6)},
        {1, NoteOn(7)}},
       {3428, 6857, 10285, 13714, 17142, 20571, 24000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.ticksPerQuarter);
    Buffer buffer(c.events);
    rig.sequencer.Queue(&buffer.header);
    rig.sequencer.Start();
    rig.Play(kRate * 2);
    EXPECT_EQ(rig.FramesOf(0x90), c.noteFrames);
    EXPECT_EQ(rig.finished.count, 1u);
  }
}

TEST(MidiSequencer, SendsShortMessagesWithSevenBitDataAndIgnoresTheRest) {
  struct Case {
    const char* what;
    uint32_t word;
    Bytes sent;  // empty: nothing reaches the synthesizer
  };
  // The low byte of the word is the status, the next two are data, and the top byte holds the
  // event type and flags. A data byte of 0xFF comes out as 0x7F, and 0x3C40 is dropped because its
  // low byte, 0x40, has no high bit.
  const Case cases[] = {
      {"note on, data bytes masked", 0x00FFFF90, {0x90, 0x7F, 0x7F}},
      {"program change has one data byte", 0x0000FFC5, {0xC5, 0x7F}},
      {"callback flag is ignored", 0x40000000 | NoteOn(64, 90), {0x90, 64, 90}},
      {"no status byte", 0x00003C40, {}},
      {"no-op event", 0x02000000 | NoteOn(60), {}},
      {"unknown short event type", 0x07000000 | NoteOn(60), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    Buffer buffer(std::vector<Event>{{0, c.word}});
    rig.sequencer.Queue(&buffer.header);
    rig.sequencer.Start();
    rig.Play(256);
    if (c.sent.empty()) {
      EXPECT_TRUE(rig.sink.log.empty());
    } else {
      ASSERT_EQ(rig.sink.log.size(), 1u);
      EXPECT_EQ(rig.sink.log[0].bytes, c.sent);
    }
  }
}

TEST(MidiSequencer, LongEventsAreSentOnlyAsWholeSystemExclusiveMessages) {
  const Bytes gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  Bytes big(100, 0x11);
  big.front() = 0xF0;
  big.back() = 0xF7;
  Rig rig;
  Buffer buffer(std::vector<Event>{
      Long(0, platform::MEVT_LONGMSG, gmOn),                      // sent: 6 bytes, not the fill
      Long(0, platform::MEVT_LONGMSG, {0x41, 0x10, 0xF7}),        // no F0: not sent
      Long(0, platform::MEVT_LONGMSG, {0xF0, 0x41, 0x10}),        // no F7: not sent
      Long(0, platform::MEVT_COMMENT, {0xF0, 0x01, 0xF7}),        // comment: ignored
      Long(0, platform::MEVT_VERSION, {0xF0, 0x01, 0x02, 0xF7}),  // version: ignored
      {0, 0x02000000},                                            // no-op
      Long(96, platform::MEVT_LONGMSG, big),                      // too big to read ahead
      {0, NoteOn(60)},                                            // read after it, in place
  });
  rig.sequencer.Queue(&buffer.header);
  rig.sequencer.Start();
  rig.Play(kRate);
  // Three of the eight events get through. The last note shares tick 96 with the large message,
  // 24000 frames in, and must not overtake it.
  ASSERT_EQ(rig.sink.log.size(), 3u);
  EXPECT_EQ(rig.sink.log[0].bytes, gmOn);
  EXPECT_EQ(rig.sink.log[0].frame, 0u);
  EXPECT_EQ(rig.sink.log[1].bytes, big);
  EXPECT_EQ(rig.sink.log[1].frame, 24000u);
  EXPECT_EQ(rig.sink.log[2].bytes, (Bytes{0x90, 60, 100}));
  EXPECT_EQ(rig.sink.log[2].frame, 24000u);
}

TEST(MidiSequencer, BufferQueuedAgainWithinTheLookAheadFollowsWithoutAGap) {
  Rig rig(48);
  Buffer buffer(std::vector<Event>{{0, Tempo(400000)}, {0, NoteOn(60)}, {48, NoteOff(60)}});
  rig.sequencer.Queue(&buffer.header);
  rig.sequencer.Start();
  // The buffer comes back a look-ahead (a fifth of a second) before its last event sounds.
  rig.Play(19200 - 9600);
  // The pass lasts 48 ticks at 400000 us, 19200 frames, so the header is back while the note-off
  // is still 9600 frames away.
  ASSERT_EQ(rig.finished.count, 1u);
  EXPECT_EQ(rig.FramesOf(0x80), std::vector<uint64_t>{});
  rig.finished.Pop();
  rig.sequencer.Queue(&buffer.header);
  rig.Play(19200 * 3);
  // The second pass counts its time from the last event of the first, not from the moment of
  // queuing: its note starts at 19200, not at 9600.
  EXPECT_EQ(rig.FramesOf(0x90), (std::vector<uint64_t>{0, 19200}));
  EXPECT_EQ(rig.FramesOf(0x80), (std::vector<uint64_t>{19200, 38400}));
  // The tempo of the first pass holds in the second.
  EXPECT_EQ(rig.sequencer.Tempo(), 400000u);
}

TEST(MidiSequencer, BufferQueuedTooLateStartsAtOnceAndKeepsItsSpacing) {
  Rig rig(96);
  Buffer first(std::vector<Event>{{0, NoteOn(60)}});
  Buffer late(std::vector<Event>{{0, NoteOn(62)}, {96, NoteOn(64)}});
  rig.sequencer.Queue(&first.header);
  rig.sequencer.Start();
  rig.Play(30000);
  rig.sequencer.Queue(&late.header);
  rig.Play(30000);
  // The first buffer's time ended at frame 0, so counting on from there would put the late notes
  // at 0 and 24000, both already past. The late buffer's time starts at 30000 instead, and its 96
  // ticks bring the second note to 54000.
  EXPECT_EQ(rig.FramesOf(0x90), (std::vector<uint64_t>{0, 30000, 54000}));
}

TEST(MidiSequencer, StopHandsBackEveryQueuedBufferInOrderAndStartsOver) {
  Rig rig(96);
  // 960 ticks are ten quarters, 240000 frames, so this buffer is unfinished when Stop comes and
  // the other two wait behind it.
  Buffer a(std::vector<Event>{{0, NoteOn(60)}, {960, NoteOff(60)}});
  Buffer b(std::vector<Event>{{0, NoteOn(62)}});
  Buffer c(std::vector<Event>{{0, NoteOn(64)}});
  for (Buffer* x : {&a, &b, &c}) {
    rig.sequencer.Queue(&x->header);
  }
  rig.Play(1000);
  EXPECT_TRUE(rig.sink.log.empty()) << "nothing plays before the start";
  rig.sequencer.Start();
  rig.Play(1000);
  MidiHeaderList handedBack;
  rig.sequencer.Stop(&handedBack);
  EXPECT_EQ(handedBack.Pop(), &a.header);
  EXPECT_EQ(handedBack.Pop(), &b.header);
  EXPECT_EQ(handedBack.Pop(), &c.header);
  EXPECT_TRUE(handedBack.Empty());
  EXPECT_EQ(rig.sequencer.Position(), 0u);
  EXPECT_EQ(rig.sequencer.QueuedBuffers(), 0u);
}

TEST(MidiSequencer, DamagedBufferEndsWhereItsEventsStopMakingSense) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The top bit of the word marks a long event and the low 24 bits hold its length, here 0x10.
  Bytes truncatedLong = pv::test::Encode({{0, NoteOn(60)}, {0, 0x80000010}}, true);
  truncatedLong.insert(truncatedLong.end(), {0xF0, 0x01, 0x02, 0x03});  // 16 declared, 4 there
  Bytes halfEvent = pv::test::Encode({{0, NoteOn(60)}}, true);
  // An event takes 12 bytes for its time, stream id and word, so six are too few to read one.
  halfEvent.insert(halfEvent.end(), {0, 0, 0, 0, 0, 0});
  const Case cases[] = {{"long block past the end", truncatedLong},
                        {"half an event at the end", halfEvent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    Buffer buffer(c.bytes);
    rig.sequencer.Queue(&buffer.header);
    rig.sequencer.Start();
    rig.Play(1024);
    ASSERT_EQ(rig.sink.log.size(), 1u);
    // A buffer that ends early still has to be handed back, or its owner would wait for it
    // forever.
    EXPECT_EQ(rig.finished.count, 1u);
  }
}

}  // namespace
