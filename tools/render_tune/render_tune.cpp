// Renders the tune through FluidSynth into a WAV file, for listening:
//   render_tune TUNE.mids OUT.wav [PASSES] [SOUNDFONT]
// It reads the same MIDS form the game plays and keeps the tempo across passes, so the
// seam between two passes sounds exactly as it does in a match.
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "make_tune/Tune.h"

namespace {

constexpr int kRate = 44100;

const char* FindSoundfont() {
  static const char* const kCandidates[] = {
      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"};
  for (const char* path : kCandidates) {
    if (std::ifstream(path).good())
      return path;
  }
  return nullptr;
}

void Put(std::ofstream& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.put(static_cast<char>(v >> (8 * i)));
}

void Send(fluid_synth_t* synth, uint32_t word) {
  const int status = word & 0xFF, data1 = (word >> 8) & 0x7F, data2 = (word >> 16) & 0x7F;
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, data1);
      break;
    case 0x90:
      if (data2 == 0)
        fluid_synth_noteoff(synth, channel, data1);
      else
        fluid_synth_noteon(synth, channel, data1, data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth, channel, data1, data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
      break;
    default:
      break;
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
  const char* soundfont = argc > 4 ? argv[4] : FindSoundfont();
  if (soundfont == nullptr) {
    std::fprintf(stderr, "render_tune: no General MIDI soundfont found\n");
    return 1;
  }

  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setnum(settings, "synth.gain", 0.6);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (fluid_synth_sfload(synth, soundfont, 1) == FLUID_FAILED) {
    std::fprintf(stderr, "render_tune: cannot load %s\n", soundfont);
    return 1;
  }

  std::vector<int16_t> samples;
  auto render = [&](uint64_t frames) {
    const size_t at = samples.size();
    samples.resize(at + 2 * frames);
    fluid_synth_write_s16(synth, static_cast<int>(frames), samples.data() + at, 0, 2,
                          samples.data() + at, 1, 2);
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
          Send(synth, event.word);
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

  std::ofstream out(argv[2], std::ios::binary);
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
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
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  std::printf("%s: %d passes, %.1f s, soundfont %s\n", argv[2], passes,
              samples.size() / 2.0 / kRate, soundfont);
  return out ? 0 : 1;
}
