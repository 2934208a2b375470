// SPDX-License-Identifier: GPL-3.0-or-later
// The background tune: loading "MIDS" images and the "bgm" file, playing, stopping and the
// repeat, on the headless backend's audio clock with the MIDI messages logged.
#include "audio/MusicPlayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "midi_fixtures.h"
#include "platform/backends/headless/headless.h"
#include "platform/resources/resources.h"
#include "platform/sound/midi.h"

namespace {

using platform::headless::MidiLogEntry;
using pv::MusicPlayer;
using pv::test::Bytes;
using pv::test::Event;
using pv::test::Long;
using pv::test::Mids;
using pv::test::MidsForm;
using pv::test::NoteOff;
using pv::test::NoteOn;
using pv::test::Tempo;

// Builds small MIDS tunes in memory or as files, gives them to the player, and moves the headless
// audio clock on by hand while the MIDI messages are logged. The log, cut down to notes with
// relative frames, is compared with what the tune holds. The player queues its repeats in real
// time while the clock moves only when told to, so the fixture waits for the one before advancing
// the other. Loading and stopping send messages of their own, which is why the log is emptied
// between the steps.
constexpr uint64_t kBeat = 19200;  // 48 ticks at 400000 us a quarter note, 48 kHz

// Two buffers of one beat each: C, then E.
MidsForm TwoBeatTune(bool withStreamId = false) {
  // The flag and the encoding must agree: flags 0 goes with events stored with a stream id, flags
  // 1 with events stored without one. A mismatch would make the reader take the words at the wrong
  // places.
  MidsForm form;
  form.flags = withStreamId ? 0 : 1;
  form.buffers = {
      pv::test::Encode({{0, Tempo(400000)}, {0, NoteOn(60)}, {48, NoteOff(60)}}, withStreamId),
      pv::test::Encode({{0, NoteOn(64)}, {48, NoteOff(64)}}, withStreamId)};
  return form;
}

struct Note {
  uint64_t frame;
  Bytes bytes;
  bool operator==(const Note&) const = default;
};

// Note messages only (the stop's silencing and the load's System On left out), their frames
// counted from the first one.
std::vector<Note> Notes(const std::vector<MidiLogEntry>& log) {
  std::vector<Note> notes;
  for (const MidiLogEntry& e : log) {
    // The mask drops the channel and the on/off bit, so status bytes 0x80 to 0x9F pass: note off
    // and note on of any channel.
    if (!e.bytes.empty() && (e.bytes[0] & 0xE0) == 0x80) {
      notes.push_back({e.frame, e.bytes});
    }
  }
  // Goes from the last note to the first, because notes[0].frame is the base being subtracted.
  // Going forward would zero the base at once and leave the later frames unshifted. With no notes
  // the loop body never runs.
  for (size_t i = notes.size(); i-- > 0;) {
    notes[i].frame -= notes[0].frame;
  }
  return notes;
}

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install(640, 480);
    backend_->RecordMidi(true);
    // Throws away what was logged before the test's own steps.
    backend_->TakeMidiLog();
  }

  bool Load(const Bytes& image) { return player_.LoadImage(image.data(), image.size()); }

  // Moves the audio clock on in small steps. A looping tune hands its buffers back a little
  // before they end; each time, the clock waits (in real time) for the repeat to queue them
  // again, as the real audio thread would simply go on playing meanwhile.
  void Run(uint32_t ms, bool looping = true, uint32_t buffers = 2) {
    // The `buffers` argument must be the number of buffers of the playing tune, or the wait below
    // never sees the count it expects. A closed stream has rate 0 and is not waited for. A failed
    // wait leaves only this helper, not the calling test.
    for (uint32_t t = 0; t < ms; t += 5) {
      backend_->Advance(5);
      if (looping && platform::MidiStreamRate() != 0 && platform::MidiQueuedBuffers() == 0) {
        ASSERT_TRUE(pv::test::WaitFor([=] { return platform::MidiQueuedBuffers() == buffers; }));
      }
    }
  }

  platform::headless::HeadlessBackend* backend_ = nullptr;
  MusicPlayer player_;
};

