// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder the running program is in: where the modules it loads (the synthesizer, the
// meeting module) are looked for.
#include <string>

namespace platform {

// "." when the system does not say.
std::string ProgramFolder();

}  // namespace platform
