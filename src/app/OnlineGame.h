// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One online game as a window runs it: the session with the other copy and this copy's game,
// tick by tick, through the shared tick loop. Each tick takes this copy's raw flag word at once
// and the other's as the session gives it (confirmed, or predicted as its last known word); when
// a prediction proves wrong, the rollback (net::Rollback) goes back to its snapshot of that tick
// and runs the ticks since then again, quietly, in the same frame. The loop's press-only filter
// keeps its previous words beside each snapshot, so a tick run again filters exactly as the
// first time. After a slow frame after a point the next tick waits its 200 ms, and the network
// is read meanwhile.
//
// Every tick, live or run again, keeps its effects, the tune's start and stop and the window's
// notices in its own log. The effects of a live tick are played at once, as it runs; when a
// rollback runs ticks again, what they sound like now is held against what was heard of them,
// tick by tick and source by source: an effect heard already is not played again, one the
// correction removes is stopped if it still sounds, one it adds is played at once. The tune and
// the notices are played once their tick is confirmed, in tick order, as the one machine would.
// The picture and the state are put right at once.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/TickLoop.h"
#include "audio/EffectLog.h"
#include "core/PlayerInput.h"
#include "game/GameController.h"
#include "game/GameSnapshot.h"
#include "net/Rollback.h"
#include "net/Session.h"

namespace pv {

class OnlineGame {
 public:
  // What the game needs to stand at a tick again: its snapshot and the raw words the filter
  // holds that tick's against.
  struct SavedTick {
    GameSnapshot snapshot;
    std::array<uint32_t, 2> previousRaw{};
  };
  // Snapshots kept: the state before each of the last kRollbackLimit ticks, and one more. Only
  // a tick whose other input is still unknown keeps one: no rollback can go back to another.
  static constexpr uint32_t kRing = net::Session::kRollbackLimit + 1;
  using GameRollback = net::Rollback<SavedTick, kRing>;
  // How often the frame loop looks at the network between ticks, when nothing wakes it as a
  // packet comes; when something does, how often it looks all the same (the caption's figures
  // and the router's answer change while nothing comes).
  static constexpr uint32_t kPollMs = 4;
  static constexpr uint32_t kLookMs = 50;
  // The session's own work due this little before the next tick waits for it: the tick's
  // packet says all a resend would.
  static constexpr int32_t kFoldIntoTickMs = 20;
  static constexpr uint32_t kPollAfterEndMs = 50;
  // A copy that runs further ahead of what it has of the other's input than the other does
  // (by this many ticks: one cannot be halved) gives up one tick's turn, then runs at least
  // kYieldEvery ticks and a round trip before the next, so that the yields are spread out and
  // each is seen by the other before another comes. So both predict equally.
  static constexpr int32_t kLeadToYield = 2;
  static constexpr uint32_t kYieldEvery = 4;
  // The caption says the game waits for the other player once it has waited this long without
  // a break, and that the connection is interrupted once nothing has come for this long.
  static constexpr uint32_t kWaitShownMs = 250;
  static constexpr uint32_t kInterruptedMs = 1000;
  // The caption's figures are those of the last second.
  static constexpr uint32_t kStatusEveryMs = 1000;

  // Draws the game's picture: `tick` true for a live tick's own picture (a present, which
  // moves the fades on), false to show the picture as it stands after a rollback.
  using DrawFn = std::function<void(bool tick)>;

  // `controller` is the game from start-up, not yet stepped; it takes the session's points to
  // win.
  OnlineGame(std::unique_ptr<net::Session> session, GameController* controller, DrawFn draw);
  OnlineGame(const OnlineGame&) = delete;
  OnlineGame& operator=(const OnlineGame&) = delete;
  ~OnlineGame();

  // One pass of the frame loop at `now` with this copy's raw flag word: takes what arrived,
  // goes back and runs ticks again if asked, runs the next tick when its time has come and the
  // session lets it, and reports the confirmed hashes. True when a live tick ran.
  bool Frame(uint32_t now, uint32_t localRaw);
  // Called once for every tick, in order, as soon as both inputs of it and of every tick before
  // it are confirmed, with the number of ticks the state is after: `saved` is that state's
  // snapshot, or null when the game itself stands there at the moment of the call.
  using ConfirmedFn = std::function<void(uint32_t ticks, const GameSnapshot* saved)>;
  void WatchConfirmed(ConfirmedFn watcher) { watcher_ = std::move(watcher); }
  // When the next Frame has work: the next tick, the session's next packet of its own, or the
  // next look at the network.
  uint32_t NextDue(uint32_t now) const;
  // Makes an event that a packet sets, for the frame loop to rest on when only a packet can
  // let the game go on; from then on NextDue counts on it and looks at the network less often.
  // False where the network cannot tell: NextDue goes on looking every kPollMs.
  bool WakeOnArrival();
  // The event to rest on now, asked to be set by the next packet; null when no packet is
  // awaited. Between ticks none is: what comes is read at the next tick, as of when it came.
  platform::HANDLE RestUntilArrival();
  // This copy leaves; the other hears of it.
  void Quit();

