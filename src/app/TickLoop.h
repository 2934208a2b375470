// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame tick, written once for the window, the online game and the headless runner: both
// players' raw flag words into the recording and through the press-only filter, one step of
// the game, its picture; and when the next tick is due. That is a frame interval after the last
// one began and, after each of the slow frames that follow a point, no sooner than the 200 ms
// the step asked for. The wait is the loop's, not the step's: whoever drives the ticks goes on
// handling its messages meanwhile, so a pause or a menu command chosen then takes effect before
// the next tick.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/PlayerInput.h"
#include "game/GameController.h"

namespace pv {

class ReplayRecorder;

class TickLoop {
 public:
  // Shows a tick's own picture (a present, which moves the fades on).
  using PresentFn = std::function<void()>;

  // The last tick counts as begun at `now`: the first is due an interval later.
  TickLoop(GameController* controller, uint32_t now);

  // ---- When
  // A tick may begin at `now`: `interval` has passed since the last one began, and so has the
  // wait that one asked for. Readings are compared by unsigned difference, across the wrap.
  bool Due(uint32_t now, uint32_t interval) const;
  // The clock reading from which the next tick is due.
  uint32_t DueAt(uint32_t interval) const;
  // What is left at `now` of the wait the last tick asked for.
  uint32_t WaitLeft(uint32_t now) const;
  // A tick began at `at` that asks the next to wait `waitMs` from then (0: the interval alone).
  void Began(uint32_t at, uint32_t waitMs);

  // ---- What
  // The tick begun at `now` with both players' raw words, [0] the left's: into the recording,
  // through the press-only filter, one step, then its picture.
  void Tick(uint32_t now, const std::array<uint32_t, 2>& raw);
  // The filter and the step alone, for a tick that is timed, recorded and shown elsewhere.
  void Step(const std::array<uint32_t, 2>& raw);

  void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }
  void SetPresent(PresentFn present) { present_ = std::move(present); }

  // The raw words of the last tick, which the filter holds the next against; a snapshot keeps
  // them, so that a tick run again filters exactly as the first time.
  const std::array<uint32_t, 2>& PreviousRaw() const { return previousRaw_; }
  void SetPreviousRaw(const std::array<uint32_t, 2>& raw) { previousRaw_ = raw; }
  // The ticks Tick has run, this one counted as its picture is shown.
  uint32_t Ticks() const { return ticks_; }
  // The records the last step was given.
  const std::array<PlayerInput, 2>& Inputs() const { return inputs_; }

 private:
  GameController* controller_;
  ReplayRecorder* recorder_ = nullptr;
  PresentFn present_;
  uint32_t lastTick_;
  uint32_t waitMs_ = 0;
  uint32_t ticks_ = 0;
  std::array<uint32_t, 2> previousRaw_{};
  std::array<PlayerInput, 2> inputs_{};
};

}  // namespace pv
