// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: a whole match through the file image and back, every way a file can be refused, and
// the recorder's temporary-then-rename writing.
#include "replay/Replay.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MenuCommands.h"
#include "replay/ReplayRecorder.h"

namespace pv {
namespace {

// Checks that replays survive encoding, decoding and the disk unchanged, and that bad ones are
// refused with the expected line. Match makes repeatable input, Encoded turns it into bytes, and
// Refusal decodes bytes and hands back the error text. Tests either alter an encoded image or
// build one by hand, and give it a new checksum when the check they aim at lies behind that one.
// The file tests run the recorder and the reader in a temporary folder of their own. The version
// string here feeds both the expected messages and the byte offsets.
const std::string kVersion = kGameVersion;

// Two players as people play: a direction held for a while, now and then a power hit or a
// dive, and still moments. Deterministic, so a failure repeats.
Replay Match(uint32_t tickCount) {
  Replay replay;
  replay.header.frameInterval = 40;
  replay.header.pointsToWin = 15;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
    // platform. The upper half is used because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const uint32_t moves[] = {0, 4, 8, 1, 5, 9, 2, 16, 4 | 16, 32, 8 | 32, 0};
  std::array<uint32_t, 2> flags = {0, 0};
  std::array<uint32_t, 2> hold = {0, 0};
  for (uint32_t tick = 0; tick < tickCount; ++tick) {
    for (int side = 0; side < 2; ++side) {
      if (hold[side] == 0) {
        flags[side] = moves[next(sizeof moves / sizeof moves[0])];
        // A choice lasts 4 to 33 ticks, as next(30) gives 0 to 29. The two sides run out
        // independently, so a run of equal pairs ends when either side changes.
        hold[side] = 4 + next(30);
      }
      --hold[side];
    }
    replay.ticks.push_back(flags);
  }
  const ReplayCommand commands[] = {{0, ID_POINTS_5},        {0, ID_SPEED_FAST},
                                    {1200, ID_GAME_RESTART}, {1200, ID_POINTS_10},
                                    {3001, ID_SPEED_SLOW},   {tickCount, ID_GAME_RESTART}};
  for (const ReplayCommand& command : commands) {
    // A command may stand at tickCount itself, after the last tick, but not beyond. Match(20)
    // therefore keeps the two at tick 0 and the restart at 20, still in the rising order the
    // encoder demands.
    if (command.tick <= tickCount) {
      replay.commands.push_back(command);
    }
  }
  return replay;
}

std::vector<uint8_t> Encoded(const Replay& replay) {
  std::vector<uint8_t> image;
  // A failed encoding marks the test as failed but does not stop it; the caller then goes on with
  // whatever the image holds.
  EXPECT_TRUE(EncodeReplay(replay, &image));
  return image;
}

std::string Refusal(const std::vector<uint8_t>& image) {
  Replay out;
  // 77 is a mark the images here do not carry, so finding it afterwards shows that the refused
  // decode did not write the field.
  out.header.pointsToWin = 77;
  std::string error;
  if (DecodeReplay(image.data(), image.size(), &out, &error)) {
    // Acceptance is returned as text too, so a table of expected refusals can also hold a file
    // that must be read.
    return "(accepted)";
  }
  EXPECT_EQ(out.header.pointsToWin, 77) << "a refused replay leaves the output alone";
  EXPECT_EQ(error.find('\n'), std::string::npos);
  return error;
}

TEST(ReplayImage, AWholeMatchComesBackAsItWasInAFewKilobytes) {
  const Replay match = Match(4500);  // three minutes at the medium speed
  const std::vector<uint8_t> image = Encoded(match);
  // A choice lasts 18.5 ticks on average, so 4500 ticks bring about 243 changes a side, or some
  // 486 runs. At four bytes a run that is near 1.9 kilobytes, well under the limit.
  EXPECT_LT(image.size(), 4u * 1024) << "unchanged inputs are run-length coded";
  Replay back;
  std::string error;
  ASSERT_TRUE(DecodeReplay(image.data(), image.size(), &back, &error)) << error;
  EXPECT_EQ(back, match);
  EXPECT_EQ(Encoded(back), image) << "one image per replay";

  // No ticks at all, and a game that was only commands.
  Replay empty;
  empty.header.frameInterval = 50;
  empty.header.pointsToWin = 10;
  for (const std::vector<ReplayCommand>& commands :
       {std::vector<ReplayCommand>{}, std::vector<ReplayCommand>{{0, ID_GAME_RESTART}}}) {
    empty.commands = commands;
    const std::vector<uint8_t> small = Encoded(empty);
    // On the first pass `back` still holds the whole match, so the comparison also shows that
    // decoding replaces old ticks and commands instead of adding to them.
    ASSERT_TRUE(DecodeReplay(small.data(), small.size(), &back, &error)) << error;
    EXPECT_EQ(back, empty);
  }
}

TEST(ReplayImage, AnotherVersionIsRefusedNamingBoth) {
  Replay replay = Match(20);
  replay.header.gameVersion = "9.9";
  EXPECT_EQ(
      Refusal(Encoded(replay)),
      "replay of game version 9.9 (format 2); this is game version " + kVersion + " (format 2)");

  // A later format keeps the magic, its number and the game version first.
  std::vector<uint8_t> image = Encoded(Match(20));
  // Byte 8 is the low byte of the format number, right after the eight magic bytes. The checksum
  // is left stale on purpose: the expected line shows that the format is judged before it.
  image[8] = 3;
  EXPECT_EQ(Refusal(image), "replay of game version " + kVersion +
                                " (format 3); this is game version " + kVersion + " (format 2)");
  // Twelve bytes are just the magic and the format number, so the game version can no longer be
  // read and the message has to do without it.
  image.resize(12);
  EXPECT_EQ(Refusal(image), "replay of an unknown game version (format 3); this is game version " +
                                kVersion + " (format 2)");
}

// Where the two level bytes stand in an image of this game version.
constexpr size_t kLevelsAt = 8 + 4 + 1 + 4 + 4;
// The constant adds up the magic, the format number, the length byte of the version, the frame
// interval and the points to win. The version text itself comes on top: with three characters the
// level bytes would be 24 and 25.
size_t LevelsAt() {
  return kLevelsAt + kVersion.size();
}

// The CRC-32 of every byte so far, appended as the end record carries it.
void AppendChecksum(std::vector<uint8_t>* image) {
  // Worked out bit by bit here, without calling the replay code, so a mistake in that code's
  // checksum cannot hide itself.
  uint32_t c = 0xFFFFFFFFu;
  for (const uint8_t byte : *image) {
    c ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
  }
  c ^= 0xFFFFFFFFu;
  for (int shift = 0; shift < 32; shift += 8) {
    // Low byte first, like the other four-byte numbers in the image.
    image->push_back(static_cast<uint8_t>(c >> shift));
  }
}

// The checksum at the end made right again after the image was changed.
void Reseal(std::vector<uint8_t>* image) {
  // The last four bytes must be the old checksum. An image shorter than that would make the
  // unsigned size wrap round.
  image->resize(image->size() - 4);
  AppendChecksum(image);
}

// The image of `replay` as format 1 wrote it: no level bytes.
std::vector<uint8_t> FormatOneImage(const Replay& replay) {
  std::vector<uint8_t> image = Encoded(replay);
  // The offset counts on the length of kVersion, so `replay` must carry this game's version and
  // not another one.
  const auto at = image.begin() + static_cast<std::ptrdiff_t>(LevelsAt());
  image.erase(at, at + 2);
  image[8] = 1;
  // Comes last, because the checksum has to cover both the shortened header and the changed format
  // number.
  Reseal(&image);
  return image;
}

TEST(ReplayImage, EachSidesLevelComesBackAndFormatOnePlaysAsNormal) {
  for (int32_t left = 0; left < kComputerLevelCount; ++left) {
    Replay replay = Match(300);
    replay.header.leftLevel = static_cast<ComputerLevel>(left);
    // The right side counts down while the left counts up: with four levels the pairs are (0, 3),
    // (1, 2), (2, 1) and (3, 0). The sides always differ, so swapping them would be noticed.
    replay.header.rightLevel = static_cast<ComputerLevel>(kComputerLevelCount - 1 - left);
    // Tick 300 is after the last tick, and Match already put a restart there. Several commands may
    // share a tick, and they keep their order.
    replay.commands.push_back({300, ID_COMPUTER_BEGINNER + static_cast<uint32_t>(left)});
    const std::vector<uint8_t> image = Encoded(replay);
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(image.data(), image.size(), &back, &error)) << error;
    EXPECT_EQ(back, replay);
  }

