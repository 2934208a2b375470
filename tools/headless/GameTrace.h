// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a frame of the game left behind, read off the game controller: the trace line's fields,
// the title's fields and the hash of the front surface. The runner prints them, and tests of the
// program read the same lines off the running window.
#include <cstdint>
#include <optional>
#include <string>

#include "game/GameController.h"
#include "headless/TraceLine.h"

namespace tools::runner {

// What the phase field says in a frame that ran only the title.
inline constexpr int32_t kTitlePhase = -1;

// The match's fields after frame `frame`; the phase is kTitlePhase when the frame ran only the
// title (the controller in the title before and after the tick).
TraceFields FrameFields(const pv::GameController& controller, int32_t frame, bool titleRan);
TitleFields TitleFieldsOf(const pv::GameController& controller);
// FNV-1a of the front surface's colour indices as stored.
uint64_t FrontHash(const pv::GameController& controller);

// The whole trace line, as the runner prints it with --title-fields and --hash when asked.
std::string FrameTraceLine(const pv::GameController& controller, int32_t frame, bool titleRan,
                           bool withTitle, bool withHash);

}  // namespace tools::runner
