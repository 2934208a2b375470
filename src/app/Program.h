#pragma once
// The program after its backend is installed: the main window, the message loop until the quit
// message, and the tear-down. The entry point installs the SDL backend; tests install the
// headless one and run the same program.
#include "app/CommandLine.h"

namespace pv {

class GameWindow;

// Always 0, also when the main window cannot be made.
int RunProgram(const ProgramOptions& options = {});
// The main window while RunProgram runs, for tests and tools that watch the game; else nullptr.
const GameWindow* RunningGameWindow();

}  // namespace pv