  Replay hard = Match(300);
  // Hard on both sides, so a level that somehow came through the old format would not pass for
  // Normal.
  hard.header.leftLevel = ComputerLevel::Hard;
  hard.header.rightLevel = ComputerLevel::Hard;
  const std::vector<uint8_t> old = FormatOneImage(hard);
  Replay back;
  std::string error;
  ASSERT_TRUE(DecodeReplay(old.data(), old.size(), &back, &error)) << error;
  EXPECT_EQ(back.header.leftLevel, ComputerLevel::Normal);
  EXPECT_EQ(back.header.rightLevel, ComputerLevel::Normal);
  EXPECT_EQ(back.ticks, hard.ticks);
  EXPECT_EQ(back.commands, hard.commands);
}

TEST(ReplayImage, AnUnknownLevelIsRefusedWithOneLine) {
  std::vector<uint8_t> image = Encoded(Match(40));
  // This is the right side's byte. The left one keeps the level Match leaves in the header, which
  // the message shows as 2.
  image[LevelsAt() + 1] = 7;
  Reseal(&image);  // so it is the level that is refused, not the checksum
  EXPECT_EQ(Refusal(image),
            "replay of an unknown computer level (2, 7); the levels are beginner, easy, normal "
            "or hard");
}

TEST(ReplayImage, EveryTruncationAndEveryFlippedBitIsRefused) {
  Replay replay = Match(60);
  replay.commands = {{10, ID_POINTS_15}, {60, ID_GAME_RESTART}};
  const std::vector<uint8_t> image = Encoded(replay);
  for (size_t length = 0; length < image.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(image.begin(), image.begin() + length);
    // rfind with position 0 only matches at the start, so this asks whether the text begins with
    // these words. A cut must be reported as a truncation, not as a wrong checksum.
    EXPECT_EQ(Refusal(cut).rfind("replay truncated", 0), 0u) << Refusal(cut);
  }
  for (size_t byte = 0; byte < image.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> damaged = image;
      damaged[byte] ^= static_cast<uint8_t>(1u << bit);
      // Just the refusal counts here, since the reason depends on which field the bit falls in.
      ASSERT_NE(Refusal(damaged), "(accepted)") << "byte " << byte << " bit " << bit;
    }
  }
  // Also shorter than the magic, but already different from it, so it is called a foreign file and
  // not a truncated one.
  EXPECT_EQ(Refusal({'P', 'V', 'X'}), "not a Puffin Volley replay");
}

