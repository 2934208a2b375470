// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program after its backend is installed: the main window, the message loop until the quit
// message, and the tear-down. The entry point installs the SDL backend; tests install the
// headless one and run the same program.
#include "app/CommandLine.h"

namespace pv {

class GameWindow;

// 0, also when the main window cannot be made or a picture is missing; 2 (with one line on
// standard error) when one of the options cannot be had: a replay, a key file or a record path
// refused, an online port that cannot be opened.
int RunProgram(const ProgramOptions& options = {});
// Reads the files of --keys and --replay into `ownKeys` and `replayData` (a replay checked
// whole), each unless there is none or it is read already, and makes the temporary file of
// --record beside it; false with `error` (one line) for a
// file that cannot be used. The entry point calls it before the window system starts, so a bad
// file is named even where there is no display.
bool ReadOptionFiles(ProgramOptions* options, std::string* error);
// Unless --no-settings, reads the settings file at DefaultSettingsPath() into
// options->settings (a file that cannot be used: one line in `line`, and the defaults); then
// fills in what the command line left open, each from the settings or else its default: the
// language (from the desktop's locale when the settings have none), fullscreen and the players'
// keys. The command line wins for this run and is never written back.
void PrepareSettings(ProgramOptions* options, std::string* line);
// The main window while RunProgram runs, for tests and tools that watch the game; else nullptr.
const GameWindow* RunningGameWindow();

}  // namespace pv
