#include "platform/net/link.h"

#include <algorithm>

namespace platform::net {
namespace {

// Clock readings compared across the wrap: true when `a` comes before `b`.
bool Before(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

void DelayLine::SetConditions(const LinkConditions& conditions) {
  conditions_ = conditions;
  state_ = conditions.seed == 0 ? 1 : conditions.seed;
  busyUntil_ = 0;
}

bool DelayLine::Queue(size_t size, uint32_t now, uint32_t* waitMs) {
  *waitMs = 0;
  if (conditions_.rateBitsPerSecond == 0) {
    return true;
  }
  const uint32_t start = busyUntil_ == 0 || Before(busyUntil_, now) ? now : busyUntil_;
  if (start - now > kMostQueuedMs) {
    return false;
  }
  const uint64_t bits = uint64_t{size + kDatagramHeaderBytes} * 8;
  const uint64_t sendMs =
      (bits * 1000 + conditions_.rateBitsPerSecond - 1) / conditions_.rateBitsPerSecond;
  busyUntil_ = start + static_cast<uint32_t>(sendMs);
  *waitMs = busyUntil_ - now;
  return true;
}

uint32_t DelayLine::Draw(uint32_t below) {
  // xorshift64*: the link's own draws, apart from the game's random state.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const uint64_t value = state_ * 0x2545F4914F6CDD1Dull;
  return below == 0 ? 0 : static_cast<uint32_t>((value >> 32) % below);
}

uint32_t DelayLine::DrawDelay() {
  if (conditions_.jitterMs == 0) {
    return conditions_.delayMs;
  }
  const int64_t offset = static_cast<int64_t>(Draw(2 * conditions_.jitterMs + 1)) -
                         static_cast<int64_t>(conditions_.jitterMs);
  return static_cast<uint32_t>(std::max<int64_t>(0, conditions_.delayMs + offset));
}

void DelayLine::Send(const Address& from, const Address& to, const uint8_t* data, size_t size,
                     uint32_t now) {
  const bool cut = conditions_.outageForMs > 0 && !Before(now, conditions_.outageFromMs) &&
                   now - conditions_.outageFromMs < conditions_.outageForMs;
  if (cut ||
      (conditions_.lossPercent > 0 && static_cast<int32_t>(Draw(100)) < conditions_.lossPercent)) {
    ++lost_;
    return;
  }
  uint32_t queued = 0;
  if (!Queue(size, now, &queued)) {
    ++lost_;
    return;
  }
  int32_t copies = 1;
  if (conditions_.duplicatePercent > 0 &&
      static_cast<int32_t>(Draw(100)) < conditions_.duplicatePercent) {
    copies = 2;
    ++duplicated_;
  }
  for (int32_t i = 0; i < copies; ++i) {
    Put(from, to, data, size, now, queued + DrawDelay());
  }
}

void DelayLine::Put(const Address& from, const Address& to, const uint8_t* data, size_t size,
                    uint32_t now, uint32_t delayMs) {
  Datagram datagram;
  datagram.from = from;
  datagram.to = to;
  datagram.bytes.assign(data, data + size);
  datagram.due = now + delayMs;
  datagram.order = nextOrder_++;
  flight_.push_back(std::move(datagram));
}

bool DelayLine::TakeDue(uint32_t now, Datagram* datagram) {
  auto first = flight_.end();
  for (auto it = flight_.begin(); it != flight_.end(); ++it) {
    if (Before(now, it->due)) {
      continue;
    }
    if (first == flight_.end() || Before(it->due, first->due) ||
        (it->due == first->due && it->order < first->order)) {
      first = it;
    }
  }
  if (first == flight_.end()) {
    return false;
  }
  *datagram = std::move(*first);
  flight_.erase(first);
  return true;
}

SimulatedLinkSocket::SimulatedLinkSocket(std::unique_ptr<DatagramSocket> inner,
                                         const LinkConditions& conditions,
                                         std::function<uint32_t()> clock)
    : inner_(std::move(inner)), clock_(std::move(clock)) {
  line_.SetConditions(conditions);
}

void SimulatedLinkSocket::Flush() {
  Datagram datagram;
  while (line_.TakeDue(clock_(), &datagram)) {
    inner_->SendTo(datagram.to, datagram.bytes.data(), datagram.bytes.size());
  }
}

bool SimulatedLinkSocket::SendTo(const Address& to, const uint8_t* data, size_t size) {
  line_.Send(inner_->LocalAddress(), to, data, size, clock_());
  Flush();
  return true;
}

bool SimulatedLinkSocket::ReceiveFrom(Address* from, uint8_t* buffer, size_t capacity,
                                      size_t* size) {
  Flush();
  return inner_->ReceiveFrom(from, buffer, capacity, size);
}

}  // namespace platform::net
