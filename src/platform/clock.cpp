// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include "platform/backend.h"

namespace platform {

// Forwards clock readings and sleeps to whichever backend is current at the call.
DWORD timeGetTime() {
  return CurrentBackend().Milliseconds();
}

void Sleep(DWORD ms) {
  CurrentBackend().Sleep(ms);
}

}  // namespace platform
