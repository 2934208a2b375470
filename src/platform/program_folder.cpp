// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_folder.h"

#include <unistd.h>

namespace platform {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    return ".";
  }
  // readlink writes no terminating zero, so the length has to come from n. A program at
  // /opt/game/run gives "/opt/game".
  const std::string program(path, static_cast<size_t>(n));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

}  // namespace platform
