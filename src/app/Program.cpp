#include "app/Program.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/GameWindow.h"
#include "app/MessageLoop.h"
#include "app/ReplayPlayback.h"
#include "input/KeyFile.h"
#include "platform/platform.h"
#include "platform/resources/resources.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi.h"
#include "replay/Replay.h"

namespace pv {

namespace {

const GameWindow* running = nullptr;

}  // namespace

const GameWindow* RunningGameWindow() {
  return running;
}

bool ReadOptionFiles(ProgramOptions* options, std::string* error) {
  if (!options->replay.empty() && !options->replayData.has_value()) {
    Replay replay;
    if (!ReadReplayFile(options->replay, &replay, error)) {
      return false;
    }
    options->replayData = std::move(replay);
  }
  if (!options->soundFont.empty() && !platform::IsSoundFontFile(options->soundFont.c_str())) {
    *error = options->soundFont + " is no soundfont the synthesizer can read";
    return false;
  }
  if (!options->keys.empty() && !options->ownKeys.has_value()) {
    KeyAssignment keys = DefaultKeyAssignment();
    if (!ReadKeyFile(options->keys, &keys, error)) {
      return false;
    }
    options->ownKeys = keys;
  }
  return true;
}

int RunProgram(const ProgramOptions& options) {
  // A replay is checked whole, and the players' own keys read, before anything opens; the
  // entry point has done it already.
  ProgramOptions prepared = options;
  std::string fileError;
  if (!ReadOptionFiles(&prepared, &fileError)) {
    std::fprintf(stderr, "puffin-volley: %s\n", fileError.c_str());
    return 2;
  }
  std::unique_ptr<ReplayPlayback> playback;
  if (prepared.replayData.has_value()) {
    playback = std::make_unique<ReplayPlayback>(std::move(*prepared.replayData));
    prepared.replayData.reset();
  }
  SetProgramInstance(platform::GetModuleHandleA(nullptr));
  SetIdleTarget(nullptr);
  // The soundfont itself loads once the first picture is up (GameWindow).
  platform::SetSoundFontFile(prepared.soundFont.empty() ? nullptr : prepared.soundFont.c_str());
  {
    GameWindow window(prepared, std::move(playback));
    running = &window;
    if (window.Start()) {
      platform::ShowWindow(window.Handle(), platform::SW_SHOW);
      RunMessageLoop();
      // The game is over; a replay that cannot be written changes nothing of it.
      std::string error;
      if (!window.FinishRecording(&error)) {
        std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
      }
      // An online game that ended otherwise than by this player leaving says why.
      const OnlineGame* online = window.Online();
      if (online != nullptr && online->Ended() &&
          online->GetSession().GetEndReason() != net::EndReason::LocalQuit) {
        std::fprintf(stderr, "puffin-volley: %s\n", online->EndLine().c_str());
      }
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
