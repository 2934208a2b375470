// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One online game as this copy sees it: the handshake with the other copy, both players' input
// words tick by tick, the prediction of the other's input until it is confirmed, the rollback
// that a wrong prediction asks for, the state hashes both copies compare, and how the game
// ends. Driven entirely by the game's calls and the times it passes in, so a test on the
// headless network repeats exactly.
//
// Ticks count from 0, the first tick after the handshake. Each tick the game:
//   1. Poll(now): takes what has arrived, resends, notices silence.
//   2. TakeRollback(&tick): when a confirmed remote input differs from what the game was
//      given, restores its state to `tick` and runs the ticks up to the present again.
//   3. While a tick is due and CanAdvance(): LocalInput(tick, word, now), then runs the tick
//      with InputsAt(tick); when CanAdvance() is false the game waits for the other player.
//   4. Every kHashInterval ticks of confirmed state (ConfirmedTicks()): ReportHash(tick, hash).
//   5. When Ended(): shows EndLine() and leaves the online game; Quit() when its window closes.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Version.h"
#include "net/Protocol.h"
#include "platform/net/network.h"

namespace pv::net {

struct Settings {
  uint32_t frameInterval = 0;
  int32_t pointsToWin = 0;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// What a copy tells the other in the handshake: this build's versions and its settings, and
// the invite code: the one the host shows and wants to hear, or the one the joiner was told.
// The host also brings the session token it will agree with the joiner it takes.
struct Identity {
  std::string gameVersion = kGameVersion;
  uint16_t protocolVersion = kProtocolVersion;
  Settings settings;
  std::string code;
  uint64_t token = 1;
};

// The host waits for one opponent and plays the left side; the joiner knocks and plays the
// right.
enum class Role { Host, Join };
enum class SessionState { Waiting, Joining, Playing, Ended };
enum class EndReason {
  None,
  LocalQuit,      // this copy left (Quit)
  PeerQuit,       // the other copy left
  Silence,        // nothing from the other copy for kSilenceMs
  NoAnswer,       // the host never answered the joiner
  Refused,        // this joiner refused the host's versions or settings
  RefusedByPeer,  // the host refused this joiner's versions, settings or code
  Differ,         // the state hashes differ
  Unchecked,      // the other copy's state hashes stopped coming, or this copy's did there
};

// What came in and what became of it. Only `accepted` packets changed anything.
struct SessionCounts {
  uint32_t sent = 0;
  uint32_t accepted = 0;
  uint32_t foreign = 0;       // from an address that is not the other copy's: ignored
  uint32_t oversized = 0;     // longer than any packet can be
  uint32_t malformed = 0;     // bytes that are no packet
  uint32_t outOfWindow = 0;   // a packet, but about ticks or acks that cannot be, or out of turn
  uint32_t conflicting = 0;   // inputs that contradict ones already confirmed
  uint32_t refused = 0;       // hellos the waiting host turned away: versions, settings, code
  uint32_t wrongToken = 0;    // packets without this game's session token
  uint32_t beyondWindow = 0;  // packets whose later words no rollback could use: those dropped
};

class Session {
 public:
  static constexpr uint32_t kRollbackLimit = 8;  // predicted ticks before the game waits
  // A game in play survives an interruption this long; a joiner knocks this long.
  static constexpr uint32_t kSilenceMs = 20000;
  static constexpr uint32_t kNoAnswerMs = 5000;
  // The other copy's state hash must come for at least every fourth hash tick of confirmed
  // play, so a path that strips the hashes cannot switch the check off.
  static constexpr uint32_t kHashDeadlineTicks = 4 * kHashInterval;
  static constexpr uint32_t kHelloEveryMs = 200;
  // A packet goes out at least this often while playing, so a lost one is made good soon even
  // while both copies wait for each other.
  static constexpr uint32_t kResendMs = 30;
  // Once nothing has come for kSilentAfterMs the link is down or the other copy gone: a packet
  // every kSilentResendMs is enough to find out when it is back.
  static constexpr uint32_t kSilentAfterMs = 1000;
  static constexpr uint32_t kSilentResendMs = 200;
  // Inputs packets that start further back than this are no delayed copy but junk.
  static constexpr uint32_t kStaleTicks = 512;
  // Words for ticks at or past LocalTicks() + kRollbackLimit cannot come from an honest copy,
  // which waits there: they are dropped.
  static constexpr int32_t kMaxReceivesPerPoll = 256;

