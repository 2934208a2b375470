#pragma once
// The program after its backend is installed: the main window, the message loop until the quit
// message, and the tear-down. The entry point installs the SDL backend; tests install the
// headless one and run the same program.
namespace pv {

// Always 0, also when the main window cannot be made.
int RunProgram();

}  // namespace pv