TEST_F(MusicPlayerTest, StoredBuffersExpandToTheEventsTheyHold) {
  // Six bytes, so in a long block that is filled up to whole 32-bit words two fill bytes follow;
  // the check of log[0] below shows that they are not sent.
  const Bytes gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const std::vector<Event> withLong = {
      {0, Tempo(400000)}, Long(0, platform::MEVT_LONGMSG, gmOn), {48, NoteOn(67)}};
  struct Case {
    const char* what;
    MidsForm form;
    std::vector<Note> want;
  };
  MidsForm longBlock;
  longBlock.buffers = {pv::test::Encode(withLong, false)};
  MidsForm longBlockAsStored = longBlock;
  // Clearing the flag goes with encoding the same events with stream ids, so both long-block cases
  // must play alike.
  longBlockAsStored.flags = 0;
  longBlockAsStored.buffers = {pv::test::Encode(withLong, true)};
  const std::vector<Note> twoBeats = {{0, {0x90, 60, 100}},
                                      {kBeat, {0x80, 60, 0}},
                                      {kBeat, {0x90, 64, 100}},
                                      {2 * kBeat, {0x80, 64, 0}}};
  const Case cases[] = {
      {"flag bit 0 set: stream ids added", TwoBeatTune(false), twoBeats},
      {"flag bit 0 clear: copied as stored", TwoBeatTune(true), twoBeats},
      {"long block with fill bytes", longBlock, {{0, {0x90, 67, 100}}}},
      {"long block, stored in stream form", longBlockAsStored, {{0, {0x90, 67, 100}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(Mids(c.form)));
    backend_->TakeMidiLog();
    ASSERT_TRUE(player_.Play());
    // 900 ms is more than one pass: 0.8 s for the two-buffer tune, 0.4 s for the one-buffer ones.
    // The log therefore also holds notes of the repeat, and only the first pass is kept for the
    // comparison.
    Run(900, true, static_cast<uint32_t>(c.form.buffers.size()));
    const std::vector<MidiLogEntry> log = backend_->TakeMidiLog();
    std::vector<Note> notes = Notes(log);
    ASSERT_GE(notes.size(), c.want.size());
    notes.resize(c.want.size());
    EXPECT_EQ(notes, c.want);
    if (c.form.buffers.size() == 1) {
      // Only the long-block tunes have a single buffer. Their tempo event comes first but leaves
      // no MIDI message, so the System On is the first entry.
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log[0].bytes, gmOn) << "declared length, fill bytes left out";
    }
    EXPECT_TRUE(player_.Stop());
  }
}

TEST_F(MusicPlayerTest, DamagedImagesLoadNothing) {
  const Bytes good = Mids(TwoBeatTune());
  // Overwrites four bytes of a copy of the good image, lowest byte first, so that a single size or
  // count is wrong and the rest stays valid.
  auto patched = [&](size_t offset, uint32_t value) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) {
      b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return b;
  };
  auto withBuffers = [](MidsForm form, std::vector<Bytes> buffers) {
    form.buffers = std::move(buffers);
    return Mids(form);
  };
  // Flags 0 also picks the encoding with stream ids, so that the maximum buffer size is the only
  // thing wrong with the image.
  auto withFormat = [](uint32_t maxBufferSize, uint32_t flags) {
    MidsForm form = TwoBeatTune(flags == 0);
    form.maxBufferSize = maxBufferSize;
    form.flags = flags;
    return Mids(form);
  };
  // Offsets in `good`: "fmt " chunk at 12, its body at 20; "data" at 32, its body at 40: the
  // buffer count at 40, the first stored buffer's tick at 44 and byte count at 48.
  const Bytes noteOnly = pv::test::Encode({{0, NoteOn(60)}}, false);
  Bytes halfEvent = noteOnly;
  // An event without a stream id takes 8 bytes, a delta time and an event word; 4 bytes leave just
  // the delta time.
  halfEvent.resize(4);
  // The top bit marks a long event and the low bits give its length: 16 bytes are declared, but
  // only the 4 added on the next line follow.
  Bytes longPastBlock = pv::test::Encode({{0, 0x80000010}}, false);
  longPastBlock.insert(longPastBlock.end(), {0xF0, 1, 2, 0xF7});
  // An ordinary tune in itself; the images below take their sound chunks from it and spoil or
  // leave out one chunk each.
  MidsForm shortFmt = TwoBeatTune();
  Bytes shortFmtImage = pv::test::Riff([&] {
    Bytes chunks = pv::test::Chunk("fmt ", Bytes(8, 0));
    const Bytes data = pv::test::Chunk("data", pv::test::MidsData(shortFmt.buffers));
    chunks.insert(chunks.end(), data.begin(), data.end());
    return chunks;
  }());
  Bytes noData = pv::test::Riff(pv::test::Chunk("fmt ", pv::test::MidsFormat(shortFmt)));
  Bytes tinyData = pv::test::Riff([&] {
    Bytes chunks = pv::test::Chunk("fmt ", pv::test::MidsFormat(shortFmt));
    // Two bytes cannot hold the 32-bit buffer count that opens the data body.
    const Bytes data = pv::test::Chunk("data", Bytes{1, 0});
    chunks.insert(chunks.end(), data.begin(), data.end());
    return chunks;
  }());
  Bytes wrongForm = good;
  wrongForm[8] = 'W';

  struct Case {
    const char* what;
    Bytes image;
  };
  // Sizes near 2^32 check that sums and products do not wrap: 0x20000000 buffers with 8 bytes of
  // header each come to exactly 2^32, which is 0 in 32 bits. A maximum of 12 has room for one
  // expanded event, while the first buffer holds three, 36 bytes. 65540 is a multiple of 4, so
  // only the upper limit can refuse it.
  const Case cases[] = {
      {"empty", {}},
      {"truncated in the middle of the data", Bytes(good.begin(), good.end() - 10)},
      {"not a MIDS form", wrongForm},
      {"chunk size past the end", patched(16, 1000)},
      {"chunk size near 2^32", patched(36, 0xFFFFFFF8u)},
      {"\"fmt \" shorter than 12 bytes", shortFmtImage},
      {"no data chunk", noData},
      {"data body under 4 bytes", tinyData},
      {"no buffers", withBuffers(TwoBeatTune(), {})},
      {"more buffers than the bytes could hold", patched(40, 0x20000000u)},
      {"stored buffer past the chunk", patched(48, 1000)},
      {"stored buffer size near 2^32", patched(48, 0xFFFFFFFCu)},
      {"maximum buffer size 0", withFormat(0, 1)},
      {"maximum buffer size not a multiple of 4", withFormat(4098, 1)},
      {"maximum buffer size over 64 KiB", withFormat(65540, 1)},
      {"odd byte count", withBuffers(TwoBeatTune(), {Bytes(noteOnly.begin(), noteOnly.end() - 1)})},
      {"ends between a delta time and its event word", withBuffers(TwoBeatTune(), {halfEvent})},
      {"long block past the stored events", withBuffers(TwoBeatTune(), {longPastBlock})},
      {"expands past the maximum buffer size", withFormat(12, 1)},
      {"stored as stream form, larger than the maximum", withFormat(12, 0)},
      {"stored as stream form, half an event",
       [] {
         MidsForm s = TwoBeatTune(true);
         // The second buffer holds two events of 12 bytes; 24 - 4 = 20 is no whole number of
         // events.
         s.buffers[1].resize(s.buffers[1].size() - 4);
         return Mids(s);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A good tune is loaded first, so the failing Play also shows that a refused image drops the
    // earlier tune instead of leaving it playable.
    ASSERT_TRUE(Load(good));
    EXPECT_FALSE(Load(c.image));
    EXPECT_FALSE(player_.Play()) << "nothing is loaded";
  }
}

TEST_F(MusicPlayerTest, ChunkWalkFollowsPaddingAndTheDeclaredEnd) {
  const MidsForm form = TwoBeatTune();
  Bytes chunks = pv::test::Chunk("LIST", Bytes{1, 2, 3});  // odd: one pad byte
  for (const Bytes& c : {pv::test::Chunk("fmt ", pv::test::MidsFormat(form)),
                         pv::test::Chunk("data", pv::test::MidsData(form.buffers))}) {
    chunks.insert(chunks.end(), c.begin(), c.end());
  }
  Bytes image = pv::test::Riff(chunks);
  image.insert(image.end(), 7, 0xAB);  // trailing bytes outside the form
  EXPECT_TRUE(Load(image));
  // A form that declares itself shorter than its data chunk ends the walk inside it.
  Bytes shortForm = image;
  // The form now ends at 8 + 40 = 48. The LIST chunk takes bytes 12 to 23 with its padding and
  // "fmt " 24 to 43, so the end falls after the id of "data" and before its size.
  shortForm[4] = 40;
  shortForm[5] = shortForm[6] = shortForm[7] = 0;
  EXPECT_FALSE(Load(shortForm));
}

TEST_F(MusicPlayerTest, PlayStopAndPlayAgainStartsAtTheBeginning) {
  ASSERT_TRUE(Load(Mids(TwoBeatTune())));
  EXPECT_FALSE(player_.Stop()) << "nothing plays yet";
  ASSERT_TRUE(player_.Play());
  Run(500);
  EXPECT_FALSE(player_.Play()) << "already playing";
  Run(200);
  // After 700 ms C has started and ended and E has started, while E's end is due at 800 ms. A Play
  // that restarted the tune would have logged a further C.
  EXPECT_EQ(Notes(backend_->TakeMidiLog()).size(), 3u) << "the second Play left the tune alone";
  EXPECT_TRUE(player_.Stop());
  EXPECT_EQ(platform::MidiStreamRate(), 0) << "the stream is closed";
  EXPECT_FALSE(player_.Stop());
  // Drops what Stop sent, so that the log read next starts with the second playing.
  backend_->TakeMidiLog();

  ASSERT_TRUE(player_.Play());
  Run(100);
  const std::vector<Note> notes = Notes(backend_->TakeMidiLog());
  ASSERT_FALSE(notes.empty());
  // The tune was stopped during E; starting with C again shows that no position is kept.
  EXPECT_EQ(notes[0].bytes, (Bytes{0x90, 60, 100}));
}

TEST_F(MusicPlayerTest, TuneRepeatsWithoutAGapAfterItsLastBuffer) {
  ASSERT_TRUE(Load(Mids(TwoBeatTune())));
  ASSERT_TRUE(player_.Play());
  Run(2900);  // three and a half passes of 0.8 s
  const std::vector<Note> notes = Notes(backend_->TakeMidiLog());
  // The first three passes give 12 notes, and the fourth adds C's start at 2.4 s and its end at
  // 2.8 s.
  ASSERT_GE(notes.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    const uint64_t pass = i / 4;
    const uint64_t beatOfPass[] = {0, 1, 1, 2};
    // A pass lasts two beats. For i = 13 the pass is 3 and the beat 1, so the frame is (3 * 2 + 1)
    // * 19200 = 134400, or 2.8 s. A gap at a repeat would move all later notes.
    EXPECT_EQ(notes[i].frame, pass * 2 * kBeat + beatOfPass[i % 4] * kBeat);
    EXPECT_EQ(notes[i].bytes[1], (i % 4) < 2 ? 60 : 64);
  }
  EXPECT_TRUE(player_.Stop());
}

TEST_F(MusicPlayerTest, TuneWithoutDurationPlaysOnce) {
  MidsForm form;
  // Both delta times are 0, so the whole tune takes no time; repeating it would queue buffers
  // without end.
  form.buffers = {pv::test::Encode({{0, NoteOn(60)}, {0, NoteOff(60)}}, false)};
  ASSERT_TRUE(Load(Mids(form)));
  ASSERT_TRUE(player_.Play());
  // No repeat is expected, so waiting for the buffers to be queued again would fail.
  Run(300, false);
  // Gives a repeat running in real time the chance to queue something; the next Run would then
  // play it and the count of notes would exceed 2.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Run(300, false);
  EXPECT_EQ(Notes(backend_->TakeMidiLog()).size(), 2u);
  // The stream stays open after the only pass, so there is still something to stop.
  EXPECT_TRUE(player_.Stop());
}

TEST_F(MusicPlayerTest, UnplayableTimeDivisionLeavesTheMatchSilent) {
  // Zero gives no length to a tick, and the set top bit means time code instead of ticks per
  // quarter note. Loading accepts both; Play refuses them and must leave no stream open, as the
  // rate of 0 shows.
  for (const uint32_t timeDivision : {0u, 0x8000u | 0x1928u}) {
    SCOPED_TRACE(timeDivision);
    MidsForm form = TwoBeatTune();
    form.timeDivision = timeDivision;
    ASSERT_TRUE(Load(Mids(form)));
    EXPECT_FALSE(player_.Play());
    EXPECT_EQ(platform::MidiStreamRate(), 0);
    EXPECT_FALSE(player_.Stop());
  }
}

TEST_F(MusicPlayerTest, LoadAndDestructionCloseAPlayingStream) {
  ASSERT_TRUE(Load(Mids(TwoBeatTune())));
  ASSERT_TRUE(player_.Play());
  Run(100);
  // No Stop comes first: loading itself has to close the stream that still plays the old tune.
  ASSERT_TRUE(Load(Mids(TwoBeatTune())));
  EXPECT_EQ(platform::MidiStreamRate(), 0);
  {
    MusicPlayer other;
    // The image is a temporary that is gone after this statement, so the player must not keep a
    // pointer into it for Play to use.
    ASSERT_TRUE(other.LoadImage(Mids(TwoBeatTune()).data(), Mids(TwoBeatTune()).size()));
    ASSERT_TRUE(other.Play());
    Run(100);
  }
  // Nothing stopped `other`; its destructor at the end of the block closed the stream.
  EXPECT_EQ(platform::MidiStreamRate(), 0);
}

// Each case runs in a fresh temporary directory that becomes the current one.
class BgmFile : public MusicPlayerTest {
 protected:
  void SetUp() override {
    MusicPlayerTest::SetUp();
    old_ = std::filesystem::current_path();
    // A writable array, because mkdtemp replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/pv-bgm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored first, so that the process does not stand in the directory
    // being removed.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void Write(const char* name, const Bytes& bytes) {
    // The stream is a temporary whose destructor closes the file at the end of the statement, so
    // the bytes are there for the load that follows.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // What Load("bgm") gives with no file at all: the built-in tune when the program has one.
  static bool BuiltIn() {
    return platform::FindResourceA(platform::GetModuleHandleA(nullptr), "bgm", "MIDS") != nullptr;
  }
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

// A tune file of one note, C5 (the built-in tune has its own), padded to `size` bytes past its
// form when asked: bytes outside the form are no part of the tune.
Bytes HighCTune(size_t size = 0) {
  MidsForm form = TwoBeatTune();
  // Encoded without stream ids, to agree with the flags that TwoBeatTune() set.
  form.buffers = {pv::test::Encode({{0, NoteOn(72)}, {48, NoteOff(72)}}, false)};
  Bytes image = Mids(form);
  if (size > image.size()) {
    image.resize(size, 0);
  }
  return image;
}

// A file in the current directory replaces the built-in tune, up to the largest file taken.
TEST_F(BgmFile, FileInTheCurrentDirectoryReplacesTheBuiltInTune) {
  // Size 0 means no padding, and kMaxFileBytes is the largest size still taken; the next test
  // refuses one byte more.
  for (const size_t size : {size_t{0}, size_t{MusicPlayer::kMaxFileBytes}}) {
    SCOPED_TRACE(size);
    Write("bgm", HighCTune(size));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(player_.Load("bgm"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    backend_->TakeMidiLog();
    ASSERT_TRUE(player_.Play());
    Run(100);
    const std::vector<Note> notes = Notes(backend_->TakeMidiLog());
    // The note ends only after 400 ms, so 100 ms hold its start alone.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].bytes, (Bytes{0x90, 72, 100}));
    ASSERT_TRUE(player_.Stop());
  }
}

// Whatever else is there under the name, the match plays the built-in tune, and the player is
// told once, however many matches load it.
TEST_F(BgmFile, WhatIsNoTuneGivesTheBuiltInOneWithOneLine) {
  ASSERT_TRUE(BuiltIn()) << "the test program holds the game's resources";
  const std::string line =
      "puffin-volley: bgm is no tune the game can play; the built-in one plays\n";
  struct Case {
    const char* what;
    // A plain function pointer is enough as the lambdas capture nothing. They return void, which
    // the ASSERT macros inside some of them need.
    void (*make)();
    bool told;
  };
  // The pipe would block a plain open for reading and the device never ends, so the loader must
  // turn both away without waiting or reading on. In the last case no file is called "bgm" where
  // names are case-sensitive, so there is nothing to report.
  const Case cases[] = {
      {"garbage",
       [] {
         Write("bgm", Bytes{'R', 'I', 'F', 'F', 1, 2});
       },
       true},
      {"a tune cut in half",
       [] {
         Bytes half = HighCTune();
         half.resize(half.size() / 2);
         Write("bgm", half);
       },
       true},
      {"one byte over the size limit",
       [] { Write("bgm", HighCTune(MusicPlayer::kMaxFileBytes + 1)); }, true},
      {"a directory", [] { ASSERT_EQ(mkdir("bgm", 0700), 0); }, true},
      {"a pipe nobody writes to", [] { ASSERT_EQ(mkfifo("bgm", 0600), 0); }, true},
      {"a device", [] { ASSERT_EQ(symlink("/dev/zero", "bgm"), 0); }, true},
      {"another name's case", [] { Write("BGM", HighCTune()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // A new player for each case, since each file that is no tune must produce the line again. The
    // two matches share the player, and the line may come only once for both.
    MusicPlayer player;
    testing::internal::CaptureStderr();
    for (int match = 0; match < 2; ++match) {
      ASSERT_TRUE(player.Load("bgm"));
      backend_->TakeMidiLog();
      ASSERT_TRUE(player.Play());
      Run(400);
      const std::vector<Note> notes = Notes(backend_->TakeMidiLog());
      ASSERT_FALSE(notes.empty()) << "the built-in tune plays";
      // C5 is the note of the test's own tune, so another first note means that the built-in one
      // plays.
      EXPECT_NE(notes[0].bytes, (Bytes{0x90, 72, 100}));
      ASSERT_TRUE(player.Stop());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told ? line : "");
    // Clears the name for the next case, whatever kind of entry it was; a symbolic link is removed
    // itself, not its target.
    std::filesystem::remove_all("bgm");
    std::filesystem::remove_all("BGM");
  }
}

}  // namespace
