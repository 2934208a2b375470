// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One online game as this copy sees it: the link to the other copy, the log of both players'
// input words, and the state hashes both copies compare. Driven entirely by the game's calls
// and the times it passes in, so a test on the headless network repeats exactly.
//
// Ticks count from 0, the first tick after the handshake. Each tick the game:
//   1. Poll(now): takes what has arrived, resends, notices silence.
//   2. TakeRollback(&tick): when a confirmed remote input differs from what the game was
//      given, restores its state to `tick` and runs the ticks up to the present again.
//   3. While a tick is due and CanAdvance(): LocalInput(tick, word, now), then Predict(tick)
//      and runs the tick with InputsAt(tick) (for every tick run again too); when
//      CanAdvance() is false the game waits for the other player.
//   4. Every kHashInterval ticks of confirmed state (ConfirmedTicks()): ReportHash(tick, hash).
//   5. When Ended(): shows EndLine() and leaves the online game; Quit() when its window closes.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "net/InputLog.h"
#include "net/Link.h"
#include "net/Protocol.h"
#include "platform/net/network.h"

namespace pv::net {

class Session {
 public:
  static constexpr uint32_t kRollbackLimit = InputLog::kRollbackLimit;
  // Inputs packets that start further back than this are no delayed copy but junk.
  static constexpr uint32_t kStaleTicks = InputLog::kKeptTicks;
  // The other copy's state hash must come for at least every fourth hash tick of confirmed
  // play, so a path that strips the hashes cannot switch the check off.
  static constexpr uint32_t kHashDeadlineTicks = 4 * kHashInterval;

  // Opens a socket on the backend's network: the host on `port`, the joiner on a free port to
  // knock at "HOST[:PORT]". Null with one line in `error` when that cannot be done.
  // The host makes its session token at random, and its invite code unless it is given one (a
  // page's meeting service hands out the code the meeting and the game share).
  static std::unique_ptr<Session> OpenHost(uint16_t port, const GameTerms& terms, uint32_t now,
                                           std::string* error, const std::string& code = {});
  static std::unique_ptr<Session> OpenJoin(const std::string& hostAndPort, const std::string& code,
                                           const GameTerms& terms, uint32_t now,
                                           std::string* error);

  // `host` is where the joiner knocks (unused by the host). The joiner says hello at once.
  Session(Role role, std::unique_ptr<platform::net::DatagramSocket> socket,
          const platform::net::Address& host, const Identity& self, uint32_t now);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads what came, then does what is due: a hello, a resend, the end of a wait.
  void Poll(uint32_t now);
  // The two halves of Poll, for a caller that sends its own input between them: a tick's packet
  // makes a resend due at the same moment needless.
  void Receive(uint32_t now);
  void DoTimedWork(uint32_t now);
  // When Poll next has work beside reading what came: a hello, a resend, the end of a wait;
  // none while a host waits for its player or once the game has ended.
  std::optional<uint32_t> NextPollDue(uint32_t now) const { return link_.NextPollDue(now); }
  // Sets `event` when a datagram has come; false where the socket cannot. The event must
  // outlive the session.
  bool SignalWhenReadable(platform::HANDLE event) { return link_.SignalWhenReadable(event); }

