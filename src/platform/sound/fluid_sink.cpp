// SPDX-License-Identifier: GPL-3.0-or-later
// The FluidSynth synthesizer as the MIDI output's sink.
#include "platform/sound/fluid_sink.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/resources/resources.h"

#include "platform/sound/upsampler.h"

namespace platform {
namespace {

// The name the synthesizer is given for the game's own soundfont: no file can have it, as it is
// no absolute path.
constexpr const char* kOwnFontLoaderName = "<puffin-volley tune>";

// The synthesizer's gain, by the soundfont file a path leads to. FluidSynth's own (0.2) leaves
// the tune about 19 dB under the effects, barely heard; these set it about 9 dB under them with
// its peaks near -5 dBFS. The two soundfonts differ by 2.5 dB; any other gets the quieter gain.
struct SoundFontGain {
  const char* file;
  double gain;
};
constexpr SoundFontGain kSoundFontGains[] = {
    {"TimGM6mb.sf2", 0.62},
    {"FluidR3_GM.sf2", 0.46},
};
constexpr double kOtherSoundFontGain = 0.46;
// Our own font plays the tune 1.1 dB under the FluidR3 one; this puts it at the same level.
constexpr double kOwnSoundFontGain = 0.52;

// The synthesizer renders into these before its frames are added to the output.
constexpr int32_t kChunkFrames = 512;

// The synthesizer runs at half the output's rate (24 kHz under 48 kHz) and the sink raises its
// frames to the output's: half the work for every voice and for the reverb, which is most of
// what the tune costs, while everything up to about 10 kHz sounds as before.
constexpr int32_t kUp = 2;
constexpr int32_t kDown = 1;
// Below this output rate the synthesizer runs at the output's own.
constexpr int32_t kLowestRaisedRate = 44100;

int32_t SynthRateFor(int32_t outputRate) {
  return outputRate >= kLowestRaisedRate ? outputRate * kDown / kUp : outputRate;
}

// The rate a soundfont is tried at before the game starts: any rate loads it the same.
constexpr int32_t kCheckRate = 48000;

void Silent(int, const char*, void*) {}

void SilentGlib(const char*, int, const char*, void*) {}

// The game writes nothing to the terminal; FluidSynth's own warnings included, and those of
// the GLib its DLS loader logs through when a damaged soundfont falls through to it.
void SilenceFluidSynth() {
  for (int level = 0; level < LAST_LOG_LEVEL; ++level) {
    fluid_set_log_function(level, &Silent, nullptr);
  }
  void* glib = dlopen("libglib-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);  // there if FluidSynth uses it
  if (glib == nullptr) {
    return;
  }
  using LogFunction = void(const char*, int, const char*, void*);
  using SetDefaultHandler = LogFunction*(LogFunction*, void*);
  auto* setDefault = reinterpret_cast<SetDefaultHandler*>(dlsym(glib, "g_log_set_default_handler"));
  if (setDefault != nullptr) {
    setDefault(&SilentGlib, nullptr);
  }
  dlclose(glib);  // only drops the reference NOLOAD took
}

// The synthesizer reads our own soundfont straight from the resource table, through a file
// interface of its own: no copy on disk, no package to install.
struct MemoryFile {
  const uint8_t* bytes = nullptr;
  fluid_long_long_t size = 0;
  fluid_long_long_t at = 0;
};

void* OpenOwnFont(const char* filename) {
  if (filename == nullptr || std::strcmp(filename, kOwnFontLoaderName) != 0) {
    return nullptr;  // a real file: the synthesizer's own loader takes it
  }
  HRSRC found = FindResourceA(nullptr, kOwnSoundFontName, kOwnSoundFontType);
  const void* bytes = found != nullptr ? LockResource(LoadResource(nullptr, found)) : nullptr;
  if (bytes == nullptr) {
    return nullptr;
  }
  auto* file = new (std::nothrow) MemoryFile;
  if (file != nullptr) {
    file->bytes = static_cast<const uint8_t*>(bytes);
    file->size = SizeofResource(nullptr, found);
  }
  return file;
}

int ReadOwnFont(void* buffer, fluid_long_long_t count, void* handle) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (count < 0 || count > file->size - file->at) {
    return FLUID_FAILED;
  }
  std::memcpy(buffer, file->bytes + file->at, static_cast<size_t>(count));
  file->at += count;
  return FLUID_OK;
}

int SeekOwnFont(void* handle, fluid_long_long_t offset, int origin) {
  auto* file = static_cast<MemoryFile*>(handle);
  const fluid_long_long_t base = origin == SEEK_SET   ? 0
                                 : origin == SEEK_CUR ? file->at
                                                      : file->size;
  if (offset < -base || offset > file->size - base) {
    return FLUID_FAILED;
  }
  file->at = base + offset;
  return FLUID_OK;
}

fluid_long_long_t TellOwnFont(void* handle) {
  return static_cast<MemoryFile*>(handle)->at;
}

int CloseOwnFont(void* handle) {
  delete static_cast<MemoryFile*>(handle);
  return FLUID_OK;
}

// FluidSynth decodes a soundfont's samples in an OpenMP region, one thread per core. Each of
// those threads decodes into a malloc arena of its own and keeps a Vorbis decoder's tables
// there, which stay resident after the threads are gone: about 5 MB on 15 cores for our own
// font's 26 samples. Decoded on the loading thread alone, they cost only their own size.
void DecodeSamplesOnThisThread() {
  void* openMp = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);  // there if FluidSynth uses it
  if (openMp == nullptr) {
    return;
  }
  using SetThreads = void(int);
  auto* setThreads = reinterpret_cast<SetThreads*>(dlsym(openMp, "omp_set_num_threads"));
  if (setThreads != nullptr) {
    setThreads(1);  // for the regions this thread starts
  }
  dlclose(openMp);  // only drops the reference NOLOAD took
}

// Our own font is read whole at load, its samples decoded into the synthesizer's memory; its
// bytes in the program's file are not read again, so their pages go back to the system (a
// hint: a later load reads them from the file again).
void ReleaseOwnFontPages() {
  HRSRC found = FindResourceA(nullptr, kOwnSoundFontName, kOwnSoundFontType);
  const void* bytes = found != nullptr ? LockResource(LoadResource(nullptr, found)) : nullptr;
  const long page = sysconf(_SC_PAGESIZE);
  if (bytes == nullptr || page <= 0) {
    return;
  }
  const uintptr_t mask = static_cast<uintptr_t>(page) - 1;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(bytes) + mask) & ~mask;
  const uintptr_t end =
      (reinterpret_cast<uintptr_t>(bytes) + SizeofResource(nullptr, found)) & ~mask;
  if (end > begin) {
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_PAGEOUT);
  }
}

