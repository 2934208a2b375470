// Plays through the real audio output for a while: the built-in tune, the seven effects, both,
// or nothing. With SDL's disk driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=<file>) it then
// reads what the device wrote and reports how loud each tenth of a second was: the share of
// tenths heard, the peak, the loudness (RMS) of the heard tenths, and how many samples reached
// full scale, which only the mixer's clamp makes.
//
//   audio_check <music|effects|both|none> <seconds> [<disk audio file> <min heard share>
//               [<ms between effects>]]
//   audio_check rest
//
// "rest" plays one effect, lets the output fall silent for a second and a half while the
// events are read as the game reads them, then plays it again: no callback may come while the
// output rests, and the second play must be heard (exit code 1 otherwise). It prints how long
// the play took to reach the mix; bench_audio holds that under its bound.
//
// The effects start 150 ms apart unless told otherwise, so several overlap; a second apart,
// each plays alone, as most do in a match.
//
// Prints the processor time the process used while playing, as a share of one core, for the
// whole run and for the part after the first two seconds. With a file, the exit code is 1 when
// fewer than <min heard share> of the tenths after the first half second are heard.
#include <sys/times.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/MusicPlayer.h"
#include "audio/SoundDevice.h"
#include "audio/WaveSound.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi.h"

namespace {

double ProcessSeconds() {
  tms t;
  times(&t);
  return static_cast<double>(t.tms_utime + t.tms_stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

platform::LRESULT WindowProc(platform::HWND window, platform::UINT message, platform::WPARAM w,
                             platform::LPARAM l) {
  return platform::DefWindowProcA(window, message, w, l);
}

struct Heard {
  double share = 0;     // of the tenths of a second after the first half second
  double peak = 0;      // the largest sample
  double loudness = 0;  // RMS over the heard tenths
  size_t fullScale = 0;
};

double Decibels(double level) {
  return 20 * std::log10(std::max(level, 1e-9));
}

// How much of what the device wrote after the first half second was heard, and how loud.
Heard Listen(const char* path, int32_t rate, int32_t channels) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t samples = raw.size() / sizeof(float);
  std::vector<float> s(samples);
  std::memcpy(s.data(), raw.data(), samples * sizeof(float));
  const size_t window = static_cast<size_t>(rate / 10) * static_cast<size_t>(channels);
  const size_t skip = static_cast<size_t>(rate / 2) * static_cast<size_t>(channels);
  Heard result;
  size_t heard = 0;
  size_t windows = 0;
  double heardSum = 0;
  for (size_t start = skip; start + window <= samples; start += window) {
    double sum = 0;
    for (size_t i = start; i < start + window; ++i) {
      const double v = std::fabs(static_cast<double>(s[i]));
      sum += v * v;
      result.peak = std::max(result.peak, v);
      result.fullScale += v >= 1.0 ? 1 : 0;
    }
    ++windows;
    // About -60 dB: far above the float noise of silence, far below any note.
    if (std::sqrt(sum / static_cast<double>(window)) > 0.001) {
      ++heard;
      heardSum += sum;
    }
  }
  if (windows > 0) {
    result.share = static_cast<double>(heard) / static_cast<double>(windows);
  }
  if (heard > 0) {
    result.loudness = std::sqrt(heardSum / static_cast<double>(heard * window));
  }
  return result;
}

// Counts the output's calls and notes when the first sample after `armed` reaches it; it sounds
// nothing of its own, so the output may rest under it.
struct Probe {
  std::atomic<uint64_t> calls{0};
  std::atomic<bool> armed{false};
  std::atomic<int64_t> heardAt{0};
  static bool Render(void* user, float* out, int32_t frames) {
    auto* self = static_cast<Probe*>(user);
    self->calls.fetch_add(1);
    if (self->armed.load()) {
      for (int32_t i = 0; i < frames * 2; ++i) {
        if (out[i] != 0.0f) {
          self->heardAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
          self->armed.store(false);
          break;
        }
      }
    }
    return false;
  }
};

void ReadEventsFor(uint32_t ms) {
  const uint32_t start = platform::timeGetTime();
  while (platform::timeGetTime() - start < ms) {
    platform::BackendEvent event;
    while (platform::CurrentBackend().PollEvent(&event)) {
    }
    platform::Sleep(5);
  }
}

int CheckRest(pv::WaveSound& effect) {
  Probe probe;
  const int32_t id = platform::AddAudioSource(&Probe::Render, &probe);
  effect.Play(0);
  ReadEventsFor(1000);  // the effect ends and the output rests
  const uint64_t before = probe.calls.load();
  ReadEventsFor(500);
  const uint64_t whileResting = probe.calls.load() - before;
  int result = 0;
  if (whileResting != 0) {
    std::printf("rest: %llu callbacks while nothing sounded\n",
                static_cast<unsigned long long>(whileResting));
    result = 1;
  }
  probe.armed.store(true);
  const auto playedAt = std::chrono::steady_clock::now();
  effect.Play(0);
  while (probe.armed.load() &&
         std::chrono::steady_clock::now() - playedAt < std::chrono::seconds(1)) {
    std::this_thread::yield();
  }
  const double ms =
      probe.armed.load()
          ? 1000.0
          : static_cast<double>(probe.heardAt.load() - playedAt.time_since_epoch().count()) / 1e6;
  std::printf("rest: %llu callbacks while resting; the next play reached the mix after %.2f ms\n",
              static_cast<unsigned long long>(whileResting), ms);
  if (probe.armed.load()) {
    std::printf("rest: the play after the rest was not heard\n");
    result = 1;
  }
  platform::RemoveAudioSource(id);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const bool restCheck = argc == 2 && std::strcmp(argv[1], "rest") == 0;
  if (!restCheck && argc != 3 && argc != 5 && argc != 6) {
    std::fprintf(
        stderr, "usage: audio_check <music|effects|both|none> <seconds> [<file> <share> [<ms>]]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const bool music = mode == "music" || mode == "both";
  const bool effects = mode == "effects" || mode == "both";
  const double seconds = restCheck ? 0 : std::atof(argv[2]);
  const platform::DWORD effectGap =
      argc == 6 ? static_cast<platform::DWORD>(std::max(1, std::atoi(argv[5]))) : 150;

  std::string error;
  std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(&error);
  if (!backend) {
    std::fprintf(stderr, "audio_check: %s\n", error.c_str());
    return 2;
  }
  platform::InstallBackend(std::move(backend));
  platform::PreloadMidiSynth();

  platform::WNDCLASSA windowClass;
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.lpszClassName = "AudioCheck";
  platform::RegisterClassA(&windowClass);
  const platform::HWND window = platform::CreateWindowExA(
      0, "AudioCheck", "audio check", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);

  platform::AudioFormat format;
  {
    // Holds the output open for the whole run, whatever else comes and goes.
    if (!platform::AcquireAudioOutput(&format)) {
      std::fprintf(stderr, "audio_check: no audio output\n");
      return 2;
    }
  }
  auto device = std::make_unique<pv::SoundDevice>();
  device->Open(window, 1);
  std::vector<std::unique_ptr<pv::WaveSound>> sounds;
  for (int32_t id = pv::WAVE_WINNER; id <= pv::WAVE_BALL_GROUND; ++id) {
    sounds.push_back(std::make_unique<pv::WaveSound>());
    if (!sounds.back()->LoadFromResourceId(id)) {
      std::fprintf(stderr, "audio_check: effect %d did not load\n", id);
    }
  }
  if (restCheck) {
    const int result = CheckRest(*sounds.back());
    sounds.clear();
    device.reset();
    platform::ReleaseAudioOutput();
    platform::DestroyWindow(window);
    platform::InstallBackend(nullptr);
    return result;
  }
  auto player = std::make_unique<pv::MusicPlayer>();
  if (music) {
    const char* const font = platform::SoundFontFile();
    std::printf("soundfont %s\n", font != nullptr ? font : "(our own)");
    const bool loaded = player->Load("bgm");
    const bool playing = loaded && player->Play();
    std::printf("tune loaded %d playing %d\n", loaded, playing);
    if (!playing) {
      return 1;
    }
  }

  const double before = ProcessSeconds();
  const platform::DWORD start = platform::timeGetTime();
  const platform::DWORD length = static_cast<platform::DWORD>(seconds * 1000.0);
  platform::DWORD nextEffect = start + 300;
  size_t effect = 0;
  // The first seconds include loading the instruments the tune selects; after them, what is
  // left is the cost of playing.
  const platform::DWORD settle = std::min<platform::DWORD>(2000, length / 2);
  double settled = -1;
  while (platform::timeGetTime() - start < length) {
    if (settled < 0 && platform::timeGetTime() - start >= settle) {
      settled = ProcessSeconds();
    }
    if (effects && platform::timeGetTime() - nextEffect < 0x80000000u) {
      pv::WaveSound& sound = *sounds[effect % sounds.size()];
      sound.SetPan(static_cast<platform::LONG>((effect % 5) * 2000) - 4000);
      sound.Play(0);
      ++effect;
      nextEffect += effectGap;
    }
    platform::Sleep(10);
  }
  const double used = ProcessSeconds() - before;
  std::printf("processor %.2f%% of one core over %.1f s (%s)\n", 100.0 * used / seconds, seconds,
              mode.c_str());
  if (settled >= 0) {
    const double rest = seconds - settle / 1000.0;
    std::printf("processor %.2f%% of one core after the first %.1f s\n",
                100.0 * (ProcessSeconds() - settled) / rest, settle / 1000.0);
  }

  player.reset();
  sounds.clear();
  device.reset();
  platform::ReleaseAudioOutput();
  platform::DestroyWindow(window);
  platform::InstallBackend(nullptr);

  if (argc >= 5) {
    const Heard heard = Listen(argv[3], format.rate, format.channels);
    std::printf(
        "heard %.0f%% of tenths, peak %.3f (%.1f dBFS), loudness %.1f dBFS, %zu samples "
        "at full scale\n",
        100.0 * heard.share, heard.peak, Decibels(heard.peak), Decibels(heard.loudness),
        heard.fullScale);
    return heard.share >= std::atof(argv[4]) ? 0 : 1;
  }
  return 0;
}
