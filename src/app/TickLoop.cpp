// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TickLoop.h"

#include <algorithm>
#include <utility>

#include "input/InputDevice.h"
#include "replay/ReplayRecorder.h"

namespace pv {

// Paces and runs the ticks: the driver asks whether one is due, then calls Tick, which records,
// steps, restarts the clock and shows the picture, in that order.
TickLoop::TickLoop(GameController* controller, uint32_t now)
    : controller_(controller), lastTick_(now) {}

bool TickLoop::Due(uint32_t now, uint32_t interval) const {
  // The two overlap instead of adding up: an interval of 40 with a wait of 200 gives 200.
  return now - lastTick_ >= std::max(interval, waitMs_);
}

uint32_t TickLoop::DueAt(uint32_t interval) const {
  return lastTick_ + std::max(interval, waitMs_);
}

uint32_t TickLoop::WaitLeft(uint32_t now) const {
  const uint32_t elapsed = now - lastTick_;
  return elapsed < waitMs_ ? waitMs_ - elapsed : 0;
}

void TickLoop::Began(uint32_t at, uint32_t waitMs) {
  lastTick_ = at;
  waitMs_ = waitMs;
}

void TickLoop::Tick(uint32_t now, const std::array<uint32_t, 2>& raw) {
  if (recorder_ != nullptr) {
    recorder_->RecordTick(raw[0], raw[1]);
  }
  Step(raw);
  // Read after the step, which may ask for a wait, but counted from `now`, so the step's own time
  // does not delay the next tick.
  Began(now, controller_->WaitMs());
  ++ticks_;
  if (present_) {
    present_();
  }
}

void TickLoop::Step(const std::array<uint32_t, 2>& raw) {
  // Left wins over right and up over down when both are held.
  for (size_t side = 0; side < 2; ++side) {
    inputs_[side] = InputDevice::FromFlags(raw[side], &previousRaw_[side]);
  }
  controller_->Step(inputs_.data());
}

}  // namespace pv
