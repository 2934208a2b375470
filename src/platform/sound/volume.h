// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's two volumes, the tune's and the effects', each off, quiet or normal. The mixer
// reads them on every pass; music that is off is not synthesized at all, only followed.
#include <cstdint>

namespace platform {

enum class SoundLevel : int32_t { Off = 0, Quiet = 1, Normal = 2 };

void SetMusicLevel(SoundLevel level);
SoundLevel MusicLevel();
void SetEffectsLevel(SoundLevel level);
SoundLevel EffectsLevel();

// The share of a source's samples that is heard: 0, about -10 dB, or all of it.
float LevelGain(SoundLevel level);

}  // namespace platform
