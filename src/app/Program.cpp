#include "app/Program.h"

#include "app/MessageLoop.h"
#include "app/PreviewWindow.h"
#include "platform/platform.h"
#include "platform/resources/resources.h"
#include "platform/sound/midi.h"

namespace pv {

int RunProgram() {
  SetProgramInstance(platform::GetModuleHandleA(nullptr));
  SetIdleTarget(nullptr);
  // The soundfont loads while the window opens, so the tune need not wait for it.
  platform::PreloadMidiSynth();
  {
    PreviewWindow window;
    if (window.Start()) {
      platform::ShowWindow(window.Handle(), platform::SW_SHOW);
      RunMessageLoop();
    }
  }
  SetIdleTarget(nullptr);
  return 0;
}

}  // namespace pv
