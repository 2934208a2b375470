// SPDX-License-Identifier: GPL-3.0-or-later
// Puffin Volley: reads its options, opens the real window system and runs the program.
#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/backend.h"
#include "platform/backends/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  pv::ProgramOptions options;
  std::string error;
  if (!pv::ParseCommandLine(argc, argv, &options, &error)) {
    std::fprintf(stderr, "puffin-volley: %s\n\n%s", error.c_str(), pv::UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(pv::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("puffin-volley %s\n", pv::GameVersion());
    return 0;
  }
  std::string settingsLine;
  pv::PrepareSettings(&options, &settingsLine);
  if (!settingsLine.empty()) {
    std::fprintf(stderr, "puffin-volley: %s\n", settingsLine.c_str());
  }
  // A refused replay or key file is said before anything opens, with a display or without.
  if (!pv::ReadOptionFiles(&options, &error)) {
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(&error);
  if (backend == nullptr) {
    // The one thing the game ever reports: why it could not start.
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    return 0;
  }
  platform::StartSdlPadsAfterFirstPicture(*backend);
  platform::InstallBackend(std::move(backend));
  const int result = pv::RunProgram(options);
  platform::InstallBackend(nullptr);
  return result;
}
