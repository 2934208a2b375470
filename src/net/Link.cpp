// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Link.h"

#include <algorithm>
#include <utility>

#include "net/Discovery.h"
#include "net/Invite.h"

namespace pv::net {
namespace {

using platform::net::Address;

constexpr int32_t kNoticeCopies = 3;
constexpr uint32_t kLongestRoundTripMs = 60000;

bool Before(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) < 0;
}

std::string TermsText(uint32_t frameInterval, int32_t pointsToWin) {
  return std::to_string(frameInterval) + " ms a frame to " + std::to_string(pointsToWin) +
         " points";
}

}  // namespace

Link::Link(Role role, std::unique_ptr<platform::net::DatagramSocket> socket, const Address& host,
           const Identity& self, uint32_t now)
    : role_(role),
      state_(role == Role::Host ? SessionState::Waiting : SessionState::Joining),
      socket_(std::move(socket)),
      self_(self),
      startedAt_(now) {
  if (role_ == Role::Join) {
    peer_ = host;
    hasPeer_ = true;
    SendHello(now);
  }
}

// ---- Receiving

void Link::Receive(uint32_t now, const GameFn& game) {
  const uint32_t lastPollAtBefore = hasPolled_ ? lastPollAt_ : now;
  hasPolled_ = true;
  lastPollAt_ = now;
  uint8_t buffer[kMaxPacketBytes];
  Address from;
  size_t size = 0;
  for (int32_t i = 0;
       i < kMaxReceivesPerPoll && socket_->ReceiveFrom(&from, buffer, sizeof buffer, &size); ++i) {
    // What came is handled as of when it came, so the round trip leaves out the time it
    // waited unread; never before the last look, which has been dealt with.
    const uint32_t waited = std::min(socket_->LastWaitedMs(), now - lastPollAtBefore);
    Handle(from, buffer, size, now - waited, game);
  }
}

void Link::DoTimedWork(uint32_t now) {
  if (state_ == SessionState::Joining) {
    if (now - startedAt_ >= kNoAnswerMs) {
      End(EndReason::NoAnswer, "no answer from " + platform::net::FormatAddress(peer_) + " in " +
                                   std::to_string(kNoAnswerMs / 1000) + " s");
    } else if (now - lastHelloAt_ >= kHelloEveryMs) {
      SendHello(now);
    }
  } else if (state_ == SessionState::Playing && now - lastHeardAt_ >= kSilenceMs) {
    // The other copy may hear what it cannot answer: it need not wait out the silence too.
    EndWithNotice(EndReason::Silence,
                  "nothing from the other player for " + std::to_string(kSilenceMs / 1000) + " s",
                  QuitNotice(QuitReason::Left, 0));
  }
}

bool Link::ResendDue(uint32_t now) const {
  return state_ == SessionState::Playing && now - lastSentAt_ >= ResendEveryMs(now);
}

uint32_t Link::ResendEveryMs(uint32_t now) const {
  return now - lastHeardAt_ >= kSilentAfterMs ? kSilentResendMs : kResendMs;
}

std::optional<uint32_t> Link::NextPollDue(uint32_t now) const {
  // The sooner of two readings, compared from now so that a clock that wraps between them
  // still gives the right one; a time already past is now.
  const auto sooner = [now](uint32_t a, uint32_t b) {
    const int32_t untilA = std::max(static_cast<int32_t>(a - now), 0);
    const int32_t untilB = std::max(static_cast<int32_t>(b - now), 0);
    return now + static_cast<uint32_t>(std::min(untilA, untilB));
  };
  if (state_ == SessionState::Joining) {
    return sooner(lastHelloAt_ + kHelloEveryMs, startedAt_ + kNoAnswerMs);
  }
  if (state_ == SessionState::Playing) {
    // Going silent slows the resends down, which never brings one sooner.
    return sooner(lastSentAt_ + ResendEveryMs(now), lastHeardAt_ + kSilenceMs);
  }
  return std::nullopt;
}

void Link::Handle(const Address& from, const uint8_t* bytes, size_t size, uint32_t now,
                  const GameFn& game) {
  if (hasPeer_ && !(from == peer_)) {
    ++counts_.foreign;
    return;
  }
  // Someone on the local network looking for a game to join.
  if (state_ == SessionState::Waiting && AnswerProbe(*socket_, from, bytes, size, self_)) {
    return;
  }
  Packet packet;
  const ParseResult parsed = ParsePacket(bytes, size, &packet);
  if (parsed == ParseResult::Oversized) {
    ++counts_.oversized;
    return;
  }
  if (parsed == ParseResult::Malformed) {
    ++counts_.malformed;
    return;
  }
  // Only the copy that was welcomed knows the token: nobody else can change or end the game.
  // A refusal carries none, so once the token is agreed it is nobody's to send.
  const bool tokened = packet.kind == PacketKind::Inputs || packet.kind == PacketKind::Quit;
  if ((tokened && (token_ == 0 || packet.token != token_)) ||
      (packet.kind == PacketKind::Refuse && token_ != 0)) {
    ++counts_.wrongToken;
    return;
  }
  switch (state_) {
    case SessionState::Waiting:
      HandleWaiting(from, packet, now);
      break;
    case SessionState::Joining:
      HandleJoining(packet, now);
      break;
    case SessionState::Playing:
      HandlePlaying(packet, now, game);
      break;
    case SessionState::Ended:
      HandleAfterEnd(from, packet);
      break;
  }
}

