// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OnlineGame.h"

#include <algorithm>

#include "audio/WaveSound.h"
#include "platform/net/network.h"
#include "platform/window/messages.h"

namespace pv {
namespace {

bool IsSound(const EffectCall& call) {
  return call.kind == EffectCall::Kind::Play || call.kind == EffectCall::Kind::Stop;
}

void Sound(const EffectCall& call) {
  if (call.kind == EffectCall::Kind::Stop) {
    call.sound->Stop();
    return;
  }
  if (call.panned) {
    call.sound->SetPan(call.pan);
  }
  call.sound->Play(call.position);
}

// The same effect of the same source, heard already: where it sits or how loud does not
// make it another.
bool SameSound(const EffectCall& a, const EffectCall& b) {
  return a.kind == b.kind && a.sound == b.sound;
}

}  // namespace

OnlineGame::OnlineGame(std::unique_ptr<net::Session> session, GameController* controller,
                       DrawFn draw)
    : session_(std::move(session)),
      controller_(controller),
      draw_(std::move(draw)),
      rollback_(
          [this](SavedTick* saved) {
            controller_->Capture(&saved->snapshot);
            saved->previousRaw = loop_.PreviousRaw();
          },
          [this](const SavedTick& saved) {
            controller_->Restore(saved.snapshot);
            loop_.SetPreviousRaw(saved.previousRaw);
          }),
      loop_(controller, 0) {
  controller_->SetPointsToWin(session_->GetSettings().pointsToWin);
  controller_->SetEffectLog(&between_);
  if (session_->GetRole() == net::Role::Host) {
    const std::vector<platform::net::Address> own = platform::net::CurrentNetwork().GlobalIpv6();
    if (!own.empty()) {
      platform::net::Address address = own.front();
      address.port = session_->LocalAddress().port;
      overIpv6_ = platform::net::FormatAddress(address);
    }
  }
  UpdateStatus(0);
}

OnlineGame::~OnlineGame() {
  controller_->SetEffectLog(nullptr);
  session_.reset();  // its socket stops setting the event first
  if (arrival_ != nullptr) {
    platform::CloseHandle(arrival_);
  }
}

bool OnlineGame::WakeOnArrival() {
  if (arrival_ != nullptr) {
    return true;
  }
  const platform::HANDLE event =
      platform::CreateEventA(nullptr, platform::FALSE, platform::FALSE, nullptr);
  if (event == nullptr) {
    return false;
  }
  if (!session_->SignalWhenReadable(event)) {
    platform::CloseHandle(event);
    return false;
  }
  arrival_ = event;
  return true;
}

platform::HANDLE OnlineGame::RestUntilArrival() {
  const bool awaited = !Ended() && (!started_ || waiting_);
  if (arrival_ == nullptr || !awaited || !session_->SignalWhenReadable(arrival_)) {
    return nullptr;
  }
  return arrival_;
}

bool OnlineGame::Frame(uint32_t now, uint32_t localRaw) {
  if (arrival_ != nullptr) {
    platform::ResetEvent(arrival_);  // what set it is read now
  }
  session_->Receive(now);
  if (!Playing()) {
    session_->DoTimedWork(now);
    Confirm(session_->LocalTicks());
    UpdateStatus(now);
    return false;
  }
  const uint32_t interval = session_->GetSettings().frameInterval;
  if (!started_) {
    started_ = true;
    loop_.Began(now - interval, 0);
    statusAt_ = now;
  }
  const bool rolledBack = RollBack();
  bool ticked = false;
  bool waiting = false;
  if (loop_.Due(now, interval)) {
    if (session_->CanAdvance() && YieldTick()) {
      loop_.Began(now, 0);
    } else if (session_->CanAdvance()) {
      const uint32_t tick = session_->LocalTicks();
      Confirm(tick);
      session_->LocalInput(tick, localRaw & net::kInputMask, now);
      SaveIfUnconfirmed(tick);
      RunTick(tick, true);
      // A slow frame after a point keeps the next waiting; the network is read meanwhile.
      loop_.Began(now, controller_->WaitMs());
      draw_(true);
      ConfirmLive(tick + 1);
      ticked = true;
    } else {
      waiting = true;
      ++waitingFrames_;
    }
  }
  session_->DoTimedWork(now);
  if (rolledBack && !ticked) {
    draw_(false);
  }
  Confirm(session_->LocalTicks());
  if (waiting && !waiting_) {
    waitingSince_ = now;
  }
  if (ticked) {
    waiting_ = false;
  } else if (waiting) {
    waiting_ = true;
  }
  UpdateStatus(now);
  return ticked;
}

uint32_t OnlineGame::NextDue(uint32_t now) const {
  if (Ended()) {
    return now + kPollAfterEndMs;
  }
  // Readings compared from now, so that a clock that wraps still gives the sooner.
  uint32_t due = now + (arrival_ != nullptr ? kLookMs : kPollMs);
  const auto bringForward = [now, &due](uint32_t at) {
    const int32_t until = static_cast<int32_t>(at - now);
    if (until >= 0 && until < static_cast<int32_t>(due - now)) {
      due = at;
    }
  };
  // A copy waiting for the other's input has nothing due for the tick it waits for: that is
  // already past, and only a packet can let it run.
  const uint32_t tickDue = loop_.DueAt(session_->GetSettings().frameInterval);
  const bool tickAhead = started_ && static_cast<int32_t>(tickDue - now) >= 0;
  if (arrival_ != nullptr) {
    if (const std::optional<uint32_t> poll = session_->NextPollDue(now)) {
      if (!tickAhead || static_cast<int32_t>(tickDue - *poll) > kFoldIntoTickMs) {
        bringForward(*poll);
      }
    }
  }
  if (tickAhead) {
    bringForward(tickDue);
  }
  return due;
}

void OnlineGame::Quit() {
  session_->Quit();
  UpdateStatus(0);
}

// The earliest mispredicted tick and every tick after it run again, as the first time but
// quiet and unseen; the fades move on as the present would have moved them.
bool OnlineGame::RollBack() {
  uint32_t from = 0;
  if (!session_->TakeRollback(&from)) {
    return false;
  }
  const uint32_t to = session_->LocalTicks();
  if (!rollback_.CanGoBack(from, to)) {
    return false;
  }
  // The states up to the one restored were right; those after it are about to be put right.
  Confirm(from);
  controller_->SetQuiet(true);
  removed_.clear();
  added_.clear();
  rollback_.GoBack(from, to, session_->RemoteTicks(), [this](uint32_t tick) {
    RunTick(tick, false);
    controller_->AdvanceFades();
    ConfirmLive(tick + 1);
  });
  controller_->SetQuiet(false);
  CorrectSounds(from, to);
  deepestSinceShown_ = std::max(deepestSinceShown_, to - from);
  return true;
}

// A copy that runs further ahead than the other predicts more; now and then it lets the other
// catch up by a tick.
bool OnlineGame::YieldTick() {
  if (session_->Lead() - session_->PeerLead() >= kLeadToYield &&
      ticksSinceYield_ >= TicksBetweenYields()) {
    ticksSinceYield_ = 0;
    ++yieldedTicks_;
    return true;
  }
  ++ticksSinceYield_;
  return false;
}

// The other copy's lead tells of a yield only a round trip later.
uint32_t OnlineGame::TicksBetweenYields() const {
  const uint32_t interval = session_->GetSettings().frameInterval;
  return std::max(kYieldEvery, (session_->RoundTripMs() + interval - 1) / interval + 1);
}

// Only a tick the other's input is still unknown for can be gone back to; the state before any
// other is seen by Confirm as it passes, so its snapshot is not taken.
void OnlineGame::SaveIfUnconfirmed(uint32_t tick) {
  rollback_.SaveIfGuessed(tick, session_->RemoteTicks());
}

// What the ticks run again sound like now against what was heard of them: a sound no tick
// makes any more stops if it still plays, one only the correction makes plays at once.
void OnlineGame::CorrectSounds(uint32_t from, uint32_t to) {
  for (WaveSound* sound : removed_) {
    bool stillMade = false;
    for (uint32_t tick = from; tick < to && !stillMade; ++tick) {
      for (const EffectCall& call : effects_[tick % kRing].log.Calls()) {
        stillMade = stillMade || (call.kind == EffectCall::Kind::Play && call.sound == sound);
      }
    }
    if (!stillMade && sound->IsPlaying()) {
      sound->Stop();
      ++soundsStopped_;
    }
  }
  for (const EffectCall& call : added_) {
    Sound(call);
    ++soundsAdded_;
  }
}

void OnlineGame::RunTick(uint32_t tick, bool live) {
  uint32_t words[2];
  session_->InputsAt(tick, words);
  TickEffects& effects = effects_[tick % kRing];
  const bool again = !live && effects.heard && effects.tick == tick;
  if (again) {
    heard_ = effects.log.Calls();
  }
  effects.tick = tick;
  effects.kept = true;
  effects.heard = true;
  effects.log.Clear();
  controller_->SetEffectLog(&effects.log);
  loop_.Step({words[0], words[1]});
  controller_->SetEffectLog(&between_);
  if (live) {
    for (const EffectCall& call : effects.log.Calls()) {
      if (IsSound(call)) {
        Sound(call);
      }
    }
    return;
  }
  if (!again) {
    heard_.clear();
  }
  // Matched one for one against what was heard of this tick.
  std::vector<bool> matched(heard_.size(), false);
  for (const EffectCall& call : effects.log.Calls()) {
    if (!IsSound(call)) {
      continue;
    }
    bool found = false;
    for (size_t i = 0; i < heard_.size() && !found; ++i) {
      if (!matched[i] && SameSound(heard_[i], call)) {
        matched[i] = true;
        found = true;
      }
    }
    if (!found) {
      added_.push_back(call);
    }
  }
  for (size_t i = 0; i < heard_.size(); ++i) {
    if (!matched[i] && heard_[i].kind == EffectCall::Kind::Play) {
      removed_.push_back(heard_[i].sound);
    }
  }
}

// The state after `ticks` ticks, all of them confirmed: hashed when its turn has come, shown to
// the watcher; `saved` is its snapshot, or null when the game stands there now.
void OnlineGame::Seen(uint32_t ticks, const SavedTick* kept) {
  const GameSnapshot* saved = kept != nullptr ? &kept->snapshot : nullptr;
  TickEffects& effects = effects_[(ticks - 1) % kRing];
  if (effects.kept && effects.tick == ticks - 1) {
    // Its sounds were heard as it ran; the tune and the notices follow the confirmed ticks.
    confirmedCalls_.Clear();
    for (const EffectCall& call : effects.log.Calls()) {
      if (!IsSound(call)) {
        confirmedCalls_.Add(call.kind, call.sound);
      }
    }
    controller_->PlayEffects(confirmedCalls_);
    effects.kept = false;
  }
  if (ticks == nextHash_) {
    if (saved == nullptr) {
      controller_->Capture(&scratch_);
    }
    const uint64_t hash = (saved != nullptr ? *saved : scratch_).Hash();
    session_->ReportHash(ticks, hash);
    hashes_.emplace_back(ticks, hash);
    nextHash_ += net::kHashInterval;
  }
  if (watcher_) {
    watcher_(ticks, saved);
  }
}

// The game has just run up to `ticks` ticks: seen if those are all confirmed and next in turn.
void OnlineGame::ConfirmLive(uint32_t ticks) {
  rollback_.ConfirmLive(ticks, session_->ConfirmedTicks(),
                        [this](uint32_t seen, const SavedTick* saved) { Seen(seen, saved); });
}

// Every confirmed state up to `limit` ticks not seen yet: the one saved before the next tick, or
// the present one.
void OnlineGame::Confirm(uint32_t limit) {
  rollback_.Confirm(std::min(limit, session_->ConfirmedTicks()), session_->LocalTicks(),
                    [this](uint32_t seen, const SavedTick* saved) { Seen(seen, saved); });
}

void OnlineGame::UpdateStatus(uint32_t now) {
  const net::SessionState state = session_->State();
  if (state == net::SessionState::Ended) {
    status_ = " - online ended: " + EndLine();
    return;
  }
  if (state == net::SessionState::Waiting) {
    status_ = " - online, waiting for an opponent on port " +
              std::to_string(session_->LocalAddress().port);
    if (!session_->Code().empty()) {
      status_ += ", code " + session_->Code();
    }
    if (!overIpv6_.empty()) {
      status_ += "; over IPv6: " + overIpv6_;
    }
    return;
  }
  if (state == net::SessionState::Joining) {
    status_ = " - online, joining " + platform::net::FormatAddress(session_->Peer());
    return;
  }
  const bool due = now - statusAt_ >= kStatusEveryMs;
  std::string waiting = WaitingText(now);
  if (statusPlaying_ && !due && waiting == statusWaiting_) {
    return;
  }
  statusPlaying_ = true;
  if (due) {
    statusAt_ = now;
    shownDeepest_ = deepestSinceShown_;
    deepestSinceShown_ = 0;
  }
  statusWaiting_ = std::move(waiting);
  if (session_->SilentMs(now) >= kInterruptedMs && !statusWaiting_.empty()) {
    status_ = " - online, " + statusWaiting_;
    return;
  }
  status_ = " - online, " + std::to_string(session_->RoundTripMs()) + " ms";
  if (shownDeepest_ > 0) {
    status_ += ", rollback " + std::to_string(shownDeepest_);
  }
  if (!statusWaiting_.empty()) {
    status_ += ", " + statusWaiting_;
  }
}

// Empty until the game has waited kWaitShownMs without a break; then what it waits for and the
// seconds left before it gives up, until play goes on.
std::string OnlineGame::WaitingText(uint32_t now) const {
  if (!waiting_ || now - waitingSince_ < kWaitShownMs) {
    return {};
  }
  const std::string left = " \xE2\x80\x94 " + std::to_string(session_->SecondsLeft(now)) + " s";
  if (session_->SilentMs(now) >= kInterruptedMs) {
    return "connection interrupted" + left;
  }
  return "waiting for the other player" + left;
}

}  // namespace pv