double GainFor(const char* soundFontPath) {
  if (soundFontPath == nullptr) {
    return kOwnSoundFontGain;
  }
  // default-GM.sf2 is a link to whichever soundfont the system chose.
  char resolved[PATH_MAX];
  const char* path = realpath(soundFontPath, resolved) != nullptr ? resolved : soundFontPath;
  const char* slash = std::strrchr(path, '/');
  const char* file = slash != nullptr ? slash + 1 : path;
  for (const SoundFontGain& known : kSoundFontGains) {
    if (std::strcmp(file, known.file) == 0) {
      return known.gain;
    }
  }
  return kOtherSoundFontGain;
}

class FluidSink final : public MidiSink, private Upsampler::Source {
 public:
  FluidSink(fluid_settings_t* settings, fluid_synth_t* synth)
      : settings_(settings), synth_(synth) {}
  ~FluidSink() override {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }

  void ShortMessage(const uint8_t* bytes, int32_t size) override {
    const int status = bytes[0];
    const int channel = status & 0x0F;
    const int d1 = size > 1 ? bytes[1] : 0;
    const int d2 = size > 2 ? bytes[2] : 0;
    switch (status & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(synth_, channel, d1);
        break;
      case 0x90:
        fluid_synth_noteon(synth_, channel, d1, d2);
        break;
      case 0xA0:
        fluid_synth_key_pressure(synth_, channel, d1, d2);
        break;
      case 0xB0:
        fluid_synth_cc(synth_, channel, d1, d2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_, channel, d1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, d1);
        break;
      case 0xE0:
        fluid_synth_pitch_bend(synth_, channel, d1 | (d2 << 7));
        break;
      default:
        if (status == 0xFF) {
          fluid_synth_system_reset(synth_);
        }
        break;
    }
  }