// A file built by hand with a good checksum, so the check behind it is the one that speaks.
std::vector<uint8_t> Image(const std::vector<uint8_t>& body, uint32_t interval = 40,
                           uint8_t points = 15) {
  // Written as format 1, so no level bytes follow the points to win and the body starts right
  // after them.
  std::vector<uint8_t> image = {'P', 'V', 'R', 'E', 'P', 'L', 'A', 'Y', 1, 0, 0, 0};
  image.push_back(static_cast<uint8_t>(kVersion.size()));
  image.insert(image.end(), kVersion.begin(), kVersion.end());
  // Only the low byte of the interval is written, so callers have to stay below 256.
  image.insert(image.end(), {static_cast<uint8_t>(interval), 0, 0, 0, points, 0, 0, 0});
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

void End(std::vector<uint8_t>* image, uint32_t ticks) {
  image->push_back('E');
  for (int shift = 0; shift < 32; shift += 8) {
    image->push_back(static_cast<uint8_t>(ticks >> shift));
  }
  // The checksum comes after the end record's letter and count, so it covers them as well.
  AppendChecksum(image);
}

// Takes the image by value, so a table entry can build and close a file in one expression.
std::vector<uint8_t> Ended(std::vector<uint8_t> image, uint32_t ticks) {
  End(&image, ticks);
  return image;
}

TEST(ReplayImage, DamageInsideAGoodChecksumIsRefusedWithItsLine) {
  // 40003 is 0xC3 0xB8 0x02 as a varint.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    std::string want;
  };
  // 'R' is followed by the left flags, the right flags and a run length; 'C' by a tick and a
  // command id. Varints carry seven bits a byte, lowest first: 0x43 + (0x38 << 7) + (0x02 << 14)
  // is 67 + 7168 + 32768 = 40003. Likewise 0x08 << 21 is 16777216, the most ticks allowed, so the
  // next run is one too many. Four 0xFF bytes fill 28 bits and 0x1F adds five, which makes 33.
  const Case cases[] = {
      {"a well-formed file", Ended(Image({'R', 1, 8, 3, 'C', 3, 0xC3, 0xB8, 0x02}), 3),
       "(accepted)"},
      {"a flag word out of range", Ended(Image({'R', 1, 8, 3, 'R', 0x40, 0, 1}), 4),
       "replay damaged: flag word 0x40 out of range at tick 3"},
      {"a command before its tick", Ended(Image({'R', 0, 0, 5, 'C', 2, 0xC3, 0xB8, 0x02}), 5),
       "replay damaged: a command for tick 2 out of order at tick 5"},
      {"a command after its tick", Ended(Image({'C', 1, 0xC3, 0xB8, 0x02, 'R', 0, 0, 5}), 5),
       "replay damaged: a command for tick 1 out of order at tick 0"},
      {"the exit command", Ended(Image({'C', 0, 0xC1, 0xB8, 0x02}), 0),
       "replay damaged: unknown command 40001 at tick 0"},
      {"an empty run", Ended(Image({'R', 0, 0, 0}), 0), "replay damaged: an empty run at tick 0"},
      {"more ticks than a replay holds",
       Ended(Image({'R', 0, 0, 0x80, 0x80, 0x80, 0x08, 'R', 0, 0, 1}), 0),
       "replay damaged: more than 16777216 ticks"},
      {"a number beyond 32 bits", Ended(Image({'R', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}), 0),
       "replay damaged: a number too large at byte " + std::to_string(Image({}).size() + 3)},
      {"an end that miscounts", Ended(Image({'R', 0, 0, 5}), 4),
       "replay damaged: its end counts 4 ticks but it holds 5"},
      {"an unknown record", Ended(Image({'Q'}), 0),
       "replay damaged: unknown record 0x51 at byte " + std::to_string(Image({}).size())},
      {"a frame interval of 0", Ended(Image({}, 0), 0),
       "replay damaged: frame interval 0 ms or points to win 15 out of range"},
      {"no points to win", Ended(Image({}, 40, 0), 0),
       "replay damaged: frame interval 40 ms or points to win 0 out of range"},
      {"no end at all", Image({'R', 0, 0, 5}),
       "replay truncated: it stops after tick 5 without its end record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Records are judged in the order they are read, so a bad one is reported before the tick
    // count in the end record is compared. Several cases can therefore simply end with 0.
    EXPECT_EQ(Refusal(c.image), c.want);
  }
  std::vector<uint8_t> trailing = Ended(Image({}), 0);
  trailing.push_back(0);
  EXPECT_EQ(Refusal(trailing), "replay damaged: 1 bytes after its end");
  std::vector<uint8_t> checksum = Ended(Image({'R', 0, 0, 5}), 5);
  // The last eight bytes are the count and the checksum, so this is the low byte of the count,
  // turned from 5 to 4. The count is now wrong as well, yet the checksum is what gets reported.
  checksum[checksum.size() - 8] = 4;  // the count of ticks, under the checksum
  EXPECT_EQ(Refusal(checksum), "replay damaged: its checksum does not match");
}

TEST(ReplayImage, AGameNoFileCanHoldIsNotEncoded) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*change)(Replay*);
  };
  const Case cases[] = {
      {"a joystick button beyond the second", [](Replay* r) { r->ticks[3][1] = 64; }},
      {"commands out of order",
       [](Replay* r) {
         // Both ticks lie within the ten of the match, so only their order is wrong.
         r->commands = {{5, 40003}, {4, 40003}};
       }},
      {"a command after the last tick",
       [](Replay* r) {
         // With ten ticks a command may stand at 10 at the latest; 11 is the first that is too
         // late.
         r->commands = {{11, 40003}};
       }},
      {"the pause command",
       [](Replay* r) {
         r->commands = {{1, ID_GAME_PAUSE}};
       }},
      {"no game version", [](Replay* r) { r->header.gameVersion.clear(); }},
      {"a game version on two lines", [](Replay* r) { r->header.gameVersion = "1\n2"; }},
      {"a frame interval of 0", [](Replay* r) { r->header.frameInterval = 0; }},
      {"another format", [](Replay* r) { r->header.formatVersion = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay replay = Match(10);
    // Match adds commands of its own at ticks 0 and 10. Without them, each change breaks one rule
    // in an otherwise good replay.
    replay.commands.clear();
    c.change(&replay);
    // Three bytes already in the output show that a refused encoding neither clears it nor appends
    // to it.
    std::vector<uint8_t> image = {1, 2, 3};
    EXPECT_FALSE(EncodeReplay(replay, &image));
    EXPECT_EQ(image.size(), 3u);
  }
}

class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be a writable array, since mkdtemp replaces the X characters in place with the name
    // it made.
    char name[] = "/tmp/pv-replay-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    for (const std::string& entry : Entries(dir_)) {
      const std::string path = dir_ + "/" + entry;
      // Folders go by rmdir, and what it refuses is unlinked as a file. This reaches one level
      // down, so a test that fills a subfolder has to empty it itself.
      if (rmdir(path.c_str()) != 0) {
        unlink(path.c_str());
      }
    }
    rmdir(dir_.c_str());
  }

  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just like an empty one. Names come in
    // the order readdir returns them, so compare them exactly only when one is expected.
    if (DIR* d = opendir(dir.c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
          names.push_back(name);
        }
      }
      closedir(d);
    }
    return names;
  }

  static ReplayRecorder Recorded() {
    ReplayRecorder recorder(40, 15);
    // Only the ticks of this match are used; the commands in the recording are the ones given
    // below.
    const Replay match = Match(300);
    for (uint32_t tick = 0; tick < 300; ++tick) {
      // 100 ticks, 0 to 99, are recorded by now, so the commands accepted here belong to tick 100
      // and come before its input.
      if (tick == 100) {
        EXPECT_TRUE(recorder.RecordCommand(ID_POINTS_5));
        EXPECT_FALSE(recorder.RecordCommand(ID_GAME_PAUSE)) << "pausing changes no game";
        EXPECT_FALSE(recorder.RecordCommand(ID_HELP_KEYS));
        EXPECT_TRUE(recorder.RecordCommand(ID_GAME_RESTART));
      }
      // Joystick buttons beyond the second arrive too and are dropped.
      recorder.RecordTick(match.ticks[tick][0] | 0x100, match.ticks[tick][1]);
    }
    return recorder;
  }

  std::string dir_;
};

