// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The effects of one tick, kept instead of played: the online game runs ticks on a guess of the
// other player's input and runs them again when the guess was wrong, so what a tick sounds like
// is known only once both inputs are. Each tick's effects are kept here, and played once when
// the tick is confirmed. A game that keeps no log plays its effects at once, as always.
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace pv {

class WaveSound;

struct EffectCall {
  enum class Kind : int32_t { Play, Stop, TuneStart, TuneStop, MatchActive, MatchOver };
  Kind kind = Kind::Play;
  WaveSound* sound = nullptr;  // for Play and Stop
  bool panned = false;         // a Play that sets the pan first
  int32_t pan = 0;
  platform::DWORD position = 0;
};

class EffectLog {
 public:
  void Play(WaveSound* sound, platform::DWORD position) {
    calls_.push_back({EffectCall::Kind::Play, sound, false, 0, position});
  }
  void PlayPanned(WaveSound* sound, int32_t pan, platform::DWORD position) {
    calls_.push_back({EffectCall::Kind::Play, sound, true, pan, position});
  }
  void Add(EffectCall::Kind kind, WaveSound* sound = nullptr) {
    calls_.push_back({kind, sound, false, 0, 0});
  }
  void Clear() { calls_.clear(); }
  const std::vector<EffectCall>& Calls() const { return calls_; }

 private:
  std::vector<EffectCall> calls_;
};

// Where a scene's or a puffin's effects go: played at once, as always; kept in a tick's log
// while the online game runs; or dropped while ticks are run again quietly.
class EffectOutput {
 public:
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  void SetLog(EffectLog* log) { log_ = log; }

  void Play(WaveSound& sound, platform::DWORD position) const;
  // Sets the balance first, as the puffins and the ball do, (x - 216) x 100.
  void PlayPanned(WaveSound& sound, int32_t pan, platform::DWORD position) const;
  void Stop(WaveSound& sound) const;

 private:
  bool quiet_ = false;
  EffectLog* log_ = nullptr;
};

}  // namespace pv
