// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rollback of an online game: the state before each of the last ticks that ran on a guess
// of the other player's input, kept in a ring, and going back to one of them to run the ticks
// since then again once the guess proved wrong. It knows nothing of the game: a State is
// whatever the game needs to stand at a tick again, captured and put back through the two
// functions it is given, and a tick is run again through a function too.
//
// It also hands out, once each and in order, the states whose ticks are all confirmed (to be
// hashed, recorded and heard): the one kept before the next tick, or the one the game stands in.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace pv::net {

template <class State, uint32_t Ring>
class Rollback {
 public:
  static constexpr uint32_t kRing = Ring;
  using CaptureFn = std::function<void(State*)>;
  using RestoreFn = std::function<void(const State&)>;
  using TickFn = std::function<void(uint32_t tick)>;
  // The state after `ticks` ticks, all confirmed: `saved` is the state kept, or null when the
  // game itself stands there at the moment of the call.
  using SeenFn = std::function<void(uint32_t ticks, const State* saved)>;

  Rollback(CaptureFn capture, RestoreFn restore)
      : capture_(std::move(capture)), restore_(std::move(restore)) {}

  // Before `tick` runs: its state is kept when the other's input for it is a guess (`known`,
  // the ticks the other's input is known for, does not reach it). Otherwise no rollback can go
  // back there, and its place is given up.
  void SaveIfGuessed(uint32_t tick, uint32_t known) {
    Slot& slot = ring_[tick % kRing];
    if (known > tick) {
      slot.used = false;
      return;
    }
    capture_(&slot.state);
    slot.tick = tick;
    slot.used = true;
  }

  // The state kept before `tick`, or null.
  const State* Saved(uint32_t tick) const {
    const Slot& slot = ring_[tick % kRing];
    return slot.used && slot.tick == tick ? &slot.state : nullptr;
  }

  // The game can go back from `to` ticks run to the state before `from`.
  bool CanGoBack(uint32_t from, uint32_t to) const { return from < to && Saved(from) != nullptr; }

  // Puts back the state kept before `from` and runs every tick from it up to `to` again through
  // `run`, keeping the state before each of them after the first as the first run did (`known`
  // as for SaveIfGuessed). False, doing nothing, when CanGoBack is not.
  bool GoBack(uint32_t from, uint32_t to, uint32_t known, const TickFn& run) {
    if (!CanGoBack(from, to)) {
      return false;
    }
    restore_(*Saved(from));
    for (uint32_t tick = from; tick < to; ++tick) {
      if (tick != from) {
        SaveIfGuessed(tick, known);
      }
      run(tick);
    }
    const uint32_t depth = to - from;
    ++count_;
    ticksRunAgain_ += depth;
    deepest_ = std::max(deepest_, depth);
    ++depths_[std::min(depth, kRing - 1)];
    return true;
  }

  // Every state not handed out yet up to `limit` ticks (all of them confirmed), in order: the
  // one kept, or the present one when `now` ticks have run. Stops at one that is neither.
  void Confirm(uint32_t limit, uint32_t now, const SeenFn& seen) {
    while (seen_ < limit) {
      const uint32_t ticks = seen_ + 1;
      const State* saved = ticks == now ? nullptr : Saved(ticks);
      if (ticks != now && saved == nullptr) {
        return;
      }
      seen_ = ticks;
      seen(ticks, saved);
    }
  }
  // The game has just run up to `ticks` ticks: the present state is handed out when it is the
  // next in turn and `confirmed` ticks reach it.
  void ConfirmLive(uint32_t ticks, uint32_t confirmed, const SeenFn& seen) {
    if (ticks == seen_ + 1 && ticks <= confirmed) {
      seen_ = ticks;
      seen(ticks, nullptr);
    }
  }
  // The states handed out: the one after that many ticks was the last.
  uint32_t SeenTicks() const { return seen_; }

  // How often the game went back, the most ticks and all the ticks it ran again, and how many
  // times it went back each number of ticks: [n] for n (the last for that many or more).
  uint32_t Count() const { return count_; }
  uint32_t Deepest() const { return deepest_; }
  uint32_t TicksRunAgain() const { return ticksRunAgain_; }
  const std::array<uint32_t, kRing>& Depths() const { return depths_; }

 private:
  struct Slot {
    uint32_t tick = 0;
    bool used = false;
    State state{};
  };

  CaptureFn capture_;
  RestoreFn restore_;
  std::array<Slot, kRing> ring_{};
  uint32_t seen_ = 0;
  uint32_t count_ = 0;
  uint32_t deepest_ = 0;
  uint32_t ticksRunAgain_ = 0;
  std::array<uint32_t, kRing> depths_{};
};

}  // namespace pv::net
