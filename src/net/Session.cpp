// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Session.h"

#include <algorithm>

#include "net/Invite.h"

namespace pv::net {
namespace {

using platform::net::Address;

constexpr size_t kKeptHashes = 8;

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

const uint64_t* Find(const std::deque<std::pair<uint32_t, uint64_t>>& hashes, uint32_t tick) {
  for (const auto& entry : hashes) {
    if (entry.first == tick) {
      return &entry.second;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Session> Session::OpenHost(uint16_t port, const GameTerms& terms, uint32_t now,
                                           std::string* error, const std::string& code) {
  std::unique_ptr<platform::net::DatagramSocket> socket =
      platform::net::CurrentNetwork().Open(port, error);
  if (!socket) {
    return nullptr;
  }
  Identity self;
  self.terms = terms;
  self.code = code.empty() ? MakeInviteCode() : code;
  self.token = MakeSessionToken();
  return std::make_unique<Session>(Role::Host, std::move(socket), Address{}, self, now);
}

std::unique_ptr<Session> Session::OpenJoin(const std::string& hostAndPort, const std::string& code,
                                           const GameTerms& terms, uint32_t now,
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
  self.terms = terms;
  self.code = code;
  return std::make_unique<Session>(Role::Join, std::move(socket), host, self, now);
}

Session::Session(Role role, std::unique_ptr<platform::net::DatagramSocket> socket,
                 const Address& host, const Identity& self, uint32_t now)
    : link_(role, std::move(socket), host, self, now) {}

// ---- Receiving

void Session::Poll(uint32_t now) {
  Receive(now);
  DoTimedWork(now);
}

void Session::Receive(uint32_t now) {
  link_.Receive(now, [this](const Packet& packet, uint32_t at) { HandleGame(packet, at); });
}

void Session::DoTimedWork(uint32_t now) {
  link_.DoTimedWork(now);
  if (State() == SessionState::Playing) {
    CheckHashesCome();
  }
  if (link_.ResendDue(now)) {
    SendInputs(now);
  }
}

void Session::HandleGame(const Packet& packet, uint32_t now) {
  if (packet.kind == PacketKind::Inputs) {
    HandleInputs(packet.inputs, now);
  } else if (packet.kind == PacketKind::Quit) {
    ++link_.Counts().accepted;
    HandleQuit(packet.quit);
  }
}

void Session::HandleInputs(const InputsPacket& packet, uint32_t now) {
  SessionCounts& counts = link_.Counts();
  const uint32_t have = RemoteTicks();
  // The other copy sends from the tick we last acknowledged, so a packet never starts past
  // what we have; nor can it acknowledge ticks we never sent, or hash a state we cannot have.
  if (packet.ack > LocalTicks() || packet.first > have || have - packet.first > kStaleTicks ||
      (packet.hasHash && packet.hashTick > LocalTicks())) {
    ++counts.outOfWindow;
    return;
  }
  const uint32_t sent = packet.first + static_cast<uint32_t>(packet.count);
  const uint32_t window = LocalTicks() + kRollbackLimit;
  const uint32_t end = std::min(sent, window);
  if (!log_.AgreesWith(packet.first, packet.words.data(), end - packet.first)) {
    ++counts.conflicting;
    return;
  }
  if (sent > window) {
    ++counts.beyondWindow;
  }
  ++counts.accepted;
  if (link_.Heard(packet, now)) {
    peerLead_ = packet.lead;
  }
  // Acknowledgements only go forward: one overtaken by a newer packet says less, not other.
  log_.Acknowledged(packet.ack);
  for (uint32_t tick = have; tick < end; ++tick) {
    log_.AddRemote(packet.words[tick - packet.first]);
  }
  if (packet.hasHash) {
    newestRemoteHash_ = std::max(newestRemoteHash_, packet.hashTick);
    Keep(&remoteHashes_, packet.hashTick, packet.hash);
    CheckHashes(packet.hashTick);
  }
}

void Session::HandleQuit(const QuitPacket& quit) {
  if (quit.reason == QuitReason::Differ) {
    link_.End(EndReason::Differ, "the two games differ at tick " + std::to_string(quit.tick));
  } else if (quit.reason == QuitReason::Unchecked) {
    link_.End(EndReason::Unchecked,
              "the other player had no state check from this one after tick " +
                  std::to_string(quit.tick));
  } else {
    link_.End(EndReason::PeerQuit, "the other player left the game");
  }
}

// ---- Ticks

bool Session::LocalInput(uint32_t tick, uint32_t word, uint32_t now) {
  if (tick != LocalTicks() || !CanAdvance()) {
    return false;
  }
  log_.AddLocal(word);
  SendInputs(now);
  return true;
}

void Session::InputsAt(uint32_t tick, uint32_t words[2]) const {
  words[LocalSide()] = log_.LocalAt(tick);
  words[1 - LocalSide()] = log_.RemoteAt(tick);
}

uint32_t Session::SecondsLeft(uint32_t now) const {
  const uint32_t silent = std::min(SilentMs(now), Link::kSilenceMs);
  return (Link::kSilenceMs - silent + 999) / 1000;
}

// ---- State hashes

bool Session::ReportHash(uint32_t tick, uint64_t hash) {
  if (State() != SessionState::Playing || tick % kHashInterval != 0 || tick > ConfirmedTicks()) {
    return false;
  }
  Keep(&localHashes_, tick, hash);
  CheckHashes(tick);
  return true;
}

void Session::CheckHashes(uint32_t tick) {
  const uint64_t* mine = Find(localHashes_, tick);
  const uint64_t* theirs = Find(remoteHashes_, tick);
  if (mine == nullptr || theirs == nullptr || *mine == *theirs) {
    return;
  }
  link_.EndWithNotice(EndReason::Differ, "the two games differ at tick " + std::to_string(tick),
                      link_.QuitNotice(QuitReason::Differ, tick));
}

// A state hash of the other copy's must have come for the confirmed play of the last
// kHashDeadlineTicks ticks.
void Session::CheckHashesCome() {
  if (ConfirmedTicks() < newestRemoteHash_ + kHashDeadlineTicks) {
    return;
  }
  link_.EndWithNotice(
      EndReason::Unchecked,
      "no state check came from the other player after tick " + std::to_string(newestRemoteHash_),
      link_.QuitNotice(QuitReason::Unchecked, newestRemoteHash_));
}

// ---- Sending

void Session::SendInputs(uint32_t now) {
  Packet packet;
  InputsPacket& p = packet.inputs;
  p.ack = RemoteTicks();
  p.lead = static_cast<uint8_t>(std::clamp(Lead(), 0, 255));
  p.first = log_.PeerHas();
  p.count = static_cast<int32_t>(
      std::min<uint32_t>(LocalTicks() - p.first, static_cast<uint32_t>(kMaxInputsPerPacket)));
  for (int32_t i = 0; i < p.count; ++i) {
    p.words[i] = static_cast<uint8_t>(log_.LocalAt(p.first + static_cast<uint32_t>(i)));
  }
  if (!localHashes_.empty()) {
    p.hasHash = true;
    p.hashTick = localHashes_.back().first;
    p.hash = localHashes_.back().second;
  }
  link_.SendInputs(&packet, now);
}

// ---- The end

void Session::Quit() {
  if (Ended()) {
    return;
  }
  if (!HasPeer()) {
    link_.End(EndReason::LocalQuit, "you left the online game");
    return;
  }
  link_.EndWithNotice(EndReason::LocalQuit, "you left the online game",
                      link_.QuitNotice(QuitReason::Left, 0));
}

}  // namespace pv::net
