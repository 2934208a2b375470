// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in for the game on one side of an online session. Its state after each tick is a
// hash of the state before and both inputs, so a tick run with a wrong input shows in every
// later state: a copy that rolls back whenever its session asks must end exactly where a
// one-machine run of the same two scripts ends.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/Session.h"

namespace pv::net::testing {

inline constexpr uint64_t kStartState = 0xcbf29ce484222325ull;

// What a player presses at a tick: held for a few ticks, then something else.
inline uint32_t ScriptWord(uint32_t script, uint32_t tick) {
  uint32_t x = (tick / 5 + 1) * 2654435761u ^ script * 40503u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return x & kInputMask;
}

inline uint64_t NextState(uint64_t state, const uint32_t words[2]) {
  return (state ^ (words[0] | words[1] << 8)) * 0x100000001b3ull;
}

// The states of a one-machine run of the two scripts: [t] is the state after t ticks.
inline std::vector<uint64_t> OneMachineStates(uint32_t leftScript, uint32_t rightScript,
                                              uint32_t ticks) {
  std::vector<uint64_t> states{kStartState};
  for (uint32_t t = 0; t < ticks; ++t) {
    const uint32_t words[2] = {ScriptWord(leftScript, t), ScriptWord(rightScript, t)};
    states.push_back(NextState(states.back(), words));
  }
  return states;
}

class ScriptedCopy {
 public:
  ScriptedCopy(Session* session, uint32_t script) : session_(session), script_(script) {}

  // One pass of the game loop at `now`: poll, roll back if asked, run the next tick when its
  // interval has passed and the session lets it, report the confirmed hashes.
  void Frame(uint32_t now) {
    session_->Poll(now);
    if (session_->State() != SessionState::Playing) {
      return;
    }
    uint32_t from = 0;
    if (session_->TakeRollback(&from)) {
      ++rollbacks_;
      deepestRollback_ = std::max(deepestRollback_, session_->LocalTicks() - from);
      for (uint32_t t = from; t < session_->LocalTicks(); ++t) {
        RunTick(t);
      }
    }
    const uint32_t interval = session_->GetTerms().frameInterval;
    if (!started_) {
      started_ = true;
      lastTickAt_ = now - interval;
    }
    if (now - lastTickAt_ >= interval) {
      if (session_->CanAdvance()) {
        const uint32_t t = session_->LocalTicks();
        session_->LocalInput(t, ScriptWord(script_, t), now);
        RunTick(t);
        lastTickAt_ = now;
      } else {
        ++waitingFrames_;
      }
    }
    // The other's words as they are confirmed: the log forgets them some ticks later.
    while (confirmed_.size() < session_->ConfirmedTicks()) {
      confirmed_.push_back(session_->RemoteInputAt(static_cast<uint32_t>(confirmed_.size())));
    }
    while (reportsHashes_ && nextHash_ <= session_->ConfirmedTicks() &&
           nextHash_ < states_.size()) {
      session_->ReportHash(nextHash_, states_[nextHash_]);
      nextHash_ += kHashInterval;
    }
  }

  // A copy whose state hashes never reach the other, as if the path stripped them.
  void StopHashes() { reportsHashes_ = false; }

  const std::vector<uint64_t>& States() const { return states_; }
  // The other copy's word of every tick confirmed so far, read as it was confirmed.
  const std::vector<uint32_t>& ConfirmedRemote() const { return confirmed_; }
  uint32_t Rollbacks() const { return rollbacks_; }
  uint32_t DeepestRollback() const { return deepestRollback_; }
  uint32_t WaitingFrames() const { return waitingFrames_; }

 private:
  void RunTick(uint32_t t) {
    uint32_t words[2];
    session_->Predict(t);
    session_->InputsAt(t, words);
    states_.resize(t + 1);
    states_.push_back(NextState(states_[t], words));
  }

  Session* session_;
  uint32_t script_;
  std::vector<uint64_t> states_{kStartState};
  std::vector<uint32_t> confirmed_;
  bool started_ = false;
  bool reportsHashes_ = true;
  uint32_t lastTickAt_ = 0;
  uint32_t nextHash_ = kHashInterval;
  uint32_t rollbacks_ = 0;
  uint32_t deepestRollback_ = 0;
  uint32_t waitingFrames_ = 0;
};

}  // namespace pv::net::testing