  // ---- Ticks
  // The next tick may run now: playing, and fewer than kRollbackLimit ticks ahead of the last
  // confirmed remote input.
  bool CanAdvance() const { return State() == SessionState::Playing && log_.CanAdvance(); }
  // This copy's input for the next tick (`tick` must be LocalTicks()); sends it at once.
  // False, keeping nothing, when the tick is not the next or may not run yet.
  bool LocalInput(uint32_t tick, uint32_t word, uint32_t now);
  // The game runs `tick` with InputsAt's words: a prediction among them is remembered, to ask
  // for a rollback if the truth differs.
  void Predict(uint32_t tick) { log_.Predict(tick); }
  // Both inputs of a tick by side: words[0] the left player's, words[1] the right's; the other
  // copy's confirmed, or predicted as its last confirmed word. A confirmed tick is kept for
  // kStaleTicks ticks after it (0 then).
  void InputsAt(uint32_t tick, uint32_t words[2]) const;
  uint32_t LocalInputAt(uint32_t tick) const { return log_.LocalAt(tick); }
  uint32_t RemoteInputAt(uint32_t tick) const { return log_.RemoteAt(tick); }
  bool IsConfirmed(uint32_t tick) const { return tick < ConfirmedTicks(); }
  // The earliest tick the game ran with a prediction that proved wrong, since the last call.
  bool TakeRollback(uint32_t* tick) { return log_.TakeWrongTick(tick); }
  // How many ticks this copy runs ahead of the other's input it has, and the same of the other
  // copy as its newest packet said. Both copies predict equally when these two are equal.
  int32_t Lead() const { return log_.Lead(); }
  int32_t PeerLead() const { return peerLead_; }

  uint32_t LocalTicks() const { return log_.LocalTicks(); }
  uint32_t RemoteTicks() const { return log_.RemoteTicks(); }
  // How many of this copy's ticks the other copy has said it holds.
  uint32_t PeerHasTicks() const { return log_.PeerHas(); }
  // Ticks whose two inputs are both known for good.
  uint32_t ConfirmedTicks() const { return log_.ConfirmedTicks(); }
  const InputLog& Log() const { return log_; }

  // ---- State hashes
  // The hash of the confirmed state at `tick` (a multiple of kHashInterval, at most
  // ConfirmedTicks()); compared with the other copy's for the same tick. False when ignored.
  bool ReportHash(uint32_t tick, uint64_t hash);

  // ---- The end
  // Tells the other copy this one leaves, and ends.
  void Quit();
  bool Ended() const { return State() == SessionState::Ended; }
  EndReason GetEndReason() const { return link_.GetEndReason(); }
  // One line saying why the online game ended ("the two games differ at tick 250").
  const std::string& EndLine() const { return link_.EndLine(); }

  // ---- What the caption and the tests read
  SessionState State() const { return link_.State(); }
  Role GetRole() const { return link_.GetRole(); }
  int32_t LocalSide() const { return GetRole() == Role::Host ? 0 : 1; }
  const GameTerms& GetTerms() const { return link_.Self().terms; }
  bool HasPeer() const { return link_.HasPeer(); }
  const platform::net::Address& Peer() const { return link_.Peer(); }
  platform::net::Address LocalAddress() const { return link_.LocalAddress(); }
  // The invite code the host wants (the joiner's: the one it gives); a host changes it after a
  // flood of wrong ones, CodeChanges() times.
  const std::string& Code() const { return link_.Self().code; }
  uint32_t CodeChanges() const { return link_.CodeChanges(); }
  // How long nothing came from the other copy while playing, and the whole seconds left, rounded
  // up, before that silence ends the game.
  uint32_t SilentMs(uint32_t now) const { return link_.SilentMs(now); }
  uint32_t SecondsLeft(uint32_t now) const;
  // The smoothed round-trip time in ms; 0 until one was measured.
  uint32_t RoundTripMs() const { return link_.RoundTripMs(); }
  const SessionCounts& Counts() const { return link_.Counts(); }

 private:
  void HandleGame(const Packet& packet, uint32_t now);
  void HandleInputs(const InputsPacket& packet, uint32_t now);
  void HandleQuit(const QuitPacket& quit);
  void CheckHashes(uint32_t tick);
  void CheckHashesCome();
  void SendInputs(uint32_t now);

  Link link_;
  InputLog log_;
  int32_t peerLead_ = 0;
  uint32_t newestRemoteHash_ = 0;  // the tick of the other's newest state hash; 0 before one
  std::deque<std::pair<uint32_t, uint64_t>> localHashes_;
  std::deque<std::pair<uint32_t, uint64_t>> remoteHashes_;
};

}  // namespace pv::net
