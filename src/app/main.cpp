// Puffin Volley: opens the real window system and runs the program.
#include <cstdio>
#include <memory>
#include <string>

#include "app/Program.h"
#include "platform/backend.h"
#include "platform/backends/sdl/sdl_backend.h"

int main() {
  std::string error;
  std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(&error);
  if (backend == nullptr) {
    // The one thing the game ever reports: why it could not start.
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    return 0;
  }
  platform::InstallBackend(std::move(backend));
  const int result = pv::RunProgram();
  platform::InstallBackend(nullptr);
  return result;
}
