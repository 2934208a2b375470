// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link to the other copy of one online game: the handshake that agrees the game's terms
// and the session token, the packets that go out (again, while nothing new does), the silence
// that ends a game, and the round trip the echoes measure. What the other copy sends about the
// game itself, its inputs and its leaving, the link hands on only with the agreed token.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Version.h"
#include "net/InviteGuard.h"
#include "net/Protocol.h"
#include "platform/net/network.h"

namespace pv::net {

// The terms of a game, which both copies must have the same before it starts.
struct GameTerms {
  uint32_t frameInterval = 0;
  int32_t pointsToWin = 0;
  friend bool operator==(const GameTerms&, const GameTerms&) = default;
};

// What a copy tells the other in the handshake: this build's versions and its terms, and
// the invite code: the one the host shows and wants to hear, or the one the joiner was told.
// The host also brings the session token it will agree with the joiner it takes.
struct Identity {
  std::string gameVersion = kGameVersion;
  uint16_t protocolVersion = kProtocolVersion;
  GameTerms terms;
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
  Refused,        // this joiner refused the host's versions or terms
  RefusedByPeer,  // the host refused this joiner's versions, terms or code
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
  uint32_t refused = 0;       // hellos the waiting host turned away: versions, terms, code
  uint32_t wrongToken = 0;    // packets without this game's session token
  uint32_t beyondWindow = 0;  // packets whose later words no rollback could use: those dropped
  uint32_t unchecked = 0;     // hellos not looked at: their sender, or all, gave too many codes
};

class Link {
 public:
  // A game in play survives an interruption this long; a joiner knocks this long.
  static constexpr uint32_t kSilenceMs = 20000;
  static constexpr uint32_t kNoAnswerMs = 5000;
  static constexpr uint32_t kHelloEveryMs = 200;
  // A packet goes out at least this often while playing, so a lost one is made good soon even
  // while both copies wait for each other.
  static constexpr uint32_t kResendMs = 30;
  // Once nothing has come for kSilentAfterMs the link is down or the other copy gone: a packet
  // every kSilentResendMs is enough to find out when it is back.
  static constexpr uint32_t kSilentAfterMs = 1000;
  static constexpr uint32_t kSilentResendMs = 200;
  static constexpr int32_t kMaxReceivesPerPoll = 256;

  // What the other copy sends about the game, with the token, and when it came.
  using GameFn = std::function<void(const Packet& packet, uint32_t at)>;

  // `host` is where the joiner knocks (unused by the host). The joiner says hello at once.
  Link(Role role, std::unique_ptr<platform::net::DatagramSocket> socket,
       const platform::net::Address& host, const Identity& self, uint32_t now);

  // Reads what came: the handshake is answered here, the game's packets go to `game`.
  void Receive(uint32_t now, const GameFn& game);
  // The hello, the end of a knock or of a silence, when due.
  void DoTimedWork(uint32_t now);
  // While playing: nothing went out for long enough that the game's packet should go again.
  bool ResendDue(uint32_t now) const;
  std::optional<uint32_t> NextPollDue(uint32_t now) const;
  bool SignalWhenReadable(platform::HANDLE event) { return socket_->SignalWhenReadable(event); }

  // A packet of the game the other copy accepted: it was heard, and its stamp and echo count.
  // True when it is the newest the other sent so far.
  bool Heard(const InputsPacket& packet, uint32_t at);
  // Sends the game's inputs packet, stamped, with the echo and the token.
  void SendInputs(Packet* packet, uint32_t now);
  // The quit packet that tells the other copy why this one ends, at `tick`.
  Packet QuitNotice(QuitReason reason, uint32_t tick) const;

  // Ends the game; with a notice (a Quit, or a Refuse before any token), which goes out now
  // and again to whatever the other copy still sends.
  void End(EndReason reason, std::string line);
  void EndWithNotice(EndReason reason, std::string line, const Packet& notice);

  SessionState State() const { return state_; }
  Role GetRole() const { return role_; }
  const Identity& Self() const { return self_; }
  bool HasPeer() const { return hasPeer_; }
  const platform::net::Address& Peer() const { return peer_; }
  platform::net::Address LocalAddress() const { return socket_->LocalAddress(); }
  uint64_t Token() const { return token_; }
  // How many times a flood of wrong codes made the host change its code.
  uint32_t CodeChanges() const { return codeChanges_; }
  uint32_t SilentMs(uint32_t now) const;
  uint32_t RoundTripMs() const { return roundTrip_; }
  EndReason GetEndReason() const { return endReason_; }
  const std::string& EndLine() const { return endLine_; }
  SessionCounts& Counts() { return counts_; }
  const SessionCounts& Counts() const { return counts_; }

 private:
  uint32_t ResendEveryMs(uint32_t now) const;
  void Handle(const platform::net::Address& from, const uint8_t* bytes, size_t size, uint32_t now,
              const GameFn& game);
  void HandleWaiting(const platform::net::Address& from, const Packet& packet, uint32_t now);
  void HandleJoining(const Packet& packet, uint32_t now);
  void HandlePlaying(const Packet& packet, uint32_t now, const GameFn& game);
  void HandleAfterEnd(const platform::net::Address& from, const Packet& packet);
  void RefuseHello(const platform::net::Address& from, RefuseReason reason, uint32_t now);
  bool CodeFits(const HandshakePacket& hello) const;
  RefuseReason Compare(const HandshakePacket& theirs) const;
  std::string MismatchLine(RefuseReason reason, const HandshakePacket& theirs) const;
  Packet HandshakeOf(PacketKind kind, RefuseReason reason) const;
  void Send(const Packet& packet, const platform::net::Address& to, int32_t copies = 1);
  void SendHello(uint32_t now);

  Role role_;
  SessionState state_;
  std::unique_ptr<platform::net::DatagramSocket> socket_;
  Identity self_;
  platform::net::Address peer_;
  bool hasPeer_ = false;
  uint64_t token_ = 0;  // the session token, once agreed
  InviteGuard guard_;
  uint32_t codeChanges_ = 0;

  uint32_t startedAt_;
  bool hasPolled_ = false;
  uint32_t lastPollAt_ = 0;
  uint32_t lastHelloAt_ = 0;
  uint32_t lastHeardAt_ = 0;
  uint32_t lastSentAt_ = 0;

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
