// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/Replay.h"

#include <cerrno>
#include <cstring>

#include "core/FileIo.h"

// The file, little-endian throughout:
//   "PVREPLAY", u32 format version, u8 length and the game version, u32 frame interval (ms),
//   i32 points to win, u8 left and u8 right computer level (from format 2 on; format 1 plays
//   as Normal); then records, each a tag byte:
//   'R' u8 left flags, u8 right flags, varint count  -- count ticks with these raw flag words
//   'C' varint tick, varint menu id                  -- a command run before that tick
//   'E' u32 tick count, u32 CRC-32 of every byte before it -- the last record
// The magic, the format version and the game version come first in every format, so a replay of
// another version can always say which one it is.
namespace pv {
namespace {

// Turns a recorded game into a compact byte image and back, and moves that image to and from disk.
// EncodeReplay checks the whole replay, then lets Writer append header, runs, commands and
// checksum to a local buffer. Decoder walks an image once through Reader, gathers runs and
// commands in local vectors, and fills the caller's Replay only after the end record has passed.
// The file functions wrap these two and put the path into their own error lines. Both directions
// share the range checks and the list of commands, so a limit changed there moves for writing and
// reading together.
constexpr uint8_t kMagic[8] = {'P', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint8_t kRunRecord = 'R';
constexpr uint8_t kCommandRecord = 'C';
constexpr uint8_t kEndRecord = 'E';
// Four bytes of seven bits give 28, so a 32-bit number needs a fifth byte for its top four bits.
constexpr int kMaxVarintBytes = 5;

struct CrcTable {
  uint32_t entries[256];
};

// Each entry is the CRC remainder of one byte value, worked out bit by bit with the reflected
// CRC-32 polynomial, so Crc32 can take a whole byte per step. Being constexpr, the table is built
// at compile time.
constexpr CrcTable MakeCrcTable() {
  CrcTable table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table.entries[i] = c;
  }
  return table;
}

constexpr CrcTable kCrcTable = MakeCrcTable();

// The usual CRC-32, with all bits set at the start and inverted at the end: the ASCII text
// "123456789" gives 0xCBF43926, and no bytes give 0.
uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c = kCrcTable.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

bool PrintableVersion(const std::string& version) {
  if (version.empty() || version.size() > kReplayMaxGameVersion) {
    return false;
  }
  for (const char ch : version) {
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below
    // 0x20, as positive ones above 0x7E.
    if (ch < 0x20 || ch > 0x7E) {
      return false;
    }
  }
  return true;
}

// `level` only receives a result nobody reads; what counts is whether the number names a level.
// ReadHeader calls this before it has read the levels, so there the check sees the values a fresh
// ReplayHeader starts with, and those must pass.
bool HeaderInRange(const ReplayHeader& header) {
  ComputerLevel level = ComputerLevel::Normal;
  return ComputerLevelFromNumber(static_cast<uint32_t>(header.leftLevel), &level) &&
         ComputerLevelFromNumber(static_cast<uint32_t>(header.rightLevel), &level) &&
         header.frameInterval >= 1 && header.frameInterval <= kReplayMaxFrameInterval &&
         header.pointsToWin >= 1 && header.pointsToWin <= kReplayMaxPointsToWin;
}

// Appends to a vector it does not own, which must outlive it. EncodeReplay relies on the bytes
// being in that vector at once, since it takes the checksum from there.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>* out) : out_(*out) {}

