// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The millisecond clock and sleeping.
#include "platform/wintypes.h"

namespace platform {

// Milliseconds since an arbitrary start; unsigned, wraps after 2^32 ms. Compare two readings
// by unsigned subtraction.
DWORD timeGetTime();

void Sleep(DWORD ms);

}  // namespace platform
