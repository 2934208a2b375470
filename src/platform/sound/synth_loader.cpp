// SPDX-License-Identifier: GPL-3.0-or-later
// The program's synthesizer, from the module of synth_module.h: found next to the program (a
// build folder) or in the installed folder beside it, loaded on first use and kept for good, as
// the sinks it makes run its code. Without it the game goes on silent, said in one line.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/program_folder.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/synth_module.h"

namespace platform {
namespace {

struct SynthModule {
  SynthModuleCreateFn* create = nullptr;
  SynthModuleIsSoundFontFn* isSoundFont = nullptr;
};

void SaySilent(const std::string& why) {
  std::fprintf(stderr, "puffin-volley: %s; the tune stays silent\n", why.c_str());
}

SynthModule Load() {
  const std::string folder = ProgramFolder();
  const std::string candidates[] = {
      folder + "/" + kSynthModuleFile,
      folder + "/" + kSynthModuleFolder + "/" + kSynthModuleFile,
      folder + "/" + kSynthModuleGamesFolder + "/" + kSynthModuleFile,
  };
  for (const std::string& path : candidates) {
    if (access(path.c_str(), F_OK) != 0) {
      continue;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      SaySilent("cannot load the synthesizer " + path + ": " + (error != nullptr ? error : "?"));
      return {};
    }
    auto* version =
        reinterpret_cast<SynthModuleVersionFn*>(dlsym(handle, kSynthModuleVersionEntry));
    SynthModule module;
    module.create = reinterpret_cast<SynthModuleCreateFn*>(dlsym(handle, kSynthModuleCreateEntry));
    module.isSoundFont =
        reinterpret_cast<SynthModuleIsSoundFontFn*>(dlsym(handle, kSynthModuleIsSoundFontEntry));
    if (version == nullptr || version() != kSynthModuleVersion || module.create == nullptr ||
        module.isSoundFont == nullptr) {
      dlclose(handle);  // nothing of it runs
      SaySilent("the synthesizer " + path + " belongs to another build of the game");
      return {};
    }
    return module;
  }
  SaySilent("no synthesizer " + candidates[0] + ", " + candidates[1] + " nor " + candidates[2]);
  return {};
}

// Loaded once, by whichever thread asks first.
const SynthModule& TheModule() {
  static const SynthModule module = Load();
  return module;
}

}  // namespace

bool IsSoundFontFile(const char* path) {
  const SynthModule& module = TheModule();
  return path != nullptr && module.isSoundFont != nullptr && module.isSoundFont(path) != 0;
}

std::unique_ptr<MidiSink> CreateFluidSink(const char* soundFontPath, int32_t rate) {
  const SynthModule& module = TheModule();
  return std::unique_ptr<MidiSink>(module.create != nullptr ? module.create(soundFontPath, rate)
                                                            : nullptr);
}

}  // namespace platform