void Link::HandleWaiting(const Address& from, const Packet& packet, uint32_t now) {
  if (packet.kind != PacketKind::Hello) {
    // Nobody has knocked yet, so this is a stranger's (or a game's long gone).
    ++counts_.foreign;
    return;
  }
  // Whoever knocks with other versions, other terms or without the code is told why and
  // turned away; the host goes on waiting for the invited player.
  RefuseReason reason = Compare(packet.handshake);
  if (reason == RefuseReason::None && !self_.code.empty()) {
    if (guard_.MayCheck(from, now) != InviteGuard::Verdict::Check) {
      ++counts_.unchecked;  // not even the right code is taken from a guesser
      return;
    }
    if (!CodeFits(packet.handshake)) {
      reason = RefuseReason::Code;
    }
  }
  if (reason != RefuseReason::None) {
    RefuseHello(from, reason, now);
    return;
  }
  ++counts_.accepted;
  peer_ = from;
  hasPeer_ = true;
  token_ = self_.token;
  state_ = SessionState::Playing;
  lastHeardAt_ = now;
  lastSentAt_ = now;
  Send(HandshakeOf(PacketKind::Welcome, RefuseReason::None), peer_);
}

void Link::HandleJoining(const Packet& packet, uint32_t now) {
  switch (packet.kind) {
    case PacketKind::Welcome: {
      ++counts_.accepted;
      const RefuseReason reason = Compare(packet.handshake);
      if (reason != RefuseReason::None) {
        const std::string line = MismatchLine(reason, packet.handshake);
        if (reason == RefuseReason::Protocol || packet.handshake.token == 0) {
          EndWithNotice(EndReason::Refused, line, HandshakeOf(PacketKind::Refuse, reason));
          return;
        }
        // A host of this protocol holds the token now and takes nothing without it: it hears
        // of the refusal from a quit.
        token_ = packet.handshake.token;
        EndWithNotice(EndReason::Refused, line, QuitNotice(QuitReason::Left, 0));
        return;
      }
      if (packet.handshake.token == 0) {
        ++counts_.outOfWindow;
        return;
      }
      token_ = packet.handshake.token;
      state_ = SessionState::Playing;
      lastHeardAt_ = now;
      lastSentAt_ = now - kResendMs;  // the game's first packet is due at once
      return;
    }
    case PacketKind::Refuse:
      ++counts_.accepted;
      End(EndReason::RefusedByPeer, MismatchLine(packet.handshake.reason, packet.handshake));
      return;
    case PacketKind::Hello:
    case PacketKind::Inputs:
    case PacketKind::Quit:
      // Inputs before the welcome come from a game this copy has not agreed to.
      ++counts_.outOfWindow;
      return;
  }
}

void Link::HandlePlaying(const Packet& packet, uint32_t now, const GameFn& game) {
  switch (packet.kind) {
    case PacketKind::Hello:
      // The joiner missed the welcome and knocks again. A hello has no token: it changes
      // nothing, not even how long the other copy has been silent.
      if (role_ != Role::Host || Compare(packet.handshake) != RefuseReason::None ||
          !CodeFits(packet.handshake)) {
        ++counts_.outOfWindow;
        return;
      }
      ++counts_.accepted;
      Send(HandshakeOf(PacketKind::Welcome, RefuseReason::None), peer_);
      return;
    case PacketKind::Welcome:
      if (role_ != Role::Join || packet.handshake.token != token_) {
        ++counts_.outOfWindow;
        return;
      }
      ++counts_.accepted;  // a copy of the one already taken
      lastHeardAt_ = now;
      return;
    case PacketKind::Refuse:  // held back in Handle: it has no token
    case PacketKind::Inputs:
    case PacketKind::Quit:
      game(packet, now);
      return;
  }
}

void Link::HandleAfterEnd(const Address& from, const Packet& packet) {
  // The other copy has not heard why this one ended: say it again.
  if (!hasNotice_ || !(from == noticeTo_)) {
    return;
  }
  const bool answers = notice_.kind == PacketKind::Refuse ? packet.kind == PacketKind::Hello
                                                          : packet.kind != PacketKind::Quit;
  if (answers) {
    Send(notice_, noticeTo_);
  }
}

