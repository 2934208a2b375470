// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_tune/RenderTune.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

// Renders a tune by alternating two steps: audio is drawn from the sink up to an event's frame,
// then the event is applied, so that it affects only what follows. RenderTune keeps the clock and
// the tempo and passes short messages through Send; MeasureLevels then reduces the samples to two
// figures.
void Send(platform::MidiSink& sink, uint32_t word) {
  const uint8_t bytes[3] = {static_cast<uint8_t>(word & 0xFF),
                            static_cast<uint8_t>((word >> 8) & 0x7F),
                            static_cast<uint8_t>((word >> 16) & 0x7F)};
  // Status bytes 0xC0 and 0xD0 take one data byte, the other channel messages two: the word
  // 0x0005C1 goes out as C1 05.
  const int size = (bytes[0] & 0xF0) == 0xC0 || (bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
  if (bytes[0] >= 0x80 && bytes[0] < 0xF0) {
    sink.ShortMessage(bytes, size);
  }
}

}  // namespace

std::vector<float> RenderTune(const DecodedTune& tune, platform::MidiSink& sink, int32_t rate,
                              int passes, uint64_t tailFrames) {
  std::vector<float> samples;
  if (tune.timeDivision == 0) {
    return samples;
  }
  auto render = [&](uint64_t frames) {
    const size_t at = samples.size();
    samples.resize(at + 2 * frames, 0.0f);
    sink.Render(samples.data() + at, static_cast<int32_t>(frames), 2);
  };
  double tempo = 500000;  // microseconds per quarter note until the tune says otherwise
  double clock = 0;       // in frames
  uint64_t written = 0;
  for (int pass = 0; pass < passes; ++pass) {
    uint32_t previousTick = 0;
    for (const TuneEvent& event : tune.events) {
      // With 48 ticks to the quarter, 500000 microseconds and 48000 Hz, one tick is 500 frames.
      // Ticks must not fall within a pass, because the subtraction is unsigned. The fraction of a
      // frame stays in `clock`, so rounding does not add up.
      clock += (event.tick - previousTick) * tempo / tune.timeDivision * rate / 1e6;
      previousTick = event.tick;
      const uint64_t due = static_cast<uint64_t>(clock);
      if (due > written) {
        render(due - written);
        written = due;
      }
      switch (event.word >> 24) {
        case 0x00:
          Send(sink, event.word);
          break;
        case 0x01:
          tempo = event.word & 0xFFFFFF;
          break;
        default:
          break;
      }
    }
  }
  render(tailFrames);
  return samples;
}

TuneLevels MeasureLevels(const std::vector<float>& samples) {
  double peak = 0;
  double sum = 0;
  for (float s : samples) {
    peak = std::max(peak, std::fabs(static_cast<double>(s)));
    sum += static_cast<double>(s) * s;
  }
  const double mean = sum / static_cast<double>(std::max<size_t>(samples.size(), 1));
  // The floors keep the logarithm finite: silence reads -180 dB in both figures.
  return {20 * std::log10(std::max(peak, 1e-9)), 10 * std::log10(std::max(mean, 1e-18))};
}

}  // namespace tools
