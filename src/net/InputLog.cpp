// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/InputLog.h"

#include <algorithm>

#include "net/Protocol.h"

namespace pv::net {

int32_t InputLog::Lead() const {
  // Widened before subtracting so that a lag comes out negative: 5 local ticks against 8 remote
  // give -3.
  return static_cast<int32_t>(int64_t{LocalTicks()} - int64_t{RemoteTicks()});
}

void InputLog::AddLocal(uint32_t word) {
  local_.push_back(static_cast<uint8_t>(word & kInputMask));
}

void InputLog::Acknowledged(uint32_t ticks) {
  peerHas_ = std::max(peerHas_, ticks);
  Forget();
}

bool InputLog::AgreesWith(uint32_t first, const uint8_t* words, uint32_t count) const {
  // Only ticks both in the packet and still held are compared; with no overlap the answer is true.
  const uint32_t end = std::min(first + count, RemoteTicks());
  for (uint32_t tick = std::max(first, remoteFrom_); tick < end; ++tick) {
    if (remote_[tick - remoteFrom_] != words[tick - first]) {
      return false;
    }
  }
  return true;
}

void InputLog::AddRemote(uint32_t word) {
  const uint32_t tick = RemoteTicks();
  int16_t& given = predicted_[tick % kRollbackLimit];
  // Only the earliest wrong tick is kept, since running again from there covers the later ones.
  if (given >= 0 && static_cast<uint32_t>(given) != word && (!hasWrong_ || tick < wrongFrom_)) {
    hasWrong_ = true;
    wrongFrom_ = tick;
  }
  // Emptied because tick + kRollbackLimit uses the same slot next.
  given = -1;
  lastRemote_ = static_cast<uint8_t>(word);
  remote_.push_back(lastRemote_);
  Forget();
}

uint32_t InputLog::LocalAt(uint32_t tick) const {
  return tick >= localFrom_ && tick < LocalTicks() ? local_[tick - localFrom_] : 0;
}

uint32_t InputLog::RemoteAt(uint32_t tick) const {
  if (tick >= RemoteTicks()) {
    return lastRemote_;
  }
  return tick >= remoteFrom_ ? remote_[tick - remoteFrom_] : 0;
}

void InputLog::Predict(uint32_t tick) {
  // Beyond this range two open ticks would share a slot: with 10 remote ticks, 18 would overwrite
  // 10.
  if (tick >= RemoteTicks() && tick < RemoteTicks() + kRollbackLimit) {
    predicted_[tick % kRollbackLimit] = lastRemote_;
  }
}

bool InputLog::TakeWrongTick(uint32_t* tick) {
  if (!hasWrong_) {
    return false;
  }
  *tick = wrongFrom_;
  hasWrong_ = false;
  return true;
}

// Confirmed words further back than kKeptTicks go; this copy's stay until the other has them.
void InputLog::Forget() {
  const uint32_t confirmed = ConfirmedTicks();
  const uint32_t keepFrom = confirmed > kKeptTicks ? confirmed - kKeptTicks : 0;
  while (remoteFrom_ < keepFrom) {
    remote_.pop_front();
    ++remoteFrom_;
  }
  // With 1000 ticks confirmed, keepFrom is 488; if the other has acknowledged only 400, local
  // words stay from 400 on, still there to be sent again.
  const uint32_t localKeepFrom = std::min(keepFrom, peerHas_);
  while (localFrom_ < localKeepFrom) {
    local_.pop_front();
    ++localFrom_;
  }
}

}  // namespace pv::net
