#include "app/OnlineGame.h"

#include <algorithm>

#include "input/InputDevice.h"
#include "platform/net/network.h"

namespace pv {

OnlineGame::OnlineGame(std::unique_ptr<net::Session> session, GameController* controller,
                       DrawFn draw)
    : session_(std::move(session)), controller_(controller), draw_(std::move(draw)) {
  controller_->SetPointsToWin(session_->GetSettings().pointsToWin);
  UpdateStatus(0, false);
}

bool OnlineGame::Frame(uint32_t now, uint32_t localRaw) {
  session_->Poll(now);
  if (!Playing()) {
    UpdateStatus(now, false);
    return false;
  }
  const uint32_t interval = session_->GetSettings().frameInterval;
  if (!started_) {
    started_ = true;
    lastTickAt_ = now - interval;
    statusAt_ = now;
  }
  const bool rolledBack = RollBack();
  bool ticked = false;
  bool waiting = false;
  if (now - lastTickAt_ >= interval) {
    if (Hold()) {
      lastTickAt_ = now;
    } else if (session_->CanAdvance()) {
      const uint32_t tick = session_->LocalTicks();
      session_->LocalInput(tick, localRaw & net::kInputMask, now);
      Save(tick);
      RunTick(tick);
      draw_(true);
      lastTickAt_ = now;
      ticked = true;
    } else {
      waiting = true;
      ++waitingFrames_;
    }
  }
  if (rolledBack && !ticked) {
    draw_(false);
  }
  ReportHashes();
  UpdateStatus(now, waiting);
  return ticked;
}

uint32_t OnlineGame::NextDue(uint32_t now) const {
  if (Ended()) {
    return now + kPollAfterEndMs;
  }
  if (!started_) {
    return now + kPollMs;
  }
  const uint32_t tickDue = lastTickAt_ + session_->GetSettings().frameInterval;
  const int32_t untilTick = static_cast<int32_t>(tickDue - now);
  return untilTick < static_cast<int32_t>(kPollMs) ? tickDue : now + kPollMs;
}

const GameSnapshot* OnlineGame::SavedBefore(uint32_t tick) const {
  const Slot& slot = ring_[tick % kRing];
  return slot.used && slot.tick == tick ? &slot.snapshot : nullptr;
}

void OnlineGame::Quit() {
  session_->Quit();
  UpdateStatus(0, false);
}

// The earliest mispredicted tick and every tick after it run again, as the first time but
// quiet and unseen; the fades move on as the present would have moved them.
bool OnlineGame::RollBack() {
  uint32_t from = 0;
  if (!session_->TakeRollback(&from)) {
    return false;
  }
  const uint32_t to = session_->LocalTicks();
  const Slot& slot = ring_[from % kRing];
  if (from >= to || !slot.used || slot.tick != from) {
    return false;
  }
  controller_->SetQuiet(true);
  controller_->Restore(slot.snapshot);
  held_ = slot.held;
  for (uint32_t tick = from; tick < to; ++tick) {
    if (tick != from) {
      Save(tick);
    }
    RunTick(tick);
    controller_->AdvanceFades();
  }
  controller_->SetQuiet(false);
  ++rollbacks_;
  ticksRunAgain_ += to - from;
  deepestRollback_ = std::max(deepestRollback_, to - from);
  secondDeepest_ = std::max(secondDeepest_, to - from);
  return true;
}

// A copy that runs ahead predicts for both; now and then it lets the other catch up.
bool OnlineGame::Hold() {
  if (session_->TicksAhead() > kAheadToHold && ticksSinceHold_ >= kHoldEvery) {
    ticksSinceHold_ = 0;
    return true;
  }
  ++ticksSinceHold_;
  return false;
}

void OnlineGame::Save(uint32_t tick) {
  Slot& slot = ring_[tick % kRing];
  controller_->Capture(&slot.snapshot);
  slot.held = held_;
  slot.tick = tick;
  slot.used = true;
}

void OnlineGame::RunTick(uint32_t tick) {
  uint32_t words[2];
  session_->InputsAt(tick, words);
  for (int32_t side = 0; side < 2; ++side) {
    const uint32_t filtered =
        InputDevice::FilterPressOnly(words[side], held_[side], kGamePressOnly);
    held_[side] = words[side];
    inputs_[side] = InputDevice::ToPlayerInput(filtered);
  }
  controller_->Step(inputs_.data());
}

// The state after N ticks is the one saved before tick N, or the present one.
void OnlineGame::ReportHashes() {
  while (nextHash_ <= session_->ConfirmedTicks()) {
    uint64_t hash = 0;
    if (nextHash_ == session_->LocalTicks()) {
      controller_->Capture(&scratch_);
      hash = scratch_.Hash();
    } else {
      const Slot& slot = ring_[nextHash_ % kRing];
      if (!slot.used || slot.tick != nextHash_) {
        return;
      }
      hash = slot.snapshot.Hash();
    }
    session_->ReportHash(nextHash_, hash);
    hashes_.emplace_back(nextHash_, hash);
    nextHash_ += net::kHashInterval;
  }
}

void OnlineGame::UpdateStatus(uint32_t now, bool waiting) {
  const net::SessionState state = session_->State();
  if (state == net::SessionState::Ended) {
    status_ = " - online ended: " + EndLine();
    return;
  }
  if (state == net::SessionState::Waiting) {
    status_ = " - online, waiting for an opponent on port " +
              std::to_string(session_->LocalAddress().port);
    return;
  }
  if (state == net::SessionState::Joining) {
    status_ = " - online, joining " + platform::net::FormatAddress(session_->Peer());
    return;
  }
  const bool due = now - statusAt_ >= kStatusEveryMs;
  if (statusPlaying_ && !due && waiting == statusWaiting_) {
    return;
  }
  statusPlaying_ = true;
  if (due) {
    statusAt_ = now;
    shownDeepest_ = secondDeepest_;
    secondDeepest_ = 0;
  }
  statusWaiting_ = waiting;
  status_ = " - online, " + std::to_string(session_->RoundTripMs()) + " ms";
  if (shownDeepest_ > 0) {
    status_ += ", rollback " + std::to_string(shownDeepest_);
  }
  if (waiting) {
    status_ += ", waiting for the other player";
  }
}

}  // namespace pv