  void U8(uint8_t value) { out_.push_back(value); }
  void U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      out_.push_back(static_cast<uint8_t>(value >> shift));
    }
  }
  // Seven bits a byte, lowest first, with the top bit set on every byte but the last: 300 becomes
  // 0xAC 0x02, and anything below 0x80 takes a single byte.
  void Varint(uint32_t value) {
    while (value >= 0x80) {
      out_.push_back(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(value));
  }
  void Bytes(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    out_.insert(out_.end(), p, p + size);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads never go past the image; the first one that would marks it truncated.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool AtEnd() const { return pos_ == size_; }
  size_t Position() const { return pos_; }
  bool Truncated() const { return truncated_; }

  bool U8(uint8_t* value) {
    if (!Have(1)) {
      return false;
    }
    *value = bytes_[pos_++];
    return true;
  }
  bool U32(uint32_t* value) {
    if (!Have(4)) {
      return false;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      v |= static_cast<uint32_t>(bytes_[pos_++]) << (8 * i);
    }
    *value = v;
    return true;
  }
  // At most five bytes, and the value must fit 32 bits.
  // On failure the position stays at the number's first byte.
  bool Varint(uint32_t* value) {
    const size_t start = pos_;
    uint32_t v = 0;
    for (int i = 0; i < kMaxVarintBytes; ++i) {
      uint8_t byte = 0;
      if (!U8(&byte)) {
        return false;
      }
      // The fifth byte lands at bit 28, where only four bits are left. A larger byte would
      // overflow 32 bits or announce a sixth byte, and this one test refuses both.
      if (i == kMaxVarintBytes - 1 && byte > 0x0F) {
        pos_ = start;
        return false;
      }
      v |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) {
        *value = v;
        return true;
      }
    }
    pos_ = start;
    return false;
  }
  bool Bytes(std::string* out, size_t size) {
    if (!Have(size)) {
      return false;
    }
    out->assign(reinterpret_cast<const char*>(bytes_ + pos_), size);
    pos_ += size;
    return true;
  }

 private:
  // Compares with what is left instead of adding to pos_, so a huge n cannot wrap around; pos_
  // never exceeds size_, so the subtraction cannot either. The mark is never cleared, which lets
  // FailRead ask for the cause afterwards.
  bool Have(size_t n) {
    if (n > size_ - pos_) {
      truncated_ = true;
      return false;
    }
    return true;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
  bool truncated_ = false;
};

// Runs stay packed until the whole image has passed: a few bytes can stand for a very large number
// of ticks, and a damaged file should not cost that memory.
struct TickRun {
  uint32_t count;
  std::array<uint32_t, 2> flags;
};

// An empty `theirs` means the version text could not be read; the format number is still worth
// reporting.
std::string VersionLine(const std::string& theirs, uint32_t theirFormat) {
  return "replay of " +
         (theirs.empty() ? std::string("an unknown game version") : "game version " + theirs) +
         " (format " + std::to_string(theirFormat) + "); this is game version " + kGameVersion +
         " (format " + std::to_string(kReplayFormatVersion) + ")";
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// One pass over the whole image; nothing is kept unless all of it holds.
class Decoder {
 public:
  Decoder(const uint8_t* bytes, size_t size, std::string* error)
      : bytes_(bytes), size_(size), reader_(bytes, size), error_(error) {}

  // `ticks` counts the ticks of the runs read so far and is the clock everything else is held
  // against: commands must name exactly this tick, and the end record must repeat it. On failure
  // `out` is left as it was.
  bool Decode(Replay* out) {
    ReplayHeader header;
    if (!ReadHeader(&header)) {
      return false;
    }
    std::vector<TickRun> runs;
    std::vector<ReplayCommand> commands;
    uint32_t ticks = 0;
    for (;;) {
      if (reader_.AtEnd()) {
        return Fail("replay truncated: it stops after tick " + std::to_string(ticks) +
                    " without its end record");
      }
      const size_t start = reader_.Position();
      uint8_t tag = 0;
      // Needs no check, as AtEnd has just shown that a byte is left.
      reader_.U8(&tag);
      if (tag == kRunRecord) {
        TickRun run{};
        uint8_t left = 0;
        uint8_t right = 0;
        if (!reader_.U8(&left) || !reader_.U8(&right) || !reader_.Varint(&run.count)) {
          return FailRead();
        }
        for (const uint8_t flags : {left, right}) {
          if ((flags & ~kReplayFlagMask) != 0) {
            return Fail("replay damaged: flag word " + Hex(flags) + " out of range at tick " +
                        std::to_string(ticks));
          }
        }
        if (run.count == 0) {
          return Fail("replay damaged: an empty run at tick " + std::to_string(ticks));
        }
        // Written as a subtraction because ticks + run.count could wrap past 32 bits and slip
        // under the limit. `ticks` never exceeds the limit, so the difference is never negative.
        if (run.count > kReplayMaxTicks - ticks) {
          return Fail("replay damaged: more than " + std::to_string(kReplayMaxTicks) + " ticks");
        }
        run.flags = {left, right};
        runs.push_back(run);
        ticks += run.count;
      } else if (tag == kCommandRecord) {
        ReplayCommand command;
        if (!reader_.Varint(&command.tick) || !reader_.Varint(&command.command)) {
          return FailRead();
        }
        // A command stands between the runs it separates. After runs of 2 and 3 ticks only a
        // command for tick 5 is accepted; several in a row may share that tick.
        if (command.tick != ticks) {
          return Fail("replay damaged: a command for tick " + std::to_string(command.tick) +
                      " out of order at tick " + std::to_string(ticks));
        }
        if (!IsReplayCommand(command.command)) {
          return Fail("replay damaged: unknown command " + std::to_string(command.command) +
                      " at tick " + std::to_string(ticks));
        }
        if (commands.size() >= kReplayMaxCommands) {
          return Fail("replay damaged: more than " + std::to_string(kReplayMaxCommands) +
                      " commands");
        }
        commands.push_back(command);
      } else if (tag == kEndRecord) {
        uint32_t count = 0;
        if (!reader_.U32(&count)) {
          return FailRead();
        }
        // Taken after the tick count and before the checksum, so it is the number of bytes the
        // checksum covers. Reading the CRC first would shift it by four.
        const size_t checked = reader_.Position();
        uint32_t crc = 0;
        if (!reader_.U32(&crc)) {
          return FailRead();
        }
        if (crc != Crc32(bytes_, checked)) {
          return Fail("replay damaged: its checksum does not match");
        }
        // The checksum has matched by now, so a difference here means the image was written with a
        // wrong count, not altered later.
        if (count != ticks) {
          return Fail("replay damaged: its end counts " + std::to_string(count) +
                      " ticks but it holds " + std::to_string(ticks));
        }
        if (!reader_.AtEnd()) {
          return Fail("replay damaged: " + std::to_string(size_ - reader_.Position()) +
                      " bytes after its end");
        }
        break;
      } else {
        return Fail("replay damaged: unknown record " + Hex(tag) + " at byte " +
                    std::to_string(start));
      }
    }
    // Nothing can be refused from here on, so this is the first place that touches `out`.
    out->header = std::move(header);
    out->ticks.clear();
    out->ticks.reserve(ticks);
    for (const TickRun& run : runs) {
      out->ticks.insert(out->ticks.end(), run.count, run.flags);
    }
    out->commands = std::move(commands);
    return true;
  }

 private:
  bool ReadHeader(ReplayHeader* header) {
    const size_t magicSize = sizeof kMagic;
    if (size_ == 0) {
      return Fail("replay truncated: the file is empty");
    }
    // Compares only as many bytes as there are. A file holding just "PVR" goes on to be called
    // truncated, while one holding "ABC" is no replay at all.
    if (std::memcmp(bytes_, kMagic, size_ < magicSize ? size_ : magicSize) != 0) {
      return Fail("not a Puffin Volley replay");
    }
    if (size_ < magicSize) {
      return Fail("replay truncated in its header");
    }
    Reader& r = reader_;
    std::string magic;
    r.Bytes(&magic, magicSize);
    uint8_t length = 0;
    std::string version;
    const bool formatRead = r.U32(&header->formatVersion);
    // A failure here is not reported yet: the format number decides first which message fits, and
    // a foreign format is named even if its version text is unreadable.
    const bool versionRead = formatRead && r.U8(&length) && length >= 1 &&
                             length <= kReplayMaxGameVersion && r.Bytes(&version, length) &&
                             PrintableVersion(version);
    if (formatRead && header->formatVersion != kReplayFormatVersion &&
        header->formatVersion != kReplayFormatWithoutLevels) {
      return Fail(VersionLine(versionRead ? version : std::string(), header->formatVersion));
    }
    if (!versionRead) {
      return r.Truncated() ? Fail("replay truncated in its header")
                           : Fail("replay damaged: its game version is not readable");
    }
    // Only a replay of exactly this game version is accepted, even when the format is known.
    if (version != kGameVersion) {
      return Fail(VersionLine(version, header->formatVersion));
    }
    header->gameVersion = version;
    uint32_t points = 0;
    if (!r.U32(&header->frameInterval) || !r.U32(&points)) {
      return Fail("replay truncated in its header");
    }
    // A number of 0x80000000 or more turns negative here and then fails the lower bound in
    // HeaderInRange.
    header->pointsToWin = static_cast<int32_t>(points);
    if (!HeaderInRange(*header)) {
      return Fail("replay damaged: frame interval " + std::to_string(header->frameInterval) +
                  " ms or points to win " + std::to_string(header->pointsToWin) + " out of range");
    }
    // This format has no level bytes, so the first record follows at once; reading two bytes here
    // would swallow its start.
    if (header->formatVersion == kReplayFormatWithoutLevels) {
      header->leftLevel = ComputerLevel::Normal;
      header->rightLevel = ComputerLevel::Normal;
      // Played again, it is a replay of this format.
      header->formatVersion = kReplayFormatVersion;
      return true;
    }
    uint8_t levels[2] = {};
    if (!r.U8(&levels[0]) || !r.U8(&levels[1])) {
      return Fail("replay truncated in its header");
    }
    if (!ComputerLevelFromNumber(levels[0], &header->leftLevel) ||
        !ComputerLevelFromNumber(levels[1], &header->rightLevel)) {
      return Fail("replay of an unknown computer level (" + std::to_string(levels[0]) + ", " +
                  std::to_string(levels[1]) + "); the levels are " + kComputerLevelChoices);
    }
    return true;
  }

  // Call it only after a Reader call has failed. Byte and 32-bit reads fail only by truncation, so
  // otherwise the cause is a varint that is too large, and the position is that number's first
  // byte.
  bool FailRead() {
    return reader_.Truncated() ? Fail("replay truncated inside a record")
                               : Fail("replay damaged: a number too large at byte " +
                                      std::to_string(reader_.Position()));
  }

  // Returns false so that callers can report and leave in one statement. A null error_ drops the
  // text but not the failure.
  bool Fail(const std::string& line) {
    if (error_ != nullptr) {
      *error_ = line;
    }
    return false;
  }

  const uint8_t* bytes_;
  size_t size_;
  Reader reader_;
  std::string* error_;
};

std::string ErrnoText(int error) {
  return std::strerror(error);
}

}  // namespace

// Encoder and decoder both ask here. The numbers go into the file as they are, so renumbering an
// ID changes what existing replays mean.
bool IsReplayCommand(uint32_t command) {
  switch (command) {
    case ID_GAME_RESTART:
    case ID_SPEED_SLOW:
    case ID_SPEED_MEDIUM:
    case ID_SPEED_FAST:
    case ID_POINTS_5:
    case ID_POINTS_10:
    case ID_POINTS_15:
    case ID_COMPUTER_BEGINNER:
    case ID_COMPUTER_EASY:
    case ID_COMPUTER_NORMAL:
    case ID_COMPUTER_HARD:
    case kReplayRepaint:
      return true;
    default:
      return false;
  }
}

// Writes only the current format and leaves `out` alone when it refuses. Everything is checked
// before the first byte is written, so the loop below can rely on sorted commands and known flags.
bool EncodeReplay(const Replay& replay, std::vector<uint8_t>* out) {
  const ReplayHeader& header = replay.header;
  if (header.formatVersion != kReplayFormatVersion || !PrintableVersion(header.gameVersion) ||
      !HeaderInRange(header) || replay.ticks.size() > kReplayMaxTicks ||
      replay.commands.size() > kReplayMaxCommands) {
    return false;
  }
  for (const std::array<uint32_t, 2>& flags : replay.ticks) {
    if (((flags[0] | flags[1]) & ~kReplayFlagMask) != 0) {
      return false;
    }
  }
  uint32_t lastTick = 0;
  for (const ReplayCommand& command : replay.commands) {
    // Equal ticks are fine and keep their order. A tick equal to the number of ticks is also
    // allowed: that command comes after the last one.
    if (command.tick < lastTick || command.tick > replay.ticks.size() ||
        !IsReplayCommand(command.command)) {
      return false;
    }
    lastTick = command.tick;
  }

  std::vector<uint8_t> image;
  Writer w(&image);
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(header.formatVersion);
  w.U8(static_cast<uint8_t>(header.gameVersion.size()));
  w.Bytes(header.gameVersion.data(), header.gameVersion.size());
  w.U32(header.frameInterval);
  w.U32(static_cast<uint32_t>(header.pointsToWin));
  w.U8(static_cast<uint8_t>(header.leftLevel));
  w.U8(static_cast<uint8_t>(header.rightLevel));

  const uint32_t tickCount = static_cast<uint32_t>(replay.ticks.size());
  size_t next = 0;  // the next command to write
  uint32_t tick = 0;
  // Ticks with flags A A A B and a command at tick 2 give: a run of 2 A, the command, a run of 1
  // A, a run of 1 B, then the end record with 4.
  for (;;) {
    while (next < replay.commands.size() && replay.commands[next].tick == tick) {
      w.U8(kCommandRecord);
      w.Varint(replay.commands[next].tick);
      w.Varint(replay.commands[next].command);
      ++next;
    }
    // Tested after the commands are written, or those placed after the last tick would be lost.
    if (tick == tickCount) {
      break;
    }
    // A run stops where the flags change or where a command comes between two ticks.
    const uint32_t stop = next < replay.commands.size() ? replay.commands[next].tick : tickCount;
    const std::array<uint32_t, 2>& flags = replay.ticks[tick];
    // Starts one past `tick`, so no run is ever empty, which the decoder would refuse. `stop` lies
    // beyond `tick` because the commands due now are already written.
    uint32_t end = tick + 1;
    while (end < stop && replay.ticks[end] == flags) {
      ++end;
    }
    w.U8(kRunRecord);
    w.U8(static_cast<uint8_t>(flags[0]));
    w.U8(static_cast<uint8_t>(flags[1]));
    w.Varint(end - tick);
    tick = end;
  }
  w.U8(kEndRecord);
  w.U32(tickCount);
  // The checksum is computed before U32 appends anything, so it covers all bytes up to and
  // including the tick count, just as Decode checks it.
  w.U32(Crc32(image.data(), image.size()));
  *out = std::move(image);
  return true;
}

bool DecodeReplay(const uint8_t* bytes, size_t size, Replay* out, std::string* error) {
  Decoder decoder(bytes, size, error);
  return decoder.Decode(out);
}

// `error` must not be null here, unlike in DecodeReplay: the read failures write to it directly.
// Decoding errors come back without the path.
bool ReadReplayFile(const std::string& path, Replay* out, std::string* error) {
  std::vector<uint8_t> image;
  int readError = 0;
  const ReadResult read = ReadRegularFile(path, kReplayMaxFileSize, &image, &readError);
  if (read == ReadResult::TooLarge) {
    *error = "the replay " + path + " is larger than any replay can be";
    return false;
  }
  if (read != ReadResult::Ok) {
    *error = "cannot read the replay " + path + ": " + ReadFailureText(read, readError);
    return false;
  }
  return DecodeReplay(image.data(), image.size(), out, error);
}

// Tests whether a replay could be written to the path without writing one.
// RemoveStaleTemporaryFiles runs first, even for a path that is then refused.
bool CheckReplayPath(const std::string& path, std::string* error) {
  RemoveStaleTemporaryFiles(path);
  if (!IsRegularFileOrAbsent(path)) {
    *error = "cannot write the replay " + path + ": not a regular file";
    return false;
  }
  int failure = 0;
  if (!CanWriteBeside(path, &failure)) {
    *error = "cannot write the replay " + path + ": " + ErrnoText(failure);
    return false;
  }
  return true;
}

bool WriteReplayFile(const std::string& path, const Replay& replay, std::string* error) {
  std::vector<uint8_t> image;
  // Encoding comes before any file access, so a replay that is refused leaves the file on disk
  // untouched.
  if (!EncodeReplay(replay, &image)) {
    *error = "cannot write the replay " + path + ": this game does not fit a replay";
    return false;
  }
  int failure = 0;
  if (!WriteFileAtomically(path, image.data(), image.size(), &failure)) {
    *error = "cannot write the replay " + path + ": " +
             (failure == EEXIST ? std::string("not a regular file") : ErrnoText(failure));
    return false;
  }
  return true;
}

}  // namespace pv