TEST_F(ReplayFileTest, TheRecorderWritesAFileThatReadsBack) {
  const ReplayRecorder recorder = Recorded();
  const std::string path = dir_ + "/match.pvr";
  std::string error;
  ASSERT_TRUE(recorder.Finish(path, &error)) << error;
  // Compares the whole folder, so a leftover would show whatever its name is.
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"match.pvr"}) << "no temporary file left";

  Replay back;
  ASSERT_TRUE(ReadReplayFile(path, &back, &error)) << error;
  EXPECT_EQ(back, recorder.Recorded());
  EXPECT_EQ(back.header.frameInterval, 40u);
  EXPECT_EQ(back.header.pointsToWin, 15);
  EXPECT_EQ(back.header.gameVersion, kVersion);
  EXPECT_EQ(back.ticks.size(), 300u);
  // The recorder was given the left flags with 0x100 added, so equality with the plain match
  // proves that the bit was dropped.
  EXPECT_EQ(back.ticks, Match(300).ticks);
  // The pause and help commands were refused and leave no trace, while the two accepted at the
  // same tick stay in order.
  const std::vector<ReplayCommand> commands = {{100, ID_POINTS_5}, {100, ID_GAME_RESTART}};
  EXPECT_EQ(back.commands, commands);
}

TEST_F(ReplayFileTest, AFailedWriteLeavesNoFileUnderTheName) {
  const ReplayRecorder recorder = Recorded();
  std::string error;

  const std::string missing = dir_ + "/no-such-folder/match.pvr";
  EXPECT_FALSE(recorder.Finish(missing, &error));
  EXPECT_EQ(error, "cannot write the replay " + missing + ": No such file or directory");

  // A folder under the name: the rename fails and the written temporary file goes too.
  const std::string folder = dir_ + "/taken";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(recorder.Finish(folder, &error));
  // Only the start is compared; the system's reason after the colon is left open.
  EXPECT_EQ(error.rfind("cannot write the replay " + folder + ": ", 0), 0u) << error;
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"taken"});

  // A full disk, as a file size limit: the old replay under the name stays whole.
  const std::string path = dir_ + "/old.pvr";
  ASSERT_TRUE(recorder.Finish(path, &error)) << error;
  Replay old;
  ASSERT_TRUE(ReadReplayFile(path, &old, &error)) << error;
  ReplayRecorder longer(40, 15);
  // Long enough to pass the limit set below: about 2160 changes a side make some 4300 runs, or
  // roughly 17 kilobytes against 4096 bytes.
  for (const std::array<uint32_t, 2>& flags : Match(40000).ticks) {
    longer.RecordTick(flags[0], flags[1]);
  }
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the recorder can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so an ordinary user can raise it again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after the limit and the handler are restored, so a failed check
  // cannot carry them into later tests.
  const bool written = longer.Finish(path, &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write the replay " + path + ": File too large");
  Replay still;
  ASSERT_TRUE(ReadReplayFile(path, &still, &error)) << error;
  EXPECT_EQ(still, old);
  EXPECT_EQ(Entries(dir_).size(), 2u) << "the taken folder and the old replay, nothing else";
}

