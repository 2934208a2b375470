// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's one random generator. Its state starts at 1 and the game never reseeds it, so a
// run with the same input replays exactly.
#include <cstdint>

namespace pv {

// Advances the state (s = s * 214013 + 2531011 mod 2^32) and returns (s >> 16) & 32767.
// Always called as pv::random(): the C library has a random() of its own, which an unqualified
// call would reach without a word wherever this header is missing.
int32_t random();

// The current state. Tests and tools may set it to replay a run from a known point; the game
// itself sets it only when it goes back to a snapshot for a rollback.
uint32_t RandomState();
void SetRandomState(uint32_t state);

}  // namespace pv