  void SystemExclusive(const uint8_t* bytes, int32_t size) override {
    if (IsGmSystemOn(bytes, size)) {
      fluid_synth_system_reset(synth_);
      return;
    }
    // FluidSynth takes the message without its F0 and F7.
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes + 1), size - 2, nullptr, nullptr,
                      nullptr, 0);
  }

  void Render(float* out, int32_t frames, int32_t channels) override {
    if (upsampler_) {
      upsampler_->Render(*this, out, frames, channels);
      return;
    }
    while (frames > 0) {
      const int32_t n = std::min(frames, kChunkFrames);
      fluid_synth_write_float(synth_, n, left_, 0, 1, right_, 0, 1);
      for (int32_t i = 0; i < n; ++i) {
        if (channels == 1) {
          out[i] += 0.5f * (left_[i] + right_[i]);
        } else {
          out[i * channels] += left_[i];
          out[i * channels + 1] += right_[i];
        }
      }
      out += n * channels;
      frames -= n;
    }
  }

  bool Sounding() const override { return fluid_synth_get_active_voice_count(synth_) > 0; }

  void SetRate(int32_t rate) override {
    if (rate == rate_) {
      return;
    }
    rate_ = rate;
    const int32_t synthRate = SynthRateFor(rate);
    upsampler_ = synthRate != rate ? std::make_unique<Upsampler>(kUp, kDown) : nullptr;
    if (synthRate != synthRate_) {
      synthRate_ = synthRate;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      fluid_synth_set_sample_rate(synth_, static_cast<float>(synthRate));
#pragma GCC diagnostic pop
    }
  }

  // The rates the synthesizer was made with.
  void SetInitialRate(int32_t rate, int32_t synthRate) {
    rate_ = rate;
    synthRate_ = synthRate;
    if (synthRate != rate) {
      upsampler_ = std::make_unique<Upsampler>(kUp, kDown);
    }
  }

 private:
  void Produce(float* left, float* right, int32_t frames) override {
    fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
  }

  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  int32_t rate_ = 0;
  int32_t synthRate_ = 0;
  std::unique_ptr<Upsampler> upsampler_;
  float left_[kChunkFrames] = {};
  float right_[kChunkFrames] = {};
};

}  // namespace

bool IsSoundFontFile(const char* path) {
  SilenceFluidSynth();
  struct stat st;
  // A header says little: a font cut short or damaged past it only fails to load. So it is
  // loaded here as the game will load it, and dropped.
  return path != nullptr && stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
         fluid_is_soundfont(path) != 0 && CreateFluidSink(path, kCheckRate) != nullptr;
}

std::unique_ptr<MidiSink> CreateFluidSink(const char* soundFontPath, int32_t rate) {
  SilenceFluidSynth();
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) {
    return nullptr;
  }
  const int32_t synthRate = SynthRateFor(rate);
  fluid_settings_setnum(settings, "synth.sample-rate", synthRate);
  fluid_settings_setint(settings, "synth.audio-channels", 1);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setnum(settings, "synth.gain", GainFor(soundFontPath));
  // From a whole General MIDI font only the instruments the tune selects are read. Our own
  // holds nothing else, so it is read whole here on the loader's thread: read on demand, its
  // compressed samples would be decoded on the audio thread when a match selects them.
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", soundFontPath != nullptr ? 1 : 0);
  // The tune rarely needs more than 24 voices; past that, the quietest released tails (drum
  // tails among them) make way first, which keeps the synthesizer's share of a core small.
  fluid_settings_setint(settings, "synth.polyphony", 24);
  fluid_settings_setnum(settings, "synth.overflow.percussion", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (synth == nullptr) {
    delete_fluid_settings(settings);
    return nullptr;
  }
  if (soundFontPath == nullptr) {
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    if (loader == nullptr) {
      delete_fluid_synth(synth);
      delete_fluid_settings(settings);
      return nullptr;
    }
    fluid_sfloader_set_callbacks(loader, &OpenOwnFont, &ReadOwnFont, &SeekOwnFont, &TellOwnFont,
                                 &CloseOwnFont);
    fluid_synth_add_sfloader(synth, loader);  // the synthesizer owns it from here
  }
  const char* const load = soundFontPath != nullptr ? soundFontPath : kOwnFontLoaderName;
  DecodeSamplesOnThisThread();
  if (fluid_synth_sfload(synth, load, 1) == FLUID_FAILED) {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return nullptr;
  }
  if (soundFontPath == nullptr) {
    ReleaseOwnFontPages();
  }
  auto sink = std::make_unique<FluidSink>(settings, synth);
  sink->SetInitialRate(rate, synthRate);
  return sink;
}

}  // namespace platform
