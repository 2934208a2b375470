// The MIDI stream output on the headless backend's virtual audio clock, its messages logged.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "midi_fixtures.h"
#include "platform/backends/headless/headless.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/midi.h"

namespace {

using namespace platform;
using pv::test::Bytes;
using pv::test::Event;
using pv::test::NoteOff;
using pv::test::NoteOn;

// Plays MIDI streams while the test moves a virtual clock, then compares the headless backend's
// log with the expected messages and frames. The fixture opens the stream paused, with Record as
// its callback and reports_ as the callback's instance; Queue prepares and submits a Buffer,
// midiStreamRestart starts it and Advance makes time pass. Finished headers can reach Record on
// another thread, so it fills Reports under the mutex and raises count last: a test that waits for
// count finds the rest in place. Buffers must live until they are handed back or the stream is
// closed.
struct Reports {
  std::mutex mutex;
  std::vector<MIDIHDR*> headers;
  std::vector<std::thread::id> threads;
  std::atomic<int> count{0};
  std::atomic<MMRESULT> outFromInside{MMSYSERR_NOERROR};
  bool tryOutFromInside = false;
};

void Record(HMIDIOUT out, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != MOM_DONE) {
    return;
  }
  Reports& reports = *reinterpret_cast<Reports*>(instance);
  MIDIHDR* const header = reinterpret_cast<MIDIHDR*>(param1);
  if (reports.tryOutFromInside) {
    // The call is made without holding the mutex, and its result is stored before count goes up,
    // so a test that has waited for count can read it.
    reports.outFromInside = midiStreamOut(reinterpret_cast<HMIDISTRM>(out), header, sizeof *header);
  }
  {
    const std::lock_guard<std::mutex> lock(reports.mutex);
    reports.headers.push_back(header);
    reports.threads.push_back(std::this_thread::get_id());
  }
  reports.count.fetch_add(1);
}

// The header points into data, so a copied Buffer would still refer to the original's bytes.
struct Buffer {
  explicit Buffer(const std::vector<Event>& events) : data(pv::test::Encode(events, true)) {
    header.lpData = reinterpret_cast<char*>(data.data());
    header.dwBufferLength = static_cast<DWORD>(data.size());
    header.dwBytesRecorded = static_cast<DWORD>(data.size());
  }
  Bytes data;
  MIDIHDR header;
};

