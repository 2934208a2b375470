// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small tunes built in code: stream events, stored buffers and whole "MIDS" images.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pv::test {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
}

struct Event {
  Event(uint32_t d, uint32_t w, Bytes b = {}) : delta(d), word(w), block(std::move(b)) {}
  uint32_t delta;
  uint32_t word;
  Bytes block;  // for long events: the parameter block, fill bytes included
};

inline uint32_t NoteOn(uint8_t note, uint8_t velocity = 100, uint8_t channel = 0) {
  return (0x90u | channel) | (static_cast<uint32_t>(note) << 8) |
         (static_cast<uint32_t>(velocity) << 16);
}
inline uint32_t NoteOff(uint8_t note, uint8_t channel = 0) {
  return (0x80u | channel) | (static_cast<uint32_t>(note) << 8);
}
inline uint32_t Tempo(uint32_t microsPerQuarter) {
  return 0x01000000u | microsPerQuarter;
}

// A long event whose declared length is `bytes.size()`, its block filled up to a multiple of 4.
inline Event Long(uint32_t delta, uint8_t type, const Bytes& bytes, uint8_t fill = 0xEE) {
  Event e{delta, (static_cast<uint32_t>(type) << 24) | static_cast<uint32_t>(bytes.size()), bytes};
  while (e.block.size() % 4 != 0) {
    e.block.push_back(fill);
  }
  return e;
}

// Events as the stream plays them (with the stream-id word) or as a "MIDS" file stores them
// with flag bit 0 set (without it).
inline Bytes Encode(const std::vector<Event>& events, bool withStreamId) {
  Bytes out;
  for (const Event& e : events) {
    Put32(&out, e.delta);
    if (withStreamId) {
      Put32(&out, 0);
    }
    Put32(&out, e.word);
    out.insert(out.end(), e.block.begin(), e.block.end());
  }
  return out;
}

struct MidsForm {
  uint32_t timeDivision = 48;
  uint32_t maxBufferSize = 4096;
  uint32_t flags = 1;
  std::vector<Bytes> buffers;  // stored bytes of each buffer
};

inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  Put32(&out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) {
    out.push_back(0);
  }
  return out;
}

inline Bytes MidsData(const std::vector<Bytes>& buffers) {
  Bytes data;
  Put32(&data, static_cast<uint32_t>(buffers.size()));
  uint32_t tick = 0;
  for (const Bytes& b : buffers) {
    Put32(&data, tick++);
    Put32(&data, static_cast<uint32_t>(b.size()));
    data.insert(data.end(), b.begin(), b.end());
  }
  return data;
}

inline Bytes MidsFormat(const MidsForm& form) {
  Bytes fmt;
  Put32(&fmt, form.timeDivision);
  Put32(&fmt, form.maxBufferSize);
  Put32(&fmt, form.flags);
  return fmt;
}

inline Bytes Riff(const Bytes& chunks) {
  Bytes out = {'R', 'I', 'F', 'F'};
  Put32(&out, static_cast<uint32_t>(chunks.size() + 4));
  out.insert(out.end(), {'M', 'I', 'D', 'S'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

inline Bytes Mids(const MidsForm& form) {
  Bytes chunks = Chunk("fmt ", MidsFormat(form));
  const Bytes data = Chunk("data", MidsData(form.buffers));
  chunks.insert(chunks.end(), data.begin(), data.end());
  return Riff(chunks);
}

// Waits in real time for another thread's work (the notification and the repeat); the bound is
// wide because a busy machine may leave that thread unscheduled for seconds.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace pv::test
