// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's options. Started without any, the game runs with its defaults: it reads no
// file but "bgm" and writes none.
#include <cstdint>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "input/KeyFile.h"
#include "platform/net/network.h"
#include "replay/Replay.h"

namespace pv {

struct ProgramOptions {
  std::string record;  // --record FILE: write a replay of this game to FILE when it ends
  std::string replay;  // --replay FILE: play a replay in the window
  bool fullscreen = false;
  std::string language = "zh";  // --lang zh|en
  bool languageGiven = false;   // --lang was on the command line
  std::string keys;             // --keys FILE: the players' own keys
  std::string soundFont;        // --soundfont FILE: the tune's instruments from another font
  // --computer LEVEL: the computer's level for this run, over the settings' one.
  std::optional<ComputerLevel> computer;
  // The files of `keys` and `replay`, read once by ReadOptionFiles before anything opens.
  std::optional<KeyAssignment> ownKeys;
  std::optional<Replay> replayData;
  bool recordChecked = false;  // `record` can be written when the game ends
  // --host [PORT]: wait for one opponent on PORT; --join HOST[:PORT]: play the host's game.
  bool host = false;
  uint16_t hostPort = platform::net::kDefaultPort;
  std::string join;
  std::string code;  // --code CODE: the host's invite code, in capitals, for --join
  // --join without an address: look for a game hosted on the local network.
  bool joinLan = false;
  // --no-router: the host leaves the home router alone (the port is forwarded by hand).
  bool askRouter = true;
  // The settings file, read by PrepareSettings unless --no-settings; empty: none is read or
  // written. `settings` is what it held, and what the game writes back as the player changes
  // it; `settingsWritable` is false when something that must not be replaced stands there.
  bool noSettings = false;
  std::string settingsPath;
  Settings settings;
  bool settingsWritable = false;
  bool help = false;
  bool version = false;
};

// False with `error` set (one line, no newline) for an unknown option or a missing or bad value.
bool ParseCommandLine(int argc, const char* const* argv, ProgramOptions* options,
                      std::string* error);
// The text --help prints, and the usage shown after a bad option.
const char* UsageText();
// The game's version, as --version prints it and replays record it.
const char* GameVersion();

}  // namespace pv
