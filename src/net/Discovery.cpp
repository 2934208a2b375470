// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Discovery.h"

#include <algorithm>
#include <random>

#include "platform/clock.h"

namespace pv::net {
namespace {

constexpr uint8_t kProbeKind = 0x40;
constexpr uint8_t kAnswerKind = 0x41;
// The first text's length byte sits at offset 17, right after these fixed fields. ParseAnswer
// checks once that they are all there and then reads them at fixed offsets.
constexpr size_t kAnswerHeader = 3 + 4 + 2 + 4 + 4;

void Put16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  for (int32_t shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<uint8_t>(value >> shift));
  }
}

// Reads big-endian, so 0x12 0x34 gives 0x1234. Nothing here checks bounds: the caller has to know
// that `count` bytes are there, and more than 4 would push the first ones out of the result.
uint32_t Get(const uint8_t* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

bool Printable(char c) {
  return c >= 0x20 && c < 0x7F;
}

// The text as an answer carries it: printable ASCII only, at most `most` bytes.
std::string Clean(const std::string& text, size_t most) {
  std::string out;
  for (const char c : text) {
    // Tested against what was kept, so dropped characters do not use up the limit.
    if (out.size() == most) {
      break;
    }
    if (Printable(c)) {
      out += c;
    }
  }
  return out;
}

// u8 length + that many printable bytes at bytes[*at], within `size`.
bool TakeText(const uint8_t* bytes, size_t size, size_t most, size_t* at, std::string* text) {
  if (*at >= size) {
    return false;
  }
  const size_t length = bytes[*at];
  // The check above keeps this subtraction from wrapping. With size 20 and *at 17, two bytes
  // follow the length byte, so a length of 3 is refused.
  if (length > most || size - *at - 1 < length) {
    return false;
  }
  text->assign(reinterpret_cast<const char*>(bytes + *at + 1), length);
  *at += 1 + length;
  // On a false here *at and *text have already changed, which is why ParseAnswer fills a local
  // FoundGame.
  return std::all_of(text->begin(), text->end(), Printable);
}

}  // namespace

std::vector<uint8_t> MakeProbe(uint32_t nonce) {
  std::vector<uint8_t> probe = {'P', 'V', kProbeKind};
  Put16(&probe, kProtocolVersion);
  Put32(&probe, nonce);
  probe.resize(kProbeBytes, 0);
  return probe;
}

bool ParseProbe(const uint8_t* bytes, size_t size, uint32_t* nonce) {
  // Size comes first, so the indexed bytes exist. The protocol version in the probe is not
  // compared: a host of another version still answers, and the joiner sees which one it speaks.
  if (size != kProbeBytes || bytes[0] != 'P' || bytes[1] != 'V' || bytes[2] != kProbeKind) {
    return false;
  }
  *nonce = Get(bytes + 5, 4);
  return true;
}

std::vector<uint8_t> MakeAnswer(uint32_t nonce, const Identity& self, const std::string& name) {
  std::vector<uint8_t> answer = {'P', 'V', kAnswerKind};
  Put32(&answer, nonce);
  Put16(&answer, self.protocolVersion);
  Put32(&answer, self.terms.frameInterval);
  Put32(&answer, static_cast<uint32_t>(self.terms.pointsToWin));
  // Cleaning comes before the length byte, so the length counts the bytes really sent. A name with
  // nothing printable goes out with length 0.
  for (const std::string& text :
       {Clean(self.gameVersion, kMaxVersionLength), Clean(name, kMaxHostNameLength)}) {
    answer.push_back(static_cast<uint8_t>(text.size()));
    answer.insert(answer.end(), text.begin(), text.end());
  }
  return answer;
}

bool ParseAnswer(const uint8_t* bytes, size_t size, uint32_t nonce, FoundGame* game) {
  if (size < kAnswerHeader || bytes[0] != 'P' || bytes[1] != 'V' || bytes[2] != kAnswerKind ||
      Get(bytes + 3, 4) != nonce) {
    return false;
  }
  FoundGame found;
  found.protocolVersion = static_cast<uint16_t>(Get(bytes + 7, 2));
  found.terms.frameInterval = Get(bytes + 9, 4);
  const uint32_t points = Get(bytes + 13, 4);
  // Checked while still unsigned: 0xFFFFFFFF points would turn into -1 in the cast below and slip
  // under an upper limit.
  if (found.terms.frameInterval == 0 || found.terms.frameInterval > kMaxFrameInterval ||
      points == 0 || points > static_cast<uint32_t>(kMaxPointsToWin)) {
    return false;
  }
  found.terms.pointsToWin = static_cast<int32_t>(points);
  size_t at = kAnswerHeader;
  // The order matters, since each call moves `at` to the next text. Bytes left over after the host
  // name make the whole answer invalid.
  if (!TakeText(bytes, size, kMaxVersionLength, &at, &found.gameVersion) ||
      !TakeText(bytes, size, kMaxHostNameLength, &at, &found.name) || at != size) {
    return false;
  }
  // The address is not in the datagram; the caller puts the sender's into *game beforehand, and it
  // must survive the replacement. A refused answer leaves *game untouched.
  found.address = game->address;
  *game = std::move(found);
  return true;
}

