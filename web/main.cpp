// SPDX-License-Identifier: GPL-3.0-or-later
// Puffin Volley in the browser: reads the options the page passes, opens the page's window
// system and runs the program on the worker the page started for it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/backend.h"
#include "platform/backends/web/web_backend.h"

int main(int argc, char** argv) {
  // The page keeps this folder in the browser's storage (page.js), so the settings and keys
  // outlive the page.
  setenv("XDG_CONFIG_HOME", "/config", 1);
  pv::ProgramOptions options;
  std::string error;
  if (!pv::ParseCommandLine(argc, argv, &options, &error)) {
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    return 2;
  }
  if (!pv::ReadOptionFiles(&options, &error)) {
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    return 2;
  }
  platform::InstallBackend(platform::CreateWebBackend());
  const int result = pv::RunProgram(options);
  platform::InstallBackend(nullptr);
  return result;
}
