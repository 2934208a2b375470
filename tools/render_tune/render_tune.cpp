// Renders the tune into a WAV file, for listening:
//   render_tune TUNE.mids OUT.wav [PASSES] [SOUNDFONT]
// It reads the same MIDS form the game plays and keeps the tempo across passes, so the
// seam between two passes sounds exactly as it does in a match. The notes go through the
// game's own synthesizer sink at the game's output rate, so the file holds what a match plays,
// at its level; it prints the peak and the loudness of the whole.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "make_tune/Tune.h"
#include "platform/sound/fluid_sink.h"
#include "render_tune/RenderTune.h"

namespace {

constexpr int kRate = 48000;  // the game's output

void Put(std::ofstream& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.put(static_cast<char>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_tune TUNE.mids OUT.wav [PASSES] [SOUNDFONT]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  tools::DecodedTune tune;
  if (!tools::DecodeMids(image, &tune) || tune.timeDivision == 0 || tune.events.empty()) {
    std::fprintf(stderr, "render_tune: %s is not a tune this tool can read\n", argv[1]);
    return 1;
  }
  const int passes = argc > 3 ? std::atoi(argv[3]) : 2;
  // Without one, the game's own.
  const char* soundfont = argc > 4 ? argv[4] : nullptr;

  std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(soundfont, kRate);
  if (!sink) {
    std::fprintf(stderr, "render_tune: cannot load %s\n",
                 soundfont != nullptr ? soundfont : "the game's own soundfont");
    return 1;
  }

  // Two seconds for the last notes to ring out.
  const std::vector<float> samples = tools::RenderTune(tune, *sink, kRate, passes, 2 * kRate);
  const tools::TuneLevels levels = tools::MeasureLevels(samples);
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  }
  std::ofstream out(argv[2], std::ios::binary);
  const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  Put(out, 36 + bytes, 4);
  out.write("WAVEfmt ", 8);
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 2, 2);
  Put(out, kRate, 4);
  Put(out, kRate * 4, 4);
  Put(out, 4, 2);
  Put(out, 16, 2);
  out.write("data", 4);
  Put(out, bytes, 4);
  out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
  std::printf("%s: %d passes, %.1f s, soundfont %s, peak %.1f dBFS, loudness %.1f dBFS\n", argv[2],
              passes, static_cast<double>(samples.size()) / 2.0 / kRate,
              soundfont != nullptr ? soundfont : "(our own)", levels.peak, levels.loudness);
  return out ? 0 : 1;
}
