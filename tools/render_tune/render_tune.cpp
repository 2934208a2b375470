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

namespace {

constexpr int kRate = 48000;  // the game's output

void Put(std::ofstream& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.put(static_cast<char>(v >> (8 * i)));
}

void Send(platform::MidiSink& sink, uint32_t word) {
  const uint8_t bytes[3] = {static_cast<uint8_t>(word & 0xFF),
                            static_cast<uint8_t>((word >> 8) & 0x7F),
                            static_cast<uint8_t>((word >> 16) & 0x7F)};
  const int size = (bytes[0] & 0xF0) == 0xC0 || (bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
  if (bytes[0] >= 0x80 && bytes[0] < 0xF0) {
    sink.ShortMessage(bytes, size);
  }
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
  const char* soundfont = argc > 4 ? argv[4] : platform::FindSoundFont();
  if (soundfont == nullptr) {
    std::fprintf(stderr, "render_tune: no General MIDI soundfont found\n");
    return 1;
  }

  std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(soundfont, kRate);
  if (!sink) {
    std::fprintf(stderr, "render_tune: cannot load %s\n", soundfont);
    return 1;
  }

  std::vector<float> samples;
  auto render = [&](uint64_t frames) {
    const size_t at = samples.size();
    samples.resize(at + 2 * frames, 0.0f);
    sink->Render(samples.data() + at, static_cast<int32_t>(frames), 2);
  };
  double tempo = 500000;  // microseconds per quarter note until the tune says otherwise
  double clock = 0;       // in frames
  uint64_t written = 0;
  for (int pass = 0; pass < passes; ++pass) {
    uint32_t previousTick = 0;
    for (const tools::TuneEvent& event : tune.events) {
      clock += (event.tick - previousTick) * tempo / tune.timeDivision * kRate / 1e6;
      previousTick = event.tick;
      const uint64_t due = static_cast<uint64_t>(clock);
      if (due > written) {
        render(due - written);
        written = due;
      }
      switch (event.word >> 24) {
        case 0x00:
          Send(*sink, event.word);
          break;
        case 0x01:
          tempo = event.word & 0xFFFFFF;
          break;
        default:
          break;
      }
    }
  }
  render(2 * kRate);  // let the last notes ring out

  double peak = 0;
  double sum = 0;
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    sum += static_cast<double>(samples[i]) * samples[i];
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
              passes, samples.size() / 2.0 / kRate, soundfont,
              20 * std::log10(std::max(peak, 1e-9)),
              10 * std::log10(std::max(sum / std::max<size_t>(samples.size(), 1), 1e-18)));
  return out ? 0 : 1;
}