TEST_F(ReplayFileTest, AFileThatCannotBeReadIsNamed) {
  Replay out;
  std::string error;
  const std::string missing = dir_ + "/none.pvr";
  EXPECT_FALSE(ReadReplayFile(missing, &out, &error));
  EXPECT_EQ(error, "cannot read the replay " + missing + ": No such file or directory");
  // Opening a folder for reading can succeed, so the refusal has to come from the kind of file, as
  // the message says.
  EXPECT_FALSE(ReadReplayFile(dir_, &out, &error));
  EXPECT_EQ(error, "cannot read the replay " + dir_ + ": not a regular file");
  // A pipe nobody writes to: opening it must not wait for a writer.
  const std::string fifo = dir_ + "/replay.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadReplayFile(fifo, &out, &error));
  EXPECT_EQ(error, "cannot read the replay " + fifo + ": not a regular file");

  const std::string path = dir_ + "/short.pvr";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // Writes the eight magic bytes without a terminator, so the file is recognised but stops before
  // the format number.
  std::fputs("PVREPLAY", file);
  std::fclose(file);
  EXPECT_FALSE(ReadReplayFile(path, &out, &error));
  // The file itself could be read, so the decoder's own line arrives without the path in front.
  EXPECT_EQ(error, "replay truncated in its header");
}

}  // namespace
}  // namespace pv
