// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameWindow.h"
#include "app/MessageLoop.h"
#include "app/ReplayPlayback.h"
#include "core/FileIo.h"
#include "input/KeyFile.h"
#include "net/Discovery.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/resources/resources.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi.h"
#include "replay/Replay.h"

namespace pv {

namespace {

GameWindow* running = nullptr;

void SaveOnDisplayLost() {
  if (running != nullptr) {
    std::fprintf(stderr, "puffin-volley: %s\n", running->SaveOnDisplayLost().c_str());
  } else {
    std::fputs("puffin-volley: the display went away\n", stderr);
  }
}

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
  // A path the replay cannot be written to is known before the game is played rather than
  // when it ends.
  if (!options->record.empty() && !options->recordChecked) {
    if (!CheckReplayPath(options->record, error)) {
      return false;
    }
    options->recordChecked = true;
  }
  return true;
}

namespace {

// --join without an address: the one game waiting on the local network, or why not.
bool FindGameToJoin(ProgramOptions* options) {
  std::vector<net::FoundGame> games;
  std::string error;
  if (!net::FindLanGames(platform::net::CurrentNetwork(), options->hostPort, &games, &error)) {
    std::fprintf(stderr, "puffin-volley: %s\n", error.c_str());
    return false;
  }
  if (games.size() == 1) {
    options->join = platform::net::FormatAddress(games.front().address);
    return true;
  }
  if (games.empty()) {
    std::fprintf(stderr,
                 "puffin-volley: no game is waiting on the local network (UDP port %u); give "
                 "the host's address: --join HOST\n",
                 static_cast<unsigned>(options->hostPort));
    return false;
  }
  std::fprintf(stderr,
               "puffin-volley: %zu games wait on the local network; join one with --join "
               "ADDRESS:\n",
               games.size());
  for (const net::FoundGame& game : games) {
    std::fprintf(stderr, "  %s\n", net::DescribeGame(game).c_str());
  }
  return false;
}

}  // namespace

void PrepareSettings(ProgramOptions* options, std::string* line) {
  line->clear();
  if (!options->noSettings) {
    options->settingsPath = DefaultSettingsPath();
  }
  if (!options->settingsPath.empty()) {
    options->settingsWritable = LoadSettings(options->settingsPath, &options->settings, line);
  }
  const Settings& settings = options->settings;
  if (!options->languageGiven) {
    options->language = settings.language.has_value()
                            ? *settings.language
                            : LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                                 std::getenv("LANG"));
  }
  if (!options->fullscreen && settings.fullscreen.value_or(false)) {
    options->fullscreen = true;
  }
  if (options->keys.empty() && settings.keys.has_value()) {
    options->ownKeys = settings.keys;
  }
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
  if (prepared.joinLan && !FindGameToJoin(&prepared)) {
    return 2;
  }
  int result = 0;
  std::unique_ptr<ReplayPlayback> playback;
  if (prepared.replayData.has_value()) {
    playback = std::make_unique<ReplayPlayback>(std::move(*prepared.replayData));
    prepared.replayData.reset();
  }
  // A file-size limit (ulimit -f) then fails the replay's write, as a full disk would, instead
  // of killing the game with the replay lost.
  IgnoreFileSizeSignal();
  platform::SetDisplayLostHandler(&SaveOnDisplayLost);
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
      window.KeepWindowPlace();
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
      result = window.StartExitCode();
    }
    running = nullptr;
  }
  SetIdleTarget(nullptr);
  platform::SetDisplayLostHandler(nullptr);
  return result;
}

}  // namespace pv
