// SPDX-License-Identifier: GPL-3.0-or-later
// Answers to a search on the local network, from anyone. The parser reads only the bytes it is
// given, and whatever it keeps is an answer that is written back as exactly those bytes, so
// nothing unprintable or overlong reaches the player's screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/Discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's length, so any read past it is caught.
  const std::vector<uint8_t> image(data, data + size);
  const uint32_t nonce = size >= 7 ? (uint32_t{data[3]} << 24) | (uint32_t{data[4]} << 16) |
                                         (uint32_t{data[5]} << 8) | data[6]
                                   : 0;
  pv::net::FoundGame game;
  if (pv::net::ParseAnswer(image.data(), image.size(), nonce, &game)) {
    pv::net::Identity identity;
    identity.gameVersion = game.gameVersion;
    identity.protocolVersion = game.protocolVersion;
    identity.terms = game.terms;
    if (pv::net::MakeAnswer(nonce, identity, game.name) != image) {
      std::abort();
    }
  }
  return 0;
}
