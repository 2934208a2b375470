// SPDX-License-Identifier: GPL-3.0-or-later
// Puffin Volley in the browser: reads the options the page passes and the settings the page
// keeps, opens the page's window system and runs the program on the worker the page started
// for it.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/backend.h"
#include "platform/backends/web/web_backend.h"
#include "replay/Replay.h"

namespace {

// One line for the player: in the console, as the desktop writes it, and on the page.
void Say(const std::string& line) {
  std::fprintf(stderr, "puffin-volley: %s\n", line.c_str());
  MAIN_THREAD_EM_ASM({ Module.pvNotice(UTF8ToString($0)); }, line.c_str());
}

// The browser's first language as a locale, for the game's own rule: Chinese for zh*, else
// English.
void TakeBrowserLanguage() {
  char language[32] = {};
  MAIN_THREAD_EM_ASM(
      {
        const list = navigator.languages && navigator.languages.length ? navigator.languages
                                                                        : [navigator.language];
        stringToUTF8(String(list[0]).replace('-', '_'), $0, $1);
      },
      language, static_cast<int>(sizeof language));
  setenv("LANG", (std::string(language) + ".UTF-8").c_str(), 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
}

}  // namespace

int main(int argc, char** argv) {
  // The page keeps this folder in the browser's storage (page.js), so the settings and keys
  // outlive the page.
  setenv("XDG_CONFIG_HOME", "/config", 1);
  TakeBrowserLanguage();
  pv::ProgramOptions options;
  std::string error;
  if (!pv::ParseCommandLine(argc, argv, &options, &error)) {
    Say(error);
    return 2;
  }
  std::string settingsLine;
  pv::PrepareSettings(&options, &settingsLine);
  if (!settingsLine.empty()) {
    Say(settingsLine);
  }
  // A replay the game cannot play is said on the page, and the game starts without it.
  if (!options.replay.empty()) {
    pv::Replay replay;
    if (pv::ReadReplayFile(options.replay, &replay, &error)) {
      options.replayData = std::move(replay);
    } else {
      Say(error);
      options.replay.clear();
    }
  }
  if (!pv::ReadOptionFiles(&options, &error)) {
    Say(error);
    return 2;
  }
  platform::InstallBackend(platform::CreateWebBackend());
  const int result = pv::RunProgram(options);
  platform::InstallBackend(nullptr);
  return result;
}

// The largest replay the game reads, so the page refuses a larger upload before keeping it.
extern "C" EMSCRIPTEN_KEEPALIVE double pv_web_replay_limit() {
  return static_cast<double>(pv::kReplayMaxFileSize);
}