bool AnswerProbe(platform::net::DatagramSocket& socket, const platform::net::Address& from,
                 const uint8_t* bytes, size_t size, const Identity& self) {
  uint32_t nonce = 0;
  if (!ParseProbe(bytes, size, &nonce)) {
    return false;
  }
  // A search comes from the host's own network; from anywhere else (through a forwarded
  // port) it gets no answer, so the machine's name stays at home.
  if (!platform::net::IsLocalNetworkAddress(from)) {
    // Still true, because it was a probe: on false Link::Handle would go on to parse it as a game
    // packet.
    return true;
  }
  const std::vector<uint8_t> answer = MakeAnswer(nonce, self, platform::net::LocalHostName());
  socket.SendTo(from, answer.data(), answer.size());
  return true;
}

bool LanSearch::Start(platform::net::Network& network, uint16_t port, uint32_t nonce, uint32_t now,
                      std::string* error) {
  // Kept as a bare pointer for later probes, so the network must outlive the search.
  network_ = &network;
  socket_ = network.OpenBroadcast(error);
  if (!socket_) {
    return false;
  }
  port_ = port;
  nonce_ = nonce;
  startedAt_ = now;
  // Needs the socket, port and nonce set above. Poll in turn relies on a Start that succeeded.
  Probe(now);
  return true;
}

void LanSearch::Probe(uint32_t now) {
  probedAt_ = now;
  const std::vector<uint8_t> probe = MakeProbe(nonce_);
  std::vector<platform::net::Address> targets = network_->LocalBroadcasts();
  targets.push_back(platform::net::Address{0xFFFFFFFFu, 0});
  for (platform::net::Address target : targets) {
    target.port = port_;
    socket_->SendTo(target, probe.data(), probe.size());
  }
}

void LanSearch::Poll(uint32_t now) {
  uint8_t buffer[kMaxPacketBytes];
  platform::net::Address from;
  size_t size = 0;
  for (int32_t i = 0;
       i < Link::kMaxReceivesPerPoll && socket_->ReceiveFrom(&from, buffer, sizeof buffer, &size);
       ++i) {
    FoundGame game;
    game.address = from;
    // The size is compared with the buffer before parsing, so ParseAnswer is not told of more
    // bytes than the buffer holds.
    if (size > sizeof buffer || !ParseAnswer(buffer, size, nonce_, &game)) {
      ++refused_;
      continue;
    }
    // A host on several networks answers each probe it hears; it is one game.
    const bool known = std::any_of(games_.begin(), games_.end(),
                                   [&](const FoundGame& g) { return g.address == from; });
    // Hosts answer every round of probes, so repeats are normal and the first answer stands. Once
    // 16 games are held, new ones are dropped without counting as refused.
    if (!known && games_.size() < kMaxGames) {
      games_.push_back(std::move(game));
    }
  }
  // Unsigned differences stay right when the millisecond clock wraps.
  if (!Done(now) && now - probedAt_ >= kProbeEveryMs) {
    Probe(now);
  }
}

bool FindLanGames(platform::net::Network& network, uint16_t port, std::vector<FoundGame>* games,
                  std::string* error) {
  LanSearch search;
  const uint32_t started = platform::timeGetTime();
  std::random_device entropy;
  // A fresh random nonce for each search makes ParseAnswer refuse late answers to an earlier one.
  if (!search.Start(network, port, entropy(), started, error)) {
    return false;
  }
  for (;;) {
    const uint32_t now = platform::timeGetTime();
    // Polling before the Done check, with the same reading, takes in answers that came during the
    // last sleep. Finding no game is still a success, with an empty list.
    search.Poll(now);
    if (search.Done(now)) {
      break;
    }
    platform::Sleep(10);
  }
  *games = search.Games();
  return true;
}

std::string DescribeGame(const FoundGame& game) {
  const std::string name = game.name.empty() ? "a host" : game.name;
  return name + " at " + platform::net::FormatAddress(game.address) + " (version " +
         game.gameVersion + ", " + std::to_string(game.terms.pointsToWin) + " points)";
}

}  // namespace pv::net