class MidiStream : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &headless::Install(640, 480);
    backend_->RecordMidi(true);
    backend_->TakeMidiLog();
  }
  void TearDown() override {
    // A test that closes the stream itself sets stream_ to null, or it would be closed a second
    // time here.
    if (stream_ != nullptr) {
      midiStreamClose(stream_);
    }
  }
  // When the time division is refused the stream is already open, so stream_ is set and the caller
  // still has to close it.
  MMRESULT Open(uint32_t timeDivision = 96) {
    UINT device = MIDI_MAPPER;
    const MMRESULT r = midiStreamOpen(&stream_, &device, 1, reinterpret_cast<DWORD_PTR>(&Record),
                                      reinterpret_cast<DWORD_PTR>(&reports_), CALLBACK_FUNCTION);
    if (r != MMSYSERR_NOERROR) {
      return r;
    }
    MIDIPROPTIMEDIV property;
    property.dwTimeDiv = timeDivision;
    return midiStreamProperty(stream_, reinterpret_cast<BYTE*>(&property),
                              MIDIPROP_SET | MIDIPROP_TIMEDIV);
  }
  // A header must be prepared before it goes out. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void Queue(Buffer* buffer) {
    HMIDIOUT out = reinterpret_cast<HMIDIOUT>(stream_);
    ASSERT_EQ(midiOutPrepareHeader(out, &buffer->header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiStreamOut(stream_, &buffer->header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
  }

  headless::HeadlessBackend* backend_ = nullptr;
  HMIDISTRM stream_ = nullptr;
  Reports reports_;
};

TEST_F(MidiStream, OpeningRefusesWhatItCannotPlay) {
  struct Case {
    const char* what;
    uint32_t timeDivision;
  };
  const Case cases[] = {{"no ticks per quarter note", 0}, {"SMPTE time", 0x8000 | 0x1928}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.timeDivision), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiStreamClose(stream_), MMSYSERR_NOERROR);
    stream_ = nullptr;
  }
  // No stream is open at this point, so the next two refusals come from their own arguments: two
  // devices instead of one, then a device number that is not accepted. The third is refused
  // because the output is taken.
  HMIDISTRM other = nullptr;
  UINT device = MIDI_MAPPER;
  EXPECT_EQ(midiStreamOpen(&other, &device, 2, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  device = 3;
  EXPECT_EQ(midiStreamOpen(&other, &device, 1, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  device = MIDI_MAPPER;
  EXPECT_EQ(midiStreamOpen(&other, &device, 1, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
}

TEST_F(MidiStream, PlaysQueuedBuffersInOrderAndReportsEachFromItsOwnThread) {
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  Buffer a({{0, NoteOn(60)}, {96, NoteOff(60)}});
  Buffer b({{0, NoteOn(62)}, {96, NoteOff(62)}});
  Queue(&a);
  Queue(&b);
  reports_.tryOutFromInside = true;
  backend_->Advance(100);
  EXPECT_TRUE(backend_->TakeMidiLog().empty()) << "the stream opens paused";
  ASSERT_EQ(midiStreamRestart(stream_), MMSYSERR_NOERROR);
  for (int ms = 0; ms < 1200; ms += 10) {
    backend_->Advance(10);
  }
  ASSERT_TRUE(pv::test::WaitFor([&] { return reports_.count == 2; }));

  const std::vector<headless::MidiLogEntry> log = backend_->TakeMidiLog();
  ASSERT_EQ(log.size(), 4u);
  // The clock ran for 100 ms while the stream was paused, so frames are counted from the first
  // note.
  const uint64_t start = log[0].frame;
  const uint64_t beat = 24000;  // 96 ticks at 500000 us a quarter note, 48 kHz
  // The second buffer starts where the first ends, so two messages share frame 24000, and the old
  // note's end has to come before the new note.
  const std::pair<uint64_t, Bytes> want[] = {{0, {0x90, 60, 100}},
                                             {beat, {0x80, 60, 0}},
                                             {beat, {0x90, 62, 100}},
                                             {2 * beat, {0x80, 62, 0}}};
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].frame - start, want[i].first) << i;
    EXPECT_EQ(log[i].bytes, want[i].second) << i;
  }
  const std::lock_guard<std::mutex> lock(reports_.mutex);
  EXPECT_EQ(reports_.headers, (std::vector<MIDIHDR*>{&a.header, &b.header}));
  EXPECT_NE(reports_.threads[0], std::this_thread::get_id());
  EXPECT_EQ(reports_.threads[0], reports_.threads[1]);
  EXPECT_EQ(reports_.outFromInside.load(), MMSYSERR_ERROR)
      << "stream calls from inside the notification are refused";
  EXPECT_EQ(a.header.dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
}

// A running stream with events to play keeps the output awake between its notes; once its
// buffers are done the output rests, and queuing the next one wakes it with its first event on
// time.
TEST_F(MidiStream, ThePlayingTuneKeepsTheOutputAwakeAndTheNextBufferWakesIt) {
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  // Two beats of one note, then two of nothing: a quiet second inside the tune.
  Buffer a({{0, NoteOn(60)}, {96, NoteOff(60)}, {288, NoteOff(61)}});
  Queue(&a);
  ASSERT_EQ(midiStreamRestart(stream_), MMSYSERR_NOERROR);
  // Event times count from the event before, so the last one falls at tick 384, four quarters or 2
  // s in. This loop ends inside the tune at 1500 ms, and the next may run to 2500 ms, which leaves
  // the output half a second to rest.
  for (int ms = 0; ms < 1500; ms += 10) {
    backend_->Advance(10);
    ASSERT_FALSE(backend_->AudioPaused()) << "at " << ms << " ms";
  }
  for (int ms = 0; ms < 1000 && !backend_->AudioPaused(); ms += 10) {
    backend_->Advance(10);
  }
  ASSERT_TRUE(backend_->AudioPaused());
  ASSERT_TRUE(pv::test::WaitFor([&] { return reports_.count == 1; }));
  backend_->TakeMidiLog();

  Buffer b({{0, NoteOn(64)}, {96, NoteOff(64)}});
  Queue(&b);
  // Checked before the clock moves: queuing alone has to wake the output, with no second restart.
  EXPECT_FALSE(backend_->AudioPaused());
  backend_->Advance(10);
  const std::vector<headless::MidiLogEntry> log = backend_->TakeMidiLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].bytes, (Bytes{0x90, 64, 100}));
  // The note-off is half a second away, so the buffer is still queued here, and its header would
  // dangle if the close were left to TearDown.
  midiStreamClose(stream_);  // while `b` still lives
  stream_ = nullptr;
}

TEST_F(MidiStream, StopAndResetHandEveryQueuedBufferBackBeforeReturning) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "midiOutReset" : "midiStreamStop");
    reports_.count = 0;
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    // 960 ticks are ten quarters, 5 s, so after 20 ms this header is still in use and the two
    // behind it have not begun.
    Buffer a({{0, NoteOn(60)}, {960, NoteOff(60)}});
    Buffer b({{0, NoteOn(62)}});
    Buffer c({{0, NoteOn(64)}});
    Queue(&a);
    Queue(&b);
    Queue(&c);
    ASSERT_EQ(midiStreamRestart(stream_), MMSYSERR_NOERROR);
    backend_->Advance(20);
    const HMIDIOUT out = reinterpret_cast<HMIDIOUT>(stream_);
    EXPECT_EQ(midiOutUnprepareHeader(out, &a.header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    ASSERT_EQ(reset ? midiOutReset(out) : midiStreamStop(stream_), MMSYSERR_NOERROR);
    EXPECT_EQ(reports_.count, 3);
    EXPECT_EQ(MidiQueuedBuffers(), 0u);
    for (Buffer* x : {&a, &b, &c}) {
      EXPECT_EQ(midiOutUnprepareHeader(out, &x->header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    // Every channel is silenced: sustain off, all notes off.
    const std::vector<headless::MidiLogEntry> log = backend_->TakeMidiLog();
    // One note-on from the first buffer, then two controller messages on each of 16 channels; the
    // other two buffers must not have sounded. The last message is controller 123 on the sixteenth
    // channel.
    ASSERT_EQ(log.size(), 1u + 32u);
    EXPECT_EQ(log.back().bytes, (Bytes{0xBF, 123, 0}));
    EXPECT_EQ(midiStreamClose(stream_), MMSYSERR_NOERROR);
    stream_ = nullptr;
  }
}

TEST_F(MidiStream, ClosingAStreamThatStillPlaysDropsItAllTheSame) {
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  Buffer a({{0, NoteOn(60)}, {960, NoteOff(60)}});
  Queue(&a);
  ASSERT_EQ(midiStreamRestart(stream_), MMSYSERR_NOERROR);
  backend_->Advance(20);
  // The close reports that something was playing but still goes through: the header is handed back
  // and the handle is dead afterwards.
  EXPECT_EQ(midiStreamClose(stream_), MIDIERR_STILLPLAYING);
  EXPECT_EQ(reports_.count, 1);
  EXPECT_EQ(a.header.dwFlags & MHDR_INQUEUE, 0u);
  EXPECT_EQ(midiStreamRestart(stream_), MMSYSERR_INVALHANDLE);
  stream_ = nullptr;
  EXPECT_EQ(Open(), MMSYSERR_NOERROR) << "the output is free again";
}

TEST_F(MidiStream, LongMessageReachesTheSynthesizer) {
  HMIDIOUT out = nullptr;
  ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  char gmOn[6] = {'\xF0', '\x7E', '\x7F', '\x09', '\x01', '\xF7'};
  MIDIHDR header;
  header.lpData = gmOn;
  header.dwBufferLength = 6;
  header.dwBytesRecorded = 6;
  // This refused attempt must send nothing, since the log is expected to hold a single message at
  // the end.
  EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), MIDIERR_UNPREPARED);
  ASSERT_EQ(midiOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), MMSYSERR_NOERROR);
  // A header still in use would give MIDIERR_STILLPLAYING, so success here shows that the message
  // was done with when midiOutLongMsg returned.
  EXPECT_EQ(midiOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
  const std::vector<headless::MidiLogEntry> log = backend_->TakeMidiLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

}  // namespace
