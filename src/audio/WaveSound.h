// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound effect filled from a RIFF WAVE image: a WAVE resource of the program by number or
// name, or a file.
#include "audio/SoundBuffer.h"
#include "resources/ResourceIds.h"  // the game's effects, WAVE_WINNER and the rest

namespace pv {

class WaveSound : public SoundBuffer {
 public:
  WaveSound() = default;
  ~WaveSound() override;
  bool LoadFromResourceId(int32_t id) override;
  bool LoadByName(const char* name) override;
};

}  // namespace pv