  bool Ended() const { return session_->Ended(); }
  const std::string& EndLine() const { return session_->EndLine(); }
  bool Playing() const { return session_->State() == net::SessionState::Playing; }
  int32_t LocalSide() const { return session_->LocalSide(); }
  // What the caption adds to the game's title: " - online, 38 ms", " - online, 38 ms, waiting
  // for the other player — 20 s", " - online, connection interrupted — 17 s", the end line,
  // and so on.
  const std::string& Status() const { return status_; }
  // A host's address for the other player over IPv6 ("[2001:db8::5]:7345"), which needs no
  // router to forward it; "" where this machine has no global IPv6 address.
  const std::string& OverIpv6() const { return overIpv6_; }

  // ---- What the tests and the caption read
  const net::Session& GetSession() const { return *session_; }
  uint32_t Ticks() const { return session_->LocalTicks(); }
  uint32_t Rollbacks() const { return rollback_.Count(); }
  uint32_t DeepestRollback() const { return rollback_.Deepest(); }
  uint32_t TicksRunAgain() const { return rollback_.TicksRunAgain(); }
  uint32_t WaitingFrames() const { return waitingFrames_; }
  // Ticks whose turn this copy gave up so that the other could catch up.
  uint32_t YieldedTicks() const { return yieldedTicks_; }
  // Sounds a rollback stopped, and played, because the correction took them away or made them.
  uint32_t SoundsStopped() const { return soundsStopped_; }
  uint32_t SoundsAdded() const { return soundsAdded_; }
  // How many rollbacks went back each number of ticks: [n] for n ticks.
  const std::array<uint32_t, kRing>& RollbackDepths() const { return rollback_.Depths(); }
  // Every hash of the confirmed state this copy reported: (tick, hash).
  const std::vector<std::pair<uint32_t, uint64_t>>& ConfirmedHashes() const { return hashes_; }
  // The records of the last tick run.
  const std::array<PlayerInput, 2>& Inputs() const { return loop_.Inputs(); }

 private:
  struct TickEffects {
    uint32_t tick = 0;
    bool kept = false;   // its tune and notices not played yet
    bool heard = false;  // its effects were played as it ran
    EffectLog log;
  };

  bool RollBack();
  bool YieldTick();
  uint32_t TicksBetweenYields() const;
  void SaveIfUnconfirmed(uint32_t tick);
  void RunTick(uint32_t tick, bool live);
  void CorrectSounds(uint32_t from, uint32_t to);
  void Seen(uint32_t ticks, const SavedTick* kept);
  void ConfirmLive(uint32_t ticks);
  void Confirm(uint32_t limit);
  void UpdateStatus(uint32_t now);
  std::string WaitingText(uint32_t now) const;

  std::unique_ptr<net::Session> session_;
  platform::HANDLE arrival_ = nullptr;  // set by the session's socket as a packet comes
  GameController* controller_;
  DrawFn draw_;
  GameRollback rollback_;
  GameSnapshot scratch_;
  std::array<TickEffects, kRing> effects_;
  EffectLog between_;  // what the controller does between ticks; nothing is expected there
  EffectLog confirmedCalls_;
  // While a rollback runs: what was heard of the tick being run again, and the sounds the
  // correction removes and adds.
  std::vector<EffectCall> heard_;
  std::vector<WaveSound*> removed_;
  std::vector<EffectCall> added_;
  TickLoop loop_;  // the pace of the live ticks, and the press-only filter of every tick
  bool started_ = false;
  bool waiting_ = false;  // a tick is due but the other's input is too far behind
  uint32_t waitingSince_ = 0;
  uint32_t ticksSinceYield_ = 0;
  uint32_t nextHash_ = net::kHashInterval;
  ConfirmedFn watcher_;
  std::vector<std::pair<uint32_t, uint64_t>> hashes_;

  uint32_t waitingFrames_ = 0;
  uint32_t yieldedTicks_ = 0;
  uint32_t soundsStopped_ = 0;
  uint32_t soundsAdded_ = 0;

  std::string overIpv6_;
  std::string status_;
  uint32_t statusAt_ = 0;
  bool statusPlaying_ = false;      // the status shows the figures of play
  std::string statusWaiting_;       // what the status says of the waiting
  uint32_t deepestSinceShown_ = 0;  // the deepest rollback since the caption's figures changed
  uint32_t shownDeepest_ = 0;
};

}  // namespace pv