bool Link::Heard(const InputsPacket& packet, uint32_t at) {
  lastHeardAt_ = at;
  const bool newest = !hasPeerStamp_ || Before(peerStamp_, packet.stamp);
  if (newest) {
    hasPeerStamp_ = true;
    peerStamp_ = packet.stamp;
    peerStampAt_ = at;
  }
  if (packet.hasEcho && (!hasEchoUsed_ || Before(lastEchoUsed_, packet.echo))) {
    const uint32_t elapsed = at - packet.echo;
    if (elapsed < kLongestRoundTripMs && elapsed >= packet.echoHold) {
      const uint32_t sample = elapsed - packet.echoHold;
      roundTrip_ = hasEchoUsed_ ? (roundTrip_ * 7 + sample) / 8 : sample;
      hasEchoUsed_ = true;
      lastEchoUsed_ = packet.echo;
    }
  }
  return newest;
}

uint32_t Link::SilentMs(uint32_t now) const {
  return state_ == SessionState::Playing ? now - lastHeardAt_ : 0;
}

// ---- The handshake

void Link::RefuseHello(const Address& from, RefuseReason reason, uint32_t now) {
  ++counts_.refused;
  Send(HandshakeOf(PacketKind::Refuse, reason), from);
  if (reason == RefuseReason::Code && guard_.Wrong(from, now)) {
    // A flood of guesses: whatever they learnt of the old code is worth nothing now.
    self_.code = MakeInviteCode();
    ++codeChanges_;
  }
}

bool Link::CodeFits(const HandshakePacket& hello) const {
  return self_.code.empty() || hello.code == self_.code;
}

RefuseReason Link::Compare(const HandshakePacket& theirs) const {
  if (theirs.protocolVersion != self_.protocolVersion) {
    return RefuseReason::Protocol;
  }
  if (theirs.gameVersion != self_.gameVersion) {
    return RefuseReason::GameVersion;
  }
  if (theirs.frameInterval != self_.terms.frameInterval ||
      theirs.pointsToWin != self_.terms.pointsToWin) {
    return RefuseReason::Settings;
  }
  return RefuseReason::None;
}

std::string Link::MismatchLine(RefuseReason reason, const HandshakePacket& theirs) const {
  switch (reason) {
    case RefuseReason::Protocol:
      return "the other copy speaks protocol " + std::to_string(theirs.protocolVersion) +
             ", this one " + std::to_string(self_.protocolVersion);
    case RefuseReason::GameVersion:
      return "the other copy is version " + theirs.gameVersion + ", this one " + self_.gameVersion;
    case RefuseReason::Code:
      return self_.code.empty() ? "the host wants its invite code (--code)"
                                : "the host did not take the code " + self_.code;
    case RefuseReason::Settings:
    case RefuseReason::None:
      break;
  }
  return "the other copy plays at " + TermsText(theirs.frameInterval, theirs.pointsToWin) +
         ", this one at " + TermsText(self_.terms.frameInterval, self_.terms.pointsToWin);
}

Packet Link::HandshakeOf(PacketKind kind, RefuseReason reason) const {
  Packet packet;
  packet.kind = kind;
  packet.handshake.protocolVersion = self_.protocolVersion;
  packet.handshake.gameVersion = self_.gameVersion;
  packet.handshake.frameInterval = self_.terms.frameInterval;
  packet.handshake.pointsToWin = self_.terms.pointsToWin;
  packet.handshake.reason = reason;
  if (kind == PacketKind::Hello) {
    packet.handshake.code = self_.code;
  }
  if (kind == PacketKind::Welcome) {
    packet.handshake.token = token_;
  }
  return packet;
}

// ---- Sending

void Link::Send(const Packet& packet, const Address& to, int32_t copies) {
  std::vector<uint8_t> bytes;
  if (!EncodePacket(packet, &bytes)) {
    return;
  }
  for (int32_t i = 0; i < copies; ++i) {
    socket_->SendTo(to, bytes.data(), bytes.size());
    ++counts_.sent;
  }
}

void Link::SendHello(uint32_t now) {
  lastHelloAt_ = now;
  Send(HandshakeOf(PacketKind::Hello, RefuseReason::None), peer_);
}

void Link::SendInputs(Packet* packet, uint32_t now) {
  packet->kind = PacketKind::Inputs;
  packet->token = token_;
  InputsPacket& p = packet->inputs;
  p.stamp = now;
  if (hasPeerStamp_) {
    p.hasEcho = true;
    p.echo = peerStamp_;
    p.echoHold = static_cast<uint16_t>(std::min<uint32_t>(now - peerStampAt_, 0xFFFF));
  }
  lastSentAt_ = now;
  Send(*packet, peer_);
}

Packet Link::QuitNotice(QuitReason reason, uint32_t tick) const {
  Packet notice;
  notice.kind = PacketKind::Quit;
  notice.token = token_;
  notice.quit.reason = reason;
  notice.quit.tick = tick;
  return notice;
}

// ---- The end

void Link::End(EndReason reason, std::string line) {
  state_ = SessionState::Ended;
  endReason_ = reason;
  endLine_ = std::move(line);
}

void Link::EndWithNotice(EndReason reason, std::string line, const Packet& notice) {
  End(reason, std::move(line));
  hasNotice_ = true;
  notice_ = notice;
  noticeTo_ = peer_;
  Send(notice_, noticeTo_, kNoticeCopies);
}

}  // namespace pv::net
