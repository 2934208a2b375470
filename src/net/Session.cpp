// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Session.h"

#include <algorithm>

#include "net/Discovery.h"
#include "net/Invite.h"

namespace pv::net {
namespace {

using platform::net::Address;

// Both copies reach a hash tick at different moments, so some past hashes are kept for whichever
// side reports later.
constexpr size_t kKeptHashes = 8;
constexpr int32_t kNoticeCopies = 3;
// HandleInputs takes no round-trip sample from an echo this old or older.
constexpr uint32_t kLongestRoundTripMs = 60000;

// The difference is read as signed so the order survives a clock that wraps: 0xFFFFFFF0 comes
// before 0x10 because the difference is -32. This holds while the two times are less than 2^31 ms
// apart. Equal times are not before each other, which lets callers skip repeats.
bool Before(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) < 0;
}

std::string SettingsText(uint32_t frameInterval, int32_t pointsToWin) {
  return std::to_string(frameInterval) + " ms a frame to " + std::to_string(pointsToWin) +
         " points";
}

// A tick reported twice has its hash replaced where it stands, so there is one entry per tick.
// Past kKeptHashes the entry added first goes, whatever its tick; back() is the tick added last,
// which SendInputs relies on.
void Keep(std::deque<std::pair<uint32_t, uint64_t>>* hashes, uint32_t tick, uint64_t hash) {
  for (auto& entry : *hashes) {
    if (entry.first == tick) {
      entry.second = hash;
      return;
    }
  }
  hashes->emplace_back(tick, hash);
  if (hashes->size() > kKeptHashes) {
    hashes->pop_front();
  }
}

// The result points into the deque, so use it before the next Keep, which may drop that entry.
// Null means no hash is held for the tick.
const uint64_t* Find(const std::deque<std::pair<uint32_t, uint64_t>>& hashes, uint32_t tick) {
  for (const auto& entry : hashes) {
    if (entry.first == tick) {
      return &entry.second;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Session> Session::OpenHost(uint16_t port, const Settings& settings, uint32_t now,
                                           std::string* error) {
  std::unique_ptr<platform::net::DatagramSocket> socket =
      platform::net::CurrentNetwork().Open(port, error);
  if (!socket) {
    return nullptr;
  }
  Identity self;
  self.settings = settings;
  self.code = MakeInviteCode();
  // The token is made here but takes effect only when HandleWaiting copies it to token_ on
  // accepting a player.
  self.token = MakeSessionToken();
  return std::make_unique<Session>(Role::Host, std::move(socket), Address{}, self, now);
}

std::unique_ptr<Session> Session::OpenJoin(const std::string& hostAndPort, const std::string& code,
                                           const Settings& settings, uint32_t now,
                                           std::string* error) {
  platform::net::Network& network = platform::net::CurrentNetwork();
  Address host;
  if (!network.Resolve(hostAndPort, platform::net::kDefaultPort, &host, error)) {
    return nullptr;
  }
  std::unique_ptr<platform::net::DatagramSocket> socket = network.Open(0, error);
  if (!socket) {
    return nullptr;
  }
  Identity self;
  self.settings = settings;
  self.code = code;
  return std::make_unique<Session>(Role::Join, std::move(socket), host, self, now);
}

Session::Session(Role role, std::unique_ptr<platform::net::DatagramSocket> socket,
                 const Address& host, const Identity& self, uint32_t now)
    : role_(role),
      state_(role == Role::Host ? SessionState::Waiting : SessionState::Joining),
      socket_(std::move(socket)),
      self_(self),
      startedAt_(now) {
  // The joiner knows its peer from the start, so Handle ignores other addresses at once; a host
  // has no peer until it accepts a hello. peer_ must be set before SendHello, which sends to it.
  if (role_ == Role::Join) {
    peer_ = host;
    hasPeer_ = true;
    SendHello(now);
  }
}

// ---- Receiving

void Session::Poll(uint32_t now) {
  Receive(now);
  DoTimedWork(now);
}

void Session::Receive(uint32_t now) {
  // On the first poll there is no earlier look, so the span is zero and everything is handled as
  // of now. Later, with polls at 1000 and 1016, a datagram said to have waited 40 ms counts as 16
  // ms old and is handled at 1000.
  const uint32_t lastPollAtBefore = hasPolled_ ? lastPollAt_ : now;
  hasPolled_ = true;
  lastPollAt_ = now;
  uint8_t buffer[kMaxPacketBytes];
  Address from;
  size_t size = 0;
  // The cap keeps a flood of datagrams from holding the caller here; what remains is read at the
  // next poll.
  for (int32_t i = 0;
       i < kMaxReceivesPerPoll && socket_->ReceiveFrom(&from, buffer, sizeof buffer, &size); ++i) {
    // What came is handled as of when it came, so the round trip leaves out the time it
    // waited unread; never before the last look, which has been dealt with.
    const uint32_t waited = std::min(socket_->LastWaitedMs(), now - lastPollAtBefore);
    Handle(from, buffer, size, now - waited);
  }
}

// Waiting and Ended have no timed work. The ages are unsigned differences, so they stay right when
// the millisecond clock wraps. NextPollDue works from the same deadlines, so change the two
// together.
void Session::DoTimedWork(uint32_t now) {
  if (state_ == SessionState::Joining) {
    if (now - startedAt_ >= kNoAnswerMs) {
      End(EndReason::NoAnswer, "no answer from " + platform::net::FormatAddress(peer_) + " in " +
                                   std::to_string(kNoAnswerMs / 1000) + " s");
    } else if (now - lastHelloAt_ >= kHelloEveryMs) {
      SendHello(now);
    }
  } else if (state_ == SessionState::Playing) {
    if (now - lastHeardAt_ >= kSilenceMs) {
      End(EndReason::Silence,
          "nothing from the other player for " + std::to_string(kSilenceMs / 1000) + " s");
    } else {
      // This can end the game, which is why the state is tested again before the resend: inputs
      // must not follow the quit notice.
      CheckHashesCome();
      const uint32_t resend = ResendEveryMs(now);
      if (state_ == SessionState::Playing && now - lastSentAt_ >= resend) {
        SendInputs(now);
      }
    }
  }
}

uint32_t Session::ResendEveryMs(uint32_t now) const {
  return now - lastHeardAt_ >= kSilentAfterMs ? kSilentResendMs : kResendMs;
}

// Gives the deadlines DoTimedWork acts on. The wait for state hashes is counted in ticks, not
// time, so it has no deadline here.
std::optional<uint32_t> Session::NextPollDue(uint32_t now) const {
  // The sooner of two readings, compared from now so that a clock that wraps between them
  // still gives the right one; a time already past is now.
  const auto sooner = [now](uint32_t a, uint32_t b) {
    // An overdue time gives a negative difference and is clamped to 0, so it counts as due now: at
    // 5000, a hello due at 4990 gives 5000.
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

// Filters run from cheapest to most specific: address, discovery probe, packet format, token, then
// the handler for the state. Each rejected packet raises one counter and changes nothing else.
// `now` is the time of arrival worked out by Receive, which may lie before the poll.
void Session::Handle(const Address& from, const uint8_t* bytes, size_t size, uint32_t now) {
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
  const bool tokened = packet.kind == PacketKind::Inputs || packet.kind == PacketKind::Quit;
  // A token_ of 0 means none is agreed yet, so inputs and quits are turned away then even if they
  // carry 0 themselves.
  if (tokened && (token_ == 0 || packet.token != token_)) {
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
      HandlePlaying(packet, now);
      break;
    case SessionState::Ended:
      HandleAfterEnd(from, packet);
      break;
  }
}

// Takes the first hello that fits and starts the game. A refused hello leaves the state as it was,
// so the next one is judged afresh.
void Session::HandleWaiting(const Address& from, const Packet& packet, uint32_t now) {
  if (packet.kind != PacketKind::Hello) {
    // Nobody has knocked yet, so this is a stranger's (or a game's long gone).
    ++counts_.foreign;
    return;
  }
  // Whoever knocks with other versions, other settings or without the code is told why and
  // turned away; the host goes on waiting for the invited player.
  RefuseReason reason = Compare(packet.handshake);
  if (reason == RefuseReason::None && !CodeFits(packet.handshake)) {
    reason = RefuseReason::Code;
  }
  if (reason != RefuseReason::None) {
    RefuseHello(from, reason);
    return;
  }
  ++counts_.accepted;
  peer_ = from;
  hasPeer_ = true;
  // This must come before the welcome is built, since HandshakeOf copies token_ into it.
  token_ = self_.token;
  state_ = SessionState::Playing;
  // The silence and resend clocks start here; left at 0 they could make the game look long silent
  // at once.
  lastHeardAt_ = now;
  lastSentAt_ = now;
  // One copy is enough: if it is lost, the joiner goes on knocking and HandlePlaying sends the
  // welcome again.
  Send(HandshakeOf(PacketKind::Welcome, RefuseReason::None), peer_);
}

void Session::HandleJoining(const Packet& packet, uint32_t now) {
  switch (packet.kind) {
    case PacketKind::Welcome: {
      ++counts_.accepted;
      // The joiner checks the host's versions and settings for itself, and on a mismatch tells the
      // host with a refusal before ending.
      const RefuseReason reason = Compare(packet.handshake);
      if (reason != RefuseReason::None) {
        EndWithNotice(EndReason::Refused, MismatchLine(reason, packet.handshake),
                      HandshakeOf(PacketKind::Refuse, reason), peer_);
        return;
      }
      // Zero stands for "no token" in Handle, so a game begun with it would reject every inputs
      // packet. The joiner keeps knocking instead.
      if (packet.handshake.token == 0) {
        ++counts_.outOfWindow;
        return;
      }
      token_ = packet.handshake.token;
      state_ = SessionState::Playing;
      lastHeardAt_ = now;
      // No local input exists yet, so this packet carries no words; it gives the host a stamp and
      // sets lastSentAt_, from which resends are timed.
      SendInputs(now);
      return;
    }
    case PacketKind::Refuse:
      ++counts_.accepted;
      End(EndReason::RefusedByPeer, MismatchLine(packet.handshake.reason, packet.handshake));
      return;
    case PacketKind::Quit:
      ++counts_.accepted;
      HandleQuit(packet.quit);
      return;
    case PacketKind::Hello:
    case PacketKind::Inputs:
      // Inputs before the welcome come from a game this copy has not agreed to.
      ++counts_.outOfWindow;
      return;
  }
}

void Session::HandlePlaying(const Packet& packet, uint32_t now) {
  switch (packet.kind) {
    case PacketKind::Hello:
      // The joiner missed the welcome and knocks again.
      if (role_ != Role::Host || Compare(packet.handshake) != RefuseReason::None ||
          !CodeFits(packet.handshake)) {
        ++counts_.outOfWindow;
        return;
      }
      ++counts_.accepted;
      lastHeardAt_ = now;
      // The token is unchanged, so a joiner that gets both welcomes finds the same token in each.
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
    case PacketKind::Refuse:
      ++counts_.accepted;
      End(EndReason::RefusedByPeer, MismatchLine(packet.handshake.reason, packet.handshake));
      return;
    case PacketKind::Inputs:
      HandleInputs(packet.inputs, now);
      return;
    case PacketKind::Quit:
      ++counts_.accepted;
      HandleQuit(packet.quit);
      return;
  }
}

// Checks the whole packet before changing anything, so a rejected one leaves inputs,
// acknowledgements and clocks as they were. After that it takes the acknowledgement, the new
// words, the timing and last the hash, since comparing hashes may end the game.
void Session::HandleInputs(const InputsPacket& packet, uint32_t now) {
  const uint32_t have = RemoteTicks();
  // The other copy sends from the tick we last acknowledged, so a packet never starts past
  // what we have; nor can it acknowledge ticks we never sent, or hash a state we cannot have.
  if (packet.ack > LocalTicks() || packet.first > have || have - packet.first > kStaleTicks ||
      (packet.hasHash && packet.hashTick > LocalTicks())) {
    ++counts_.outOfWindow;
    return;
  }
  // `sent` is one past the packet's last tick. With 50 remote ticks held, first 47 and count 6
  // give 53: ticks 47 to 49 are compared with what is held and 50 to 52 are appended, if the
  // window reaches that far.
  const uint32_t sent = packet.first + static_cast<uint32_t>(packet.count);
  // The other copy can run at most kRollbackLimit ticks past the inputs it has from here. With 100
  // local ticks, words up to tick 107 are kept.
  const uint32_t window = LocalTicks() + kRollbackLimit;
  const uint32_t end = std::min(sent, window);
  for (uint32_t tick = packet.first; tick < std::min(end, have); ++tick) {
    if (remote_[tick] != packet.words[tick - packet.first]) {
      ++counts_.conflicting;
      return;
    }
  }
  if (sent > window) {
    ++counts_.beyondWindow;
  }
  ++counts_.accepted;
  lastHeardAt_ = now;
  // Acknowledgements only go forward: one overtaken by a newer packet says less, not other.
  ackReceived_ = std::max(ackReceived_, packet.ack);
  for (uint32_t tick = have; tick < end; ++tick) {
    const uint8_t word = packet.words[tick - packet.first];
    // Only the earliest wrong prediction matters, since the game runs again from there. If ticks
    // 10 to 12 were predicted as 4 and the words are 4, 6, 6, the rollback starts at 11; tick 12
    // differs too but is not earlier.
    if (tick < handed_.size() && handed_[tick] >= 0 && handed_[tick] != word &&
        (!hasRollback_ || tick < rollbackFrom_)) {
      hasRollback_ = true;
      rollbackFrom_ = tick;
    }
    remote_.push_back(word);
  }
  // A packet overtaken by a newer one must not bring back an old lead or stamp. The arrival time
  // is kept so SendInputs can say how long the stamp was held here.
  if (!hasPeerStamp_ || Before(peerStamp_, packet.stamp)) {
    peerLead_ = packet.lead;
    hasPeerStamp_ = true;
    peerStamp_ = packet.stamp;
    peerStampAt_ = now;
  }
  // The other copy repeats an echo until it has a newer stamp, so each echo is measured only once;
  // a repeat would add no new measurement.
  if (packet.hasEcho && (!hasEchoUsed_ || Before(lastEchoUsed_, packet.echo))) {
    const uint32_t elapsed = now - packet.echo;
    if (elapsed < kLongestRoundTripMs && elapsed >= packet.echoHold) {
      // An echo that returns after 130 ms and was held for 10 gives a sample of 120. With a
      // smoothed value of 80 that makes (80 * 7 + 120) / 8 = 85; the first sample is taken whole.
      const uint32_t sample = elapsed - packet.echoHold;
      roundTrip_ = hasEchoUsed_ ? (roundTrip_ * 7 + sample) / 8 : sample;
      hasEchoUsed_ = true;
      lastEchoUsed_ = packet.echo;
    }
  }
  if (packet.hasHash) {
    newestRemoteHash_ = std::max(newestRemoteHash_, packet.hashTick);
    Keep(&remoteHashes_, packet.hashTick, packet.hash);
    CheckHashes(packet.hashTick);
  }
}

// Ends without a notice, because the sender has already ended and needs no answer.
void Session::HandleQuit(const QuitPacket& quit) {
  if (quit.reason == QuitReason::Differ) {
    End(EndReason::Differ, "the two games differ at tick " + std::to_string(quit.tick));
  } else if (quit.reason == QuitReason::Unchecked) {
    End(EndReason::Unchecked, "the other player had no state check from this one after tick " +
                                  std::to_string(quit.tick));
  } else {
    End(EndReason::PeerQuit, "the other player left the game");
  }
}

void Session::HandleAfterEnd(const Address& from, const Packet& packet) {
  // The other copy has not heard why this one ended: say it again.
  if (!hasNotice_ || !(from == noticeTo_)) {
    return;
  }
  // A quit is not answered with a quit; otherwise two ended copies would keep setting each other
  // off.
  const bool answers = notice_.kind == PacketKind::Refuse ? packet.kind == PacketKind::Hello
                                                          : packet.kind != PacketKind::Quit;
  if (answers) {
    Send(notice_, noticeTo_);
  }
}

// ---- Ticks

bool Session::CanAdvance() const {
  return state_ == SessionState::Playing && LocalTicks() < RemoteTicks() + kRollbackLimit;
}

bool Session::LocalInput(uint32_t tick, uint32_t word, uint32_t now) {
  // local_ is indexed by tick, so a word may only be added at its end; a gap or a repeat would
  // shift later inputs.
  if (tick != LocalTicks() || !CanAdvance()) {
    return false;
  }
  local_.push_back(static_cast<uint8_t>(word & kInputMask));
  // The word is stored first so that this packet already carries it.
  SendInputs(now);
  return true;
}

uint32_t Session::LocalInputAt(uint32_t tick) const {
  return tick < local_.size() ? local_[tick] : 0;
}

uint32_t Session::RemoteInputAt(uint32_t tick) {
  if (tick < remote_.size()) {
    return remote_[tick];
  }
  // The guess is that the other player keeps holding the same input; before the first word arrives
  // it is 0.
  const uint8_t predicted = remote_.empty() ? 0 : remote_.back();
  // Only the ticks the game may run are remembered.
  if (tick < RemoteTicks() + kRollbackLimit) {
    if (handed_.size() <= tick) {
      // Ticks skipped over are marked -1, which no 8-bit input word can equal, so HandleInputs
      // does not take them for predictions.
      handed_.resize(tick + 1, -1);
    }
    // Overwrites an earlier prediction when a tick is run again, so the check is against what the
    // game used last.
    handed_[tick] = predicted;
  }
  return predicted;
}

void Session::InputsAt(uint32_t tick, uint32_t words[2]) {
  words[LocalSide()] = LocalInputAt(tick);
  words[1 - LocalSide()] = RemoteInputAt(tick);
}

// Unlike InputsAt, this records no prediction, so reading old ticks cannot cause a rollback.
void Session::ConfirmedInputsAt(uint32_t tick, uint32_t words[2]) const {
  words[LocalSide()] = LocalInputAt(tick);
  words[1 - LocalSide()] = tick < remote_.size() ? remote_[tick] : 0;
}

bool Session::TakeRollback(uint32_t* tick) {
  if (!hasRollback_) {
    return false;
  }
  *tick = rollbackFrom_;
  hasRollback_ = false;
  return true;
}

int32_t Session::Lead() const {
  // Widened before subtracting so that being behind gives a negative number: 97 local and 100
  // remote ticks give -3.
  return static_cast<int32_t>(int64_t{LocalTicks()} - int64_t{RemoteTicks()});
}

uint32_t Session::SilentMs(uint32_t now) const {
  return state_ == SessionState::Playing ? now - lastHeardAt_ : 0;
}

uint32_t Session::SecondsLeft(uint32_t now) const {
  // Capped so the subtraction below cannot wrap. After 18500 ms of silence 1500 ms are left, shown
  // as 2 seconds.
  const uint32_t silent = std::min(SilentMs(now), kSilenceMs);
  return (kSilenceMs - silent + 999) / 1000;
}

// ---- State hashes

bool Session::ReportHash(uint32_t tick, uint64_t hash) {
  if (state_ != SessionState::Playing || tick % kHashInterval != 0 || tick > ConfirmedTicks()) {
    return false;
  }
  Keep(&localHashes_, tick, hash);
  CheckHashes(tick);
  return true;
}

Packet Session::QuitNotice(QuitReason reason, uint32_t tick) const {
  Packet notice;
  notice.kind = PacketKind::Quit;
  notice.token = token_;
  notice.quit.reason = reason;
  notice.quit.tick = tick;
  return notice;
}

// Called when either side's hash arrives, so the later of the two triggers the comparison. With
// one missing nothing is decided.
void Session::CheckHashes(uint32_t tick) {
  const uint64_t* mine = Find(localHashes_, tick);
  const uint64_t* theirs = Find(remoteHashes_, tick);
  if (mine == nullptr || theirs == nullptr || *mine == *theirs) {
    return;
  }
  EndWithNotice(EndReason::Differ, "the two games differ at tick " + std::to_string(tick),
                QuitNotice(QuitReason::Differ, tick), peer_);
}

// A state hash of the other copy's must have come for the confirmed play of the last
// kHashDeadlineTicks ticks.
void Session::CheckHashesCome() {
  // newestRemoteHash_ starts at 0, so the first hash has the same allowance as later ones. If the
  // newest was for the third hash tick, the game ends when confirmed play reaches the seventh.
  if (ConfirmedTicks() < newestRemoteHash_ + kHashDeadlineTicks) {
    return;
  }
  const Packet notice = QuitNotice(QuitReason::Unchecked, newestRemoteHash_);
  EndWithNotice(
      EndReason::Unchecked,
      "no state check came from the other player after tick " + std::to_string(newestRemoteHash_),
      notice, peer_);
}

// ---- The handshake

void Session::RefuseHello(const Address& from, RefuseReason reason) {
  ++counts_.refused;
  Send(HandshakeOf(PacketKind::Refuse, reason), from);
}

bool Session::CodeFits(const HandshakePacket& hello) const {
  return self_.code.empty() || hello.code == self_.code;
}

// Reports only the first difference, protocol version before game version before settings.
RefuseReason Session::Compare(const HandshakePacket& theirs) const {
  if (theirs.protocolVersion != self_.protocolVersion) {
    return RefuseReason::Protocol;
  }
  if (theirs.gameVersion != self_.gameVersion) {
    return RefuseReason::GameVersion;
  }
  if (theirs.frameInterval != self_.settings.frameInterval ||
      theirs.pointsToWin != self_.settings.pointsToWin) {
    return RefuseReason::Settings;
  }
  return RefuseReason::None;
}

std::string Session::MismatchLine(RefuseReason reason, const HandshakePacket& theirs) const {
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
  return "the other copy plays at " + SettingsText(theirs.frameInterval, theirs.pointsToWin) +
         ", this one at " + SettingsText(self_.settings.frameInterval, self_.settings.pointsToWin);
}

Packet Session::HandshakeOf(PacketKind kind, RefuseReason reason) const {
  Packet packet;
  packet.kind = kind;
  packet.handshake.protocolVersion = self_.protocolVersion;
  packet.handshake.gameVersion = self_.gameVersion;
  packet.handshake.frameInterval = self_.settings.frameInterval;
  packet.handshake.pointsToWin = self_.settings.pointsToWin;
  packet.handshake.reason = reason;
  // Only a hello carries the code and only a welcome the token, so a refused sender learns neither
  // from the reply.
  if (kind == PacketKind::Hello) {
    packet.handshake.code = self_.code;
  }
  if (kind == PacketKind::Welcome) {
    packet.handshake.token = token_;
  }
  return packet;
}

// ---- Sending

void Session::Send(const Packet& packet, const Address& to, int32_t copies) {
  std::vector<uint8_t> bytes;
  // A packet that cannot be encoded is dropped whole, and `sent` does not count it.
  if (!EncodePacket(packet, &bytes)) {
    return;
  }
  for (int32_t i = 0; i < copies; ++i) {
    socket_->SendTo(to, bytes.data(), bytes.size());
    ++counts_.sent;
  }
}

void Session::SendHello(uint32_t now) {
  lastHelloAt_ = now;
  Send(HandshakeOf(PacketKind::Hello, RefuseReason::None), peer_);
}

void Session::SendInputs(uint32_t now) {
  Packet packet;
  packet.kind = PacketKind::Inputs;
  packet.token = token_;
  InputsPacket& p = packet.inputs;
  p.stamp = now;
  if (hasPeerStamp_) {
    p.hasEcho = true;
    p.echo = peerStamp_;
    // The hold is capped to fit 16 bits. A capped hold needs at least 65535 ms elapsed, which is
    // past kLongestRoundTripMs, so the receiver discards that sample.
    p.echoHold = static_cast<uint16_t>(std::min<uint32_t>(now - peerStampAt_, 0xFFFF));
  }
  p.ack = RemoteTicks();
  // A copy that is behind reports a lead of 0, as the field has no sign.
  p.lead = static_cast<uint8_t>(std::clamp(Lead(), 0, 255));
  // Starts at the first tick not yet acknowledged, so each packet also repeats what a lost one
  // carried: with 40 local ticks and 37 acknowledged it holds ticks 37 to 39. HandleInputs refuses
  // acknowledgements above LocalTicks(), so the subtraction below cannot wrap.
  p.first = ackReceived_;
  p.count = static_cast<int32_t>(
      std::min<uint32_t>(LocalTicks() - ackReceived_, static_cast<uint32_t>(kMaxInputsPerPacket)));
  for (int32_t i = 0; i < p.count; ++i) {
    p.words[i] = local_[p.first + static_cast<uint32_t>(i)];
  }
  // The newest hash goes with every packet until a newer one replaces it, so losing a packet does
  // not lose the hash.
  if (!localHashes_.empty()) {
    p.hasHash = true;
    p.hashTick = localHashes_.back().first;
    p.hash = localHashes_.back().second;
  }
  lastSentAt_ = now;
  Send(packet, peer_);
}

// ---- The end

void Session::Quit() {
  // The first reason for ending stands; a later call neither replaces it nor sends another notice.
  if (state_ == SessionState::Ended) {
    return;
  }
  // A host still waiting has nobody to tell.
  if (!hasPeer_) {
    End(EndReason::LocalQuit, "you left the online game");
    return;
  }
  EndWithNotice(EndReason::LocalQuit, "you left the online game", QuitNotice(QuitReason::Left, 0),
                peer_);
}

void Session::End(EndReason reason, std::string line) {
  state_ = SessionState::Ended;
  endReason_ = reason;
  endLine_ = std::move(line);
}

void Session::EndWithNotice(EndReason reason, std::string line, const Packet& notice,
                            const Address& to) {
  End(reason, std::move(line));
  hasNotice_ = true;
  notice_ = notice;
  noticeTo_ = to;
  // Nothing confirms that a notice arrived, so several copies go out at once. The stored one lets
  // HandleAfterEnd repeat it if the other copy keeps sending.
  Send(notice_, noticeTo_, kNoticeCopies);
}

}  // namespace pv::net
