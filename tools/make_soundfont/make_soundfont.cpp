// Cuts a General MIDI soundfont down to what the tune plays and checks that the cut sounds the
// same:
//   make_soundfont SOURCE.sf2 TUNE.mids OUT.sf2
// The presets and notes come from the tune itself. Both fonts then play the tune through the
// game's own synthesizer sink, and the tool prints the loudness of their difference against
// the tune's own; it fails when the two can be told apart.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "make_soundfont/SoundFontCut.h"
#include "make_tune/Tune.h"
#include "platform/sound/fluid_sink.h"
#include "render_tune/RenderTune.h"

namespace {

constexpr int kRate = 48000;
// Far under anything heard over the tune itself.
constexpr double kMostDifferenceDb = -60.0;

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool Render(const char* font, const tools::DecodedTune& tune, std::vector<float>* samples) {
  std::unique_ptr<platform::MidiSink> sink = platform::CreateFluidSink(font, kRate);
  if (!sink) {
    return false;
  }
  *samples = tools::RenderTune(tune, *sink, kRate, 1, 2 * kRate);
  return true;
}

double Rms(const std::vector<float>& a, const std::vector<float>* minus) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = a[i] - (minus != nullptr && i < minus->size() ? (*minus)[i] : 0.0f);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(a.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_soundfont SOURCE.sf2 TUNE.mids OUT.sf2\n");
    return 2;
  }
  std::vector<uint8_t> font;
  std::vector<uint8_t> image;
  tools::DecodedTune tune;
  if (!ReadFile(argv[1], &font) || !ReadFile(argv[2], &image) || !tools::DecodeMids(image, &tune)) {
    std::fprintf(stderr, "make_soundfont: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  const std::vector<tools::PresetUse> uses = tools::PresetsOfTune(tune);
  std::vector<uint8_t> cut;
  tools::CutReport report;
  std::string error;
  if (!tools::CutSoundFont(font, uses, "Puffin Volley tune", &cut, &report, &error)) {
    std::fprintf(stderr, "make_soundfont: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_soundfont: cannot write %s\n", argv[3]);
    return 1;
  }
  for (const tools::PresetUse& use : uses) {
    std::printf("preset %u:%u, %zu notes\n", use.bank, use.program, use.notes.size());
  }
  std::printf("%s: %d presets, %d instruments, %d samples (%.0f kB of samples), %zu bytes\n",
              argv[3], report.presets, report.instruments, report.samples,
              static_cast<double>(report.sampleBytes) / 1000.0, cut.size());

  std::vector<float> whole;
  std::vector<float> ours;
  if (!Render(argv[1], tune, &whole) || !Render(argv[3], tune, &ours)) {
    std::fprintf(stderr, "make_soundfont: the synthesizer cannot load one of the fonts\n");
    return 1;
  }
  const double tuneDb = 20 * std::log10(Rms(whole, nullptr));
  const double rest = Rms(whole, &ours);
  const double restDb = rest > 0 ? 20 * std::log10(rest) - tuneDb : -INFINITY;
  std::printf("tune %.1f dBFS; the cut differs from the whole font by %.1f dB under it%s\n", tuneDb,
              -restDb, whole.size() == ours.size() ? "" : " (renders of unequal length)");
  if (whole.size() != ours.size() || restDb > kMostDifferenceDb) {
    std::fprintf(stderr, "make_soundfont: the cut does not sound like the whole font\n");
    return 1;
  }
  return 0;
}
