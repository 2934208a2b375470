// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process number of a process that has ended, as a game killed in the middle of a write
// leaves it in the names of its temporary files.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app_testing {

// A child that ends at once, waited for; -1 when none could be started.
inline pid_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) {
    _exit(0);
  }
  if (child > 0) {
    waitpid(child, nullptr, 0);
  }
  return child;
}

}  // namespace app_testing
