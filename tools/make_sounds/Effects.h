// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's sound effects, made from code: RIFF WAVE images, PCM mono 8-bit 22050 Hz.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct EffectInfo {
  int id;            // the WAVE resource number
  const char* file;  // the file name under resources/sound/
};

// The effects in resource order (140 winner .. 146 ball on the sand).
const std::vector<EffectInfo>& Effects();

// The complete RIFF WAVE image of effect `id`; empty for an unknown id. Deterministic.
std::vector<uint8_t> MakeEffect(int id);

}  // namespace tools
