// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <cstring>

#include "core/Version.h"
#include "net/Invite.h"

namespace pv {

namespace {

// "--name value" or "--name=value"; true when argv[*i] is option `name`, with its value taken.
bool TakeValue(int argc, const char* const* argv, int* i, const char* name, std::string* value,
               bool* missing) {
  const char* arg = argv[*i];
  const size_t length = std::strlen(name);
  // Only the start of the argument is compared here, so "--recorder" also passes for "--record";
  // the character after the name settles it below.
  if (std::strncmp(arg, name, length) != 0) {
    return false;
  }
  // With "--keys=my.txt" the name is 6 characters long, arg[6] is the '=' and the value is
  // "my.txt".
  if (arg[length] == '=') {
    *value = arg + length + 1;
  } else if (arg[length] != '\0') {
    // A longer word that merely begins with this name. Neither *i nor *value has been touched, so
    // the caller can go on to try the next name.
    return false;
  } else if (*i + 1 < argc) {
    *value = argv[++*i];
  } else {
    *missing = true;
    // True although there is no value: the name did match, which ends the caller's chain of tries
    // and lets it report a missing value, not an unknown option.
    return true;
  }
  *missing = value->empty();
  // An empty value, as in "--keys=", is a match as well, but is flagged as missing.
  return true;
}

// "7345": a port from 1 to 65535; false for anything else.
bool ParsePort(const std::string& text, uint16_t* port) {
  // Both tests must come before std::stoi: five digits at most, 99999, cannot overflow it, and
  // digits alone keep out signs, spaces and text it would throw on.
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int32_t value = std::stoi(text);
  // Catches what five digits still let through: "0", and "65536" to "99999".
  if (value < 1 || value > 65535) {
    return false;
  }
  *port = static_cast<uint16_t>(value);
  return true;
}

// "--host", "--host PORT" or "--host=PORT"; the port is the next argument only when it is a
// number.
bool TakeHost(int argc, const char* const* argv, int* i, ProgramOptions* options,
              std::string* error) {
  const std::string arg = argv[*i];
  options->host = true;
  std::string port;
  if (arg.rfind("--host=", 0) == 0) {
    port = arg.substr(7);
  } else if (*i + 1 < argc && argv[*i + 1][0] >= '0' && argv[*i + 1][0] <= '9') {
    port = argv[++*i];
  } else {
    // No port given: hostPort keeps the value it already had.
    return true;
  }
  // "--host=" arrives here with an empty port and is refused; it does not fall back to the
  // default.
  if (!ParsePort(port, &options->hostPort)) {
    *error = "--host takes a port from 1 to 65535, not " + port;
    return false;
  }
  return true;
}

}  // namespace

// Works in two passes: the loop stores each option as it comes, then the combinations are checked,
// so the order of the options does not matter. On failure `options` may already be partly filled.
// Even after --help the rest is still parsed, and a bad option there still fails.
bool ParseCommandLine(int argc, const char* const* argv, ProgramOptions* options,
                      std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool missing = false;
    std::string level;
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (arg == "--fullscreen") {
      options->fullscreen = true;
    } else if (arg == "--join" && (i + 1 == argc || std::strncmp(argv[i + 1], "--", 2) == 0)) {
      options->joinLan = true;
    } else if (arg == "--no-router") {
      options->askRouter = false;
    } else if (arg == "--no-settings") {
      options->noSettings = true;
    } else if (arg == "--host" || arg.rfind("--host=", 0) == 0) {
      if (!TakeHost(argc, argv, &i, options, error)) {
        return false;
      }
    } else if (TakeValue(argc, argv, &i, "--computer", &level, &missing)) {
      ComputerLevel chosen = ComputerLevel::Normal;
      if (missing || !ParseComputerLevel(level, &chosen)) {
        *error = std::string("--computer takes ") + kComputerLevelChoices +
                 (missing ? "" : ", not " + level);
        return false;
      }
      options->computer = chosen;
    } else if (TakeValue(argc, argv, &i, "--record", &options->record, &missing) ||
               TakeValue(argc, argv, &i, "--replay", &options->replay, &missing) ||
               TakeValue(argc, argv, &i, "--keys", &options->keys, &missing) ||
               TakeValue(argc, argv, &i, "--soundfont", &options->soundFont, &missing) ||
               TakeValue(argc, argv, &i, "--lang", &options->language, &missing) ||
               TakeValue(argc, argv, &i, "--join", &options->join, &missing) ||
               TakeValue(argc, argv, &i, "--code", &options->code, &missing)) {
      // `arg` was copied before TakeValue moved `i`, so it still holds the option and not its
      // value; cutting at '=' turns "--keys=" into "--keys".
      if (missing) {
        *error = "option " + arg.substr(0, arg.find('=')) + " needs a value";
        return false;
      }
      // The language has a default, so the string alone cannot tell whether the player chose it.
      if (arg.rfind("--lang", 0) == 0) {
        options->languageGiven = true;
      }
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  // Checked after the loop, so the last --lang counts: "--lang fr --lang en" passes.
  if (options->language != "zh" && options->language != "en") {
    *error = "--lang takes zh or en, not " + options->language;
    return false;
  }
  if (!options->record.empty() && !options->replay.empty()) {
    *error = "--record and --replay cannot be used together";
    return false;
  }
  const bool online = options->host || !options->join.empty() || options->joinLan;
  if (options->host && (!options->join.empty() || options->joinLan)) {
    *error = "--host and --join cannot be used together";
    return false;
  }
  std::string joinHost;
  uint16_t joinPort = 0;
  // Run only as a check: the split host and port are dropped and options->join keeps its text.
  // --host together with --join was refused above, so hostPort has not been changed by the command
  // line here.
  if (!options->join.empty() && !platform::net::SplitHostPort(options->join, options->hostPort,
                                                              &joinHost, &joinPort, error)) {
    return false;
  }
  if (!options->code.empty()) {
    const std::string code = net::NormalInviteCode(options->code);
    if (options->join.empty() && !options->joinLan) {
      *error = "--code needs --join";
      return false;
    }
    // An empty normal form means the code was not accepted. options->code still holds what was
    // typed, so the message can quote it.
    if (code.empty()) {
      *error = "--code takes the host's six letters and digits, not " + options->code;
      return false;
    }
    options->code = code;
  }
  // Only --replay clashes with an online game; --record is allowed with it.
  if (online && !options->replay.empty()) {
    *error = "an online game cannot be replayed (--replay)";
    return false;
  }
  return true;
}

// The defaults named in this text are typed by hand, so a changed default has to be changed here
// too.
const char* UsageText() {
  return "Usage: puffin-volley [options]\n"
         "\n"
         "Puffin Volley, a beach-volleyball game for two puffins.\n"
         "\n"
         "Options:\n"
         "  --record FILE   write a replay of this game to FILE when it ends (online: the\n"
         "                  ticks both copies agreed on)\n"
         "  --replay FILE   watch the replay in FILE (Space or Escape pauses, Right and Left\n"
         "                  make it faster or slower)\n"
         "  --fullscreen    start in fullscreen (F11 switches)\n"
         "  --lang zh|en    the language of the menu and the key help (default: the\n"
         "                  settings, else the desktop's: zh for a Chinese or C locale)\n"
         "  --keys FILE     the players' keys, from a text file (see the README)\n"
         "  --computer LEVEL\n"
         "                  how well the computer plays: beginner, easy, normal or hard\n"
         "                  (default: the settings, else normal)\n"
         "  --soundfont FILE\n"
         "                  play the tune with the instruments of another SF2 or SF3\n"
         "                  soundfont instead of the game's own\n"
         "  --no-settings   neither read nor write the settings file\n"
         "                  ($XDG_CONFIG_HOME/puffin-volley/settings.ini)\n"
         "  --host [PORT]   play online: wait for one opponent on UDP port PORT (default\n"
         "                  7345) and play the left side; the home router is asked to\n"
         "                  forward the port\n"
         "  --no-router     with --host: leave the router alone (forwarded by hand)\n"
         "  --join HOST[:PORT]\n"
         "                  play online against the host at HOST (a name, an IPv4 address,\n"
         "                  or an IPv6 one: [2001:db8::1]:7345), on the right side\n"
         "  --join          without an address: join the game hosted on the local network\n"
         "                  (when there are several, they are listed)\n"
         "                  play online against the host at HOST, on the right side\n"
         "  --code CODE     with --join: the code the host's window shows\n"
         "  --help          print this\n"
         "  --version       print the game's version\n";
}

const char* GameVersion() {
  return kGameVersion;
}

}  // namespace pv
