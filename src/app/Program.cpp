#include "app/Program.h"

#include <cstdio>

#include "app/GameWindow.h"
#include "app/MessageLoop.h"
#include "platform/platform.h"
#include "platform/resources/resources.h"
#include "platform/sound/midi.h"

namespace pv {

namespace {

const GameWindow* running = nullptr;

}  // namespace

const GameWindow* RunningGameWindow() {
  return running;
}

int RunProgram(const ProgramOptions& options) {
  (void)options;  // the options of replays and comfort are read as they are built
  SetProgramInstance(platform::GetModuleHandleA(nullptr));
  SetIdleTarget(nullptr);
  // The soundfont loads while the window opens, so the tune need not wait for it.
  platform::PreloadMidiSynth();
  {
    GameWindow window;
    running = &window;
    if (window.Start()) {
      platform::ShowWindow(window.Handle(), platform::SW_SHOW);
      RunMessageLoop();
    } else {
      // The one thing the game ever reports: why it could not start.
      std::fprintf(stderr, "puffin-volley: %s\n", window.StartFailure());
    }
    running = nullptr;
  }
  SetIdleTarget(nullptr);
  return 0;
}

}  // namespace pv
