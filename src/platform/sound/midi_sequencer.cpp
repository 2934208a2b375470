// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/sound/midi_sequencer.h"

namespace platform {
namespace {

constexpr uint32_t kEventBytes = 12;  // delta time, stream id, event word

uint32_t ReadWord(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t RoundUp4(uint32_t n) {
  return (n + 3u) & ~3u;
}

}  // namespace

void MidiHeaderList::Push(MIDIHDR* header) {
  header->lpNext = nullptr;
  if (tail == nullptr) {
    head = header;
  } else {
    tail->lpNext = header;
  }
  tail = header;
  ++count;
}

MIDIHDR* MidiHeaderList::Pop() {
  MIDIHDR* const header = head;
  if (header == nullptr) {
    return nullptr;
  }
  head = header->lpNext;
  if (head == nullptr) {
    tail = nullptr;
  }
  header->lpNext = nullptr;
  --count;
  return header;
}

int32_t ShortMessageLength(uint8_t status) {
  if (status < 0x80) {
    return 0;
  }
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
  }
  switch (status) {
    case 0xF0:
    case 0xF7:
      return 0;
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    default:
      return 1;
  }
}

MidiSequencer::MidiSequencer(int32_t rate, int32_t lookAheadFrames)
    : rate_(rate > 0 ? rate : 48000),
      lookAhead_(lookAheadFrames > 0 ? static_cast<uint64_t>(lookAheadFrames)
                                     : static_cast<uint64_t>(rate_ / 5)),
      ring_(kRingSize) {}

void MidiSequencer::SetTimeDivision(uint32_t ticksPerQuarter) {
  timeDivision_ = ticksPerQuarter;
  carry_ = 0;
}

void MidiSequencer::Queue(MIDIHDR* header) {
  if (queue_.Empty()) {
    offset_ = 0;
  }
  queue_.Push(header);
}

void MidiSequencer::Stop(MidiHeaderList* handedBack) {
  running_ = false;
  while (MIDIHDR* header = queue_.Pop()) {
    handedBack->Push(header);
  }
  offset_ = 0;
  ringHead_ = 0;
  ringCount_ = 0;
  time_ = 0;
  cursor_ = 0;
  carry_ = 0;
  blocked_ = false;
}

void MidiSequencer::FinishCurrent(MidiHeaderList* finished) {
  finished->Push(queue_.Pop());
  offset_ = 0;
}

// Reads events from the queue into the ring while they fall within the look-ahead. A buffer is
// finished as soon as its last event has been read.
void MidiSequencer::Fill(MidiSink& sink, MidiHeaderList* finished) {
  blocked_ = false;
  while (!queue_.Empty()) {
    MIDIHDR* const header = queue_.head;
    const uint32_t valid = std::min(header->dwBytesRecorded, header->dwBufferLength);
    if (valid < kEventBytes || offset_ > valid - kEventBytes) {
      FinishCurrent(finished);
      continue;
    }
    const char* const event = header->lpData + offset_;
    const uint32_t delta = ReadWord(event);
    const uint32_t word = ReadWord(event + 8);
    const bool isLong = (word & MEVT_F_LONG) != 0;
    const uint32_t param = MEVT_EVENTPARM(word);
    const uint32_t block = isLong ? RoundUp4(param) : 0;
    if (block > valid - offset_ - kEventBytes) {
      // A parameter block past the buffer's end: the rest of this buffer cannot be read.
      FinishCurrent(finished);
      continue;
    }

    // Ticks to frames: delta * tempo * rate / (ticks per quarter * 1e6), the remainder carried
    // to the next event so long tunes do not drift.
    const unsigned __int128 num =
        static_cast<unsigned __int128>(delta) * tempo_ * static_cast<uint32_t>(rate_) + carry_;
    const uint64_t den = static_cast<uint64_t>(std::max<uint32_t>(timeDivision_, 1)) * 1000000u;
    uint64_t due = cursor_ + static_cast<uint64_t>(num / den);
    uint64_t carry = static_cast<uint64_t>(num % den);
    if (due > time_ + lookAhead_) {
      return;
    }
    if (due < time_) {
      // Queued too late to keep its place: it plays now, and what follows keeps its spacing.
      due = time_;
      carry = 0;
    }

    const BYTE type = MEVT_EVENTTYPE(word) & static_cast<BYTE>(~(MEVT_F_CALLBACK >> 24));
    const uint8_t* const data = reinterpret_cast<const uint8_t*>(event + kEventBytes);
    const bool sysex =
        type == MEVT_LONGMSG && param >= 2 && data[0] == 0xF0 && data[param - 1] == 0xF7;
    const bool big = sysex && param > static_cast<uint32_t>(kInlineBytes);
    const bool needsSlot =
        (type == MEVT_SHORTMSG && ShortMessageLength(word & 0xFF) > 0) || (sysex && !big);
    if (big && due > time_) {
      blocked_ = true;
      blockedDue_ = due;
      return;
    }
    if (needsSlot && ringCount_ == ring_.size()) {
      return;
    }

    cursor_ = due;
    carry_ = carry;
    offset_ += kEventBytes + block;
    if (type == MEVT_TEMPO) {
      if (param > 0) {
        tempo_ = param;
      }
    } else if (needsSlot) {
      Scheduled& slot = ring_[(ringHead_ + ringCount_) % ring_.size()];
      ++ringCount_;
      slot.due = due;
      if (sysex) {
        slot.sysex = true;
        slot.size = static_cast<int32_t>(param);
        std::memcpy(slot.bytes, data, param);
      } else {
        // Data bytes are 7 bits wide whatever the event word holds.
        slot.sysex = false;
        slot.size = ShortMessageLength(word & 0xFF);
        slot.bytes[0] = static_cast<uint8_t>(word & 0xFF);
        slot.bytes[1] = static_cast<uint8_t>((word >> 8) & 0x7F);
        slot.bytes[2] = static_cast<uint8_t>((word >> 16) & 0x7F);
      }
    } else if (big) {
      // Its frame is now, and every event before it has been sent.
      sink.SystemExclusive(data, static_cast<int32_t>(param));
    }
    // No-op, comment, version and any other event: nothing to send.
  }
}

int32_t MidiSequencer::EmitDue(MidiSink& sink) {
  int32_t sent = 0;
  while (ringCount_ > 0 && ring_[ringHead_].due <= time_) {
    const Scheduled& slot = ring_[ringHead_];
    if (slot.sysex) {
      sink.SystemExclusive(slot.bytes, slot.size);
    } else {
      sink.ShortMessage(slot.bytes, slot.size);
    }
    ringHead_ = (ringHead_ + 1) % ring_.size();
    --ringCount_;
    ++sent;
  }
  return sent;
}

void MidiSequencer::Render(MidiSink& sink, float* out, int32_t frames, int32_t channels,
                           MidiHeaderList* finished) {
  int32_t pos = 0;
  while (true) {
    if (running_) {
      do {
        Fill(sink, finished);
      } while (EmitDue(sink) > 0);
    }
    if (pos >= frames) {
      return;
    }
    uint64_t n = static_cast<uint64_t>(frames - pos);
    if (running_) {
      uint64_t next = std::numeric_limits<uint64_t>::max();
      if (ringCount_ > 0) {
        next = ring_[ringHead_].due;
      } else if (blocked_) {
        next = blockedDue_;
      }
      // Never run past the look-ahead without reading again.
      n = std::min({n, next - time_, lookAhead_});
    }
    sink.Render(out + static_cast<size_t>(pos) * channels, static_cast<int32_t>(n), channels);
    pos += static_cast<int32_t>(n);
    if (running_) {
      time_ += n;
    }
  }
}

}  // namespace platform
