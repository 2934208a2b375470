// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding a game hosted on the local network without typing an address: the joiner broadcasts
// a probe on the game port, and a host still waiting for its opponent answers with its name,
// its versions and its terms, never with anything that would let a stranger take the seat.
//
// Both datagrams start with "PV" and their kind, numbers big-endian:
//   Probe (kProbeBytes in all, zero after the nonce, so an answer is never larger than the
//   question and a forged sender gains nothing): u16 protocol version, u32 nonce.
//   Answer: u32 the probe's nonce, u16 protocol version, u32 frame interval, u32 points to
//   win, u8 length + printable ASCII game version, u8 length + printable ASCII host name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/Session.h"
#include "platform/net/network.h"

namespace pv::net {

inline constexpr size_t kProbeBytes = 96;
inline constexpr size_t kMaxHostNameLength = 32;

// A waiting host as its answer describes it.
struct FoundGame {
  platform::net::Address address;
  std::string name;
  std::string gameVersion;
  uint16_t protocolVersion = 0;
  GameTerms terms;
};

std::vector<uint8_t> MakeProbe(uint32_t nonce);
// True for a well-formed probe, with its nonce.
bool ParseProbe(const uint8_t* bytes, size_t size, uint32_t* nonce);
// A host's answer; a name longer than kMaxHostNameLength is cut, one not printable is left
// out.
std::vector<uint8_t> MakeAnswer(uint32_t nonce, const Identity& self, const std::string& name);
// True for a well-formed answer to the probe with `nonce`.
bool ParseAnswer(const uint8_t* bytes, size_t size, uint32_t nonce, FoundGame* game);

// The waiting host's part: when `bytes` are a probe, answers it on `socket` if it came from a
// local network address, and returns true (the datagram is then no packet of the game).
bool AnswerProbe(platform::net::DatagramSocket& socket, const platform::net::Address& from,
                 const uint8_t* bytes, size_t size, const Identity& self);

// The joiner's part: probes every local network for a while and gathers the answers.
class LanSearch {
 public:
  static constexpr uint32_t kSearchMs = 1000;
  static constexpr uint32_t kProbeEveryMs = 250;
  static constexpr size_t kMaxGames = 16;

  // Opens the broadcast socket and sends the first probes; false with one line in `error`.
  bool Start(platform::net::Network& network, uint16_t port, uint32_t nonce, uint32_t now,
             std::string* error);
  // Takes the answers that came and probes again when it is time.
  void Poll(uint32_t now);
  bool Done(uint32_t now) const { return now - startedAt_ >= kSearchMs; }
  // Each host once, in the order they answered.
  const std::vector<FoundGame>& Games() const { return games_; }
  uint32_t Refused() const { return refused_; }

 private:
  void Probe(uint32_t now);

  platform::net::Network* network_ = nullptr;
  std::unique_ptr<platform::net::DatagramSocket> socket_;
  uint16_t port_ = 0;
  uint32_t nonce_ = 0;
  uint32_t startedAt_ = 0;
  uint32_t probedAt_ = 0;
  std::vector<FoundGame> games_;
  uint32_t refused_ = 0;
};

// Searches for LanSearch::kSearchMs on the platform's clock, resting between looks.
bool FindLanGames(platform::net::Network& network, uint16_t port, std::vector<FoundGame>* games,
                  std::string* error);
// "beach-hut at 192.168.1.20:7345 (version 1.2.0, 15 points)".
std::string DescribeGame(const FoundGame& game);

}  // namespace pv::net
