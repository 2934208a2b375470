// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF "MIDS" form of the tune: written here, and read back for the tests and the renderer.
#include <cstring>

#include "core/LittleEndian.h"
#include "make_tune/Tune.h"

namespace tools {
namespace {

// A short event takes 8 stored bytes and 12 once the stream id is added: 341 of them fill
// at most 4092 of a 4096-byte buffer.
constexpr size_t kEventsPerBuffer = kMaxBufferSize / 12;

// Lowest byte first whatever the host's byte order, which is the order pv::ReadLe32 is used to
// read back in DecodeMids.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(id[i]));
}
// Overwrites four bytes that are already there and does not grow the vector, so at + 4 must not
// exceed out.size().
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Finds chunk `id` among the chunks in [begin, end); false when it is not there whole.
bool FindChunk(const uint8_t* begin, const uint8_t* end, const char* id, const uint8_t** body,
               uint32_t* size) {
  const uint8_t* p = begin;
  while (end - p >= 8) {
    const uint32_t length = pv::ReadLe32(p + 4);
    // The loop condition has left at least 8 bytes, so the subtraction cannot wrap. Comparing
    // lengths instead of adding to the pointer keeps a huge length from forming an address past
    // the end.
    if (length > static_cast<uint64_t>(end - p) - 8)
      return false;
    if (std::memcmp(p, id, 4) == 0) {
      *body = p + 8;
      *size = length;
      return true;
    }
    // Chunks are padded to an even size, so a body of 5 bytes is stepped over as 8 + 5 + 1 = 14.
    // The sum is 64-bit because a length near the 32-bit limit would otherwise wrap to a tiny
    // step.
    const uint64_t step = 8 + static_cast<uint64_t>(length) + (length & 1);
    if (step > static_cast<uint64_t>(end - p))
      return false;
    p += step;
  }
  return false;
}

}  // namespace

std::vector<uint8_t> EncodeMids(const std::vector<TuneEvent>& events) {
  std::vector<uint8_t> data;
  // Rounds up: 341 events need one buffer, 342 need two and an empty list none.
  const uint32_t buffers =
      static_cast<uint32_t>((events.size() + kEventsPerBuffer - 1) / kEventsPerBuffer);
  Put32(data, buffers);
  // Kept across buffers, so the first delta of a buffer counts from the last event of the one
  // before. DecodeMids likewise never resets its running tick.
  uint32_t previous = 0;
  for (size_t first = 0; first < events.size(); first += kEventsPerBuffer) {
    const size_t last = std::min(events.size(), first + kEventsPerBuffer);
    // Each buffer opens with its absolute start tick and its byte count, 8 per event.
    Put32(data, events[first].tick);
    Put32(data, static_cast<uint32_t>((last - first) * 8));
    for (size_t i = first; i < last; ++i) {
      // The events must come in tick order, since an earlier tick would wrap to a huge unsigned
      // delta.
      Put32(data, events[i].tick - previous);
      Put32(data, events[i].word);
      previous = events[i].tick;
    }
  }

  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  // Holds the place of the RIFF size, which is known only once everything is written.
  Put32(out, 0);
  PutId(out, "MIDS");
  PutId(out, "fmt ");
  Put32(out, 12);
  Put32(out, kTicksPerQuarter);
  Put32(out, kMaxBufferSize);
  Put32(out, 1);  // events stored without stream ids
  PutId(out, "data");
  Put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1)
    out.push_back(0);
  // The RIFF size leaves out its own 8-byte header but counts the pad byte, so it is filled in
  // last.
  Set32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

// Fills the tune as it reads, so a false return can leave it partly filled.
bool DecodeMids(const std::vector<uint8_t>& image, DecodedTune* tune) {
  if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 ||
      std::memcmp(image.data() + 8, "MIDS", 4) != 0) {
    return false;
  }
  // Takes the shorter of the real size and the stated one, so bytes after the RIFF form are
  // ignored. The sum is 64-bit so that a large stated size cannot wrap.
  const uint8_t* end =
      image.data() + std::min<uint64_t>(image.size(), 8 + uint64_t{pv::ReadLe32(image.data() + 4)});
  const uint8_t* body = nullptr;
  uint32_t size = 0;
  if (!FindChunk(image.data() + 12, end, "fmt ", &body, &size) || size < 12)
    return false;
  tune->timeDivision = pv::ReadLe32(body);
  tune->maxBufferSize = pv::ReadLe32(body + 4);
  tune->flags = pv::ReadLe32(body + 8);
  if ((tune->flags & 1) == 0)
    return false;  // only the form this tool writes
  if (!FindChunk(image.data() + 12, end, "data", &body, &size) || size < 4)
    return false;
  tune->bufferCount = pv::ReadLe32(body);
  tune->largestExpandedBuffer = 0;
  tune->events.clear();
  const uint8_t* p = body + 4;
  const uint8_t* dataEnd = body + size;
  uint32_t tick = 0;
  for (uint32_t b = 0; b < tune->bufferCount; ++b) {
    if (dataEnd - p < 8)
      return false;
    // The start tick at p is skipped, as the deltas alone give the time.
    const uint32_t n = pv::ReadLe32(p + 4);
    p += 8;
    if (n > static_cast<uint64_t>(dataEnd - p) || n % 4 != 0)
      return false;
    const uint8_t* q = p;
    const uint8_t* bufferEnd = p + n;
    uint32_t expanded = 0;
    while (q < bufferEnd) {
      if (bufferEnd - q < 8)
        return false;
      tick += pv::ReadLe32(q);
      const uint32_t word = pv::ReadLe32(q + 4);
      q += 8;
      expanded += 12;
      // The top bit marks a long event whose low 24 bits count the data bytes after it, padded to
      // a multiple of 4: 5 bytes take (5 + 3) & ~3 = 8. The data is stepped over and only the word
      // is kept.
      if (word & 0x80000000u) {
        const uint32_t block = ((word & 0xFFFFFFu) + 3) & ~3u;
        if (block > static_cast<uint64_t>(bufferEnd - q))
          return false;
        q += block;
        expanded += block;
      }
      tune->events.push_back({tick, word});
    }
    tune->largestExpandedBuffer = std::max(tune->largestExpandedBuffer, expanded);
    p = bufferEnd;
  }
  return true;
}

}  // namespace tools
