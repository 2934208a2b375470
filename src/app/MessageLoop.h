// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message loop: every waiting message is handled, and whenever the queue is empty
// the one idle target gets its idle call. When that call ran no frame, the loop rests until a
// message arrives or the target's next frame is due, instead of polling.
#include <cstdint>
#include <optional>

#include "ui/Window.h"

namespace pv {

// What an idle target tells the loop so that it can rest between frames. An idle target that
// is not an IdleSchedule is called again as soon as the queue is empty, as fast as it can.
class IdleSchedule {
 public:
  // The clock reading (timeGetTime) from which the next idle call has work, or none when only
  // a message can give it any.
  virtual std::optional<uint32_t> NextIdleDue() = 0;
  // Asked as the loop rests: an event that gives the next idle call work before then (a packet
  // has come), or null.
  virtual HANDLE IdleWakeEvent() { return nullptr; }

 protected:
  ~IdleSchedule() = default;
};

// The window whose OnIdle the loop calls; nullptr for none (the game is paused).
void SetIdleTarget(Window* target);
Window* IdleTarget();

// Runs until the quit message is retrieved; returns 0.
int RunMessageLoop();

}  // namespace pv