  // Opens a socket on the backend's network: the host on `port`, the joiner on a free port to
  // knock at "HOST[:PORT]". Null with one line in `error` when that cannot be done.
  // The host makes its invite code and session token at random.
  static std::unique_ptr<Session> OpenHost(uint16_t port, const Settings& settings, uint32_t now,
                                           std::string* error);
  static std::unique_ptr<Session> OpenJoin(const std::string& hostAndPort, const std::string& code,
                                           const Settings& settings, uint32_t now,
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
  std::optional<uint32_t> NextPollDue(uint32_t now) const;
  // Sets `event` when a datagram has come; false where the socket cannot. The event must
  // outlive the session.
  bool SignalWhenReadable(platform::HANDLE event) { return socket_->SignalWhenReadable(event); }

  // ---- Ticks
  // The next tick may run now: playing, and fewer than kRollbackLimit ticks ahead of the last
  // confirmed remote input.
  bool CanAdvance() const;
  // This copy's input for the next tick (`tick` must be LocalTicks()); sends it at once.
  // False, keeping nothing, when the tick is not the next or may not run yet.
  bool LocalInput(uint32_t tick, uint32_t word, uint32_t now);
  uint32_t LocalInputAt(uint32_t tick) const;
  // The other copy's input: the confirmed one, or the prediction (its last confirmed word)
  // which the session remembers, to ask for a rollback if the truth differs.
  uint32_t RemoteInputAt(uint32_t tick);
  // Both inputs of a tick by side: words[0] the left player's, words[1] the right's.
  void InputsAt(uint32_t tick, uint32_t words[2]);
  // Both inputs of a confirmed tick (IsConfirmed) by side, as InputsAt gives them.
  void ConfirmedInputsAt(uint32_t tick, uint32_t words[2]) const;
  bool IsConfirmed(uint32_t tick) const { return tick < ConfirmedTicks(); }
  // The earliest tick the game ran with a prediction that proved wrong, since the last call.
  bool TakeRollback(uint32_t* tick);
  // How many ticks this copy runs ahead of the other's input it has, and the same of the other
  // copy as its newest packet said. Both copies predict equally when these two are equal.
  int32_t Lead() const;
  int32_t PeerLead() const { return peerLead_; }

  uint32_t LocalTicks() const { return static_cast<uint32_t>(local_.size()); }
  uint32_t RemoteTicks() const { return static_cast<uint32_t>(remote_.size()); }
  // How many of this copy's ticks the other copy has said it holds.
  uint32_t PeerHasTicks() const { return ackReceived_; }
  // Ticks whose two inputs are both known for good.
  uint32_t ConfirmedTicks() const {
    return LocalTicks() < RemoteTicks() ? LocalTicks() : RemoteTicks();
  }

  // ---- State hashes
  // The hash of the confirmed state at `tick` (a multiple of kHashInterval, at most
  // ConfirmedTicks()); compared with the other copy's for the same tick. False when ignored.
  bool ReportHash(uint32_t tick, uint64_t hash);

  // ---- The end
  // Tells the other copy this one leaves, and ends.
  void Quit();
  bool Ended() const { return state_ == SessionState::Ended; }
  EndReason GetEndReason() const { return endReason_; }
  // One line saying why the online game ended ("the two games differ at tick 250").
  const std::string& EndLine() const { return endLine_; }

  // ---- What the caption and the tests read
  SessionState State() const { return state_; }
  Role GetRole() const { return role_; }
  int32_t LocalSide() const { return role_ == Role::Host ? 0 : 1; }
  const Settings& GetSettings() const { return self_.settings; }
  bool HasPeer() const { return hasPeer_; }
  const platform::net::Address& Peer() const { return peer_; }
  platform::net::Address LocalAddress() const { return socket_->LocalAddress(); }
  // The invite code the host wants (the joiner's: the one it gives).
  const std::string& Code() const { return self_.code; }
  // How long nothing came from the other copy while playing, and the whole seconds left, rounded
  // up, before that silence ends the game.
  uint32_t SilentMs(uint32_t now) const;
  uint32_t SecondsLeft(uint32_t now) const;
  // The smoothed round-trip time in ms; 0 until one was measured.
  uint32_t RoundTripMs() const { return roundTrip_; }
  const SessionCounts& Counts() const { return counts_; }

 private:
  // How often a packet goes out while nothing new does: less often once the other is silent.
  uint32_t ResendEveryMs(uint32_t now) const;
  void Handle(const platform::net::Address& from, const uint8_t* bytes, size_t size, uint32_t now);
  void HandleWaiting(const platform::net::Address& from, const Packet& packet, uint32_t now);
  void HandleJoining(const Packet& packet, uint32_t now);
  void HandlePlaying(const Packet& packet, uint32_t now);
  void HandleInputs(const InputsPacket& packet, uint32_t now);
  void HandleAfterEnd(const platform::net::Address& from, const Packet& packet);
  void HandleQuit(const QuitPacket& quit);
  void CheckHashes(uint32_t tick);
  void CheckHashesCome();
  void RefuseHello(const platform::net::Address& from, RefuseReason reason);
  bool CodeFits(const HandshakePacket& hello) const;

  RefuseReason Compare(const HandshakePacket& theirs) const;
  std::string MismatchLine(RefuseReason reason, const HandshakePacket& theirs) const;
  Packet HandshakeOf(PacketKind kind, RefuseReason reason) const;

  void Send(const Packet& packet, const platform::net::Address& to, int32_t copies = 1);
  void SendInputs(uint32_t now);
  void SendHello(uint32_t now);
  // The quit packet that tells the other copy why this one ends, at `tick`.
  Packet QuitNotice(QuitReason reason, uint32_t tick) const;
  // Ends the game; `notice` (a Quit or a Refuse) goes out now and again to whatever the other
  // copy still sends.
  void End(EndReason reason, std::string line);
  void EndWithNotice(EndReason reason, std::string line, const Packet& notice,
                     const platform::net::Address& to);

  Role role_;
  SessionState state_;
  std::unique_ptr<platform::net::DatagramSocket> socket_;
  Identity self_;
  platform::net::Address peer_;
  bool hasPeer_ = false;

  uint32_t startedAt_;
  bool hasPolled_ = false;
  uint32_t lastPollAt_ = 0;
  uint32_t lastHelloAt_ = 0;
  uint32_t lastHeardAt_ = 0;
  uint32_t lastSentAt_ = 0;

  std::vector<uint8_t> local_;
  std::vector<uint8_t> remote_;  // confirmed, every tick from 0 on
  std::vector<int16_t> handed_;  // the prediction given for a tick; -1 when none
  uint32_t ackReceived_ = 0;     // how many of our ticks the other copy has
  uint64_t token_ = 0;           // the session token, once agreed
  int32_t peerLead_ = 0;
  uint32_t newestRemoteHash_ = 0;  // the tick of the other's newest state hash; 0 before one
  bool hasRollback_ = false;
  uint32_t rollbackFrom_ = 0;

  std::deque<std::pair<uint32_t, uint64_t>> localHashes_;
  std::deque<std::pair<uint32_t, uint64_t>> remoteHashes_;

  bool hasPeerStamp_ = false;
  uint32_t peerStamp_ = 0;
  uint32_t peerStampAt_ = 0;
  bool hasEchoUsed_ = false;
  uint32_t lastEchoUsed_ = 0;
  uint32_t roundTrip_ = 0;

  SessionCounts counts_;
  EndReason endReason_ = EndReason::None;
  std::string endLine_;
  bool hasNotice_ = false;
  Packet notice_;
  platform::net::Address noticeTo_;
};

}  // namespace pv::net
