#include "link_delayer/LinkShaper.h"

#include <algorithm>

namespace tools::link {

LinkShaper::LinkShaper(const Conditions& conditions)
    : conditions_(conditions), state_(conditions.seed == 0 ? 1 : conditions.seed) {}

// xorshift64*: small, seeded, the same on every machine.
uint32_t LinkShaper::Draw(uint32_t below) {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  const uint64_t value = state_ * 2685821657736338717ull;
  return below == 0 ? 0 : static_cast<uint32_t>((value >> 32) % below);
}

bool LinkShaper::InOutage(uint32_t nowMs) const {
  return std::any_of(conditions_.outages.begin(), conditions_.outages.end(),
                     [nowMs](const Outage& o) { return nowMs - o.startMs < o.lengthMs; });
}

bool LinkShaper::Decide(uint32_t nowMs, size_t bytes, int way, uint32_t* leaveMs) {
  if (InOutage(nowMs)) {
    ++cutOff_;
    return false;
  }
  if (Draw(100) < conditions_.lossPercent) {
    ++lost_;
    return false;
  }
  int64_t delay = conditions_.delayMs;
  if (conditions_.jitterMs > 0) {
    delay += static_cast<int64_t>(Draw(2 * conditions_.jitterMs + 1)) -
             static_cast<int64_t>(conditions_.jitterMs);
  }
  if (Draw(100) < conditions_.reorderPercent) {
    delay += 2 * (static_cast<int64_t>(conditions_.delayMs) + conditions_.jitterMs) + 10;
  }
  uint32_t leave = nowMs + static_cast<uint32_t>(std::max<int64_t>(delay, 0));
  if (conditions_.rateKbit > 0) {
    // A narrow line sends one packet after another: this one starts when the last is out.
    uint32_t& freeAt = lineFreeAt_[way & 1];
    const uint32_t sendMs =
        static_cast<uint32_t>((bytes * 8 + conditions_.rateKbit - 1) / conditions_.rateKbit);
    const uint32_t start = std::max(nowMs, freeAt);
    freeAt = start + sendMs;
    leave = std::max(leave, freeAt);
  }
  ++passed_;
  *leaveMs = leave;
  return true;
}

}  // namespace tools::link
