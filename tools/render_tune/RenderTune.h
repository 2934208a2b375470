// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays a decoded tune into a synthesizer sink without a clock: the tool that writes it to a
// WAV file and the test that holds its level both hear exactly what a match plays.
#include <cstdint>
#include <vector>

#include "make_tune/Tune.h"
#include "platform/sound/midi_sink.h"

namespace tools {

// `passes` passes of the tune at `rate`, the tempo kept across passes so the seam sounds as in
// a match, then `tailFrames` for the last notes to ring out; interleaved stereo.
std::vector<float> RenderTune(const DecodedTune& tune, platform::MidiSink& sink, int32_t rate,
                              int passes, uint64_t tailFrames);

// In dBFS: the largest sample and the loudness (RMS) of all of them.
struct TuneLevels {
  double peak = 0;
  double loudness = 0;
};
TuneLevels MeasureLevels(const std::vector<float>& samples);

}  // namespace tools
