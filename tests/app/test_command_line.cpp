// SPDX-License-Identifier: GPL-3.0-or-later
// The program's options: what each takes, and the refusals that make the program print its
// usage.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the argument array main would receive, so the cases below list only the options. The
// vector is taken by value because the program name is inserted into it. Unlike main's argv, the
// array has no null after its last entry, so the parser has to stop at the count.
bool Parse(std::vector<const char*> args, pv::ProgramOptions* options, std::string* error) {
  args.insert(args.begin(), "puffin-volley");
  return pv::ParseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CommandLine, NoOptionsIsTheDefaultGame) {
  pv::ProgramOptions options;
  std::string error;
  // An empty list still passes a count of 1, the program name alone, which must not be refused as
  // an unknown option.
  ASSERT_TRUE(Parse({}, &options, &error));
  EXPECT_TRUE(options.record.empty());
  EXPECT_TRUE(options.replay.empty());
  EXPECT_TRUE(options.keys.empty());
  EXPECT_FALSE(options.fullscreen);
  EXPECT_EQ(options.language, "zh");
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
}

TEST(CommandLine, ValuesComeSeparateOrAfterAnEqualsSign) {
  pv::ProgramOptions options;
  std::string error;
  // Mixes both spellings in one call: --record, --lang and --soundfont take the next argument,
  // --keys and --computer the text after the equals sign. --help and --version stand in the
  // middle, so the checks on --soundfont and --computer also show that parsing goes on past them.
  ASSERT_TRUE(Parse({"--record", "a.pvr", "--keys=k.txt", "--lang", "en", "--fullscreen", "--help",
                     "--version", "--soundfont", "my.sf2", "--computer=hard"},
                    &options, &error))
      << error;
  EXPECT_EQ(options.record, "a.pvr");
  EXPECT_EQ(options.keys, "k.txt");
  EXPECT_EQ(options.language, "en");
  EXPECT_EQ(options.soundFont, "my.sf2");
  EXPECT_EQ(options.computer, pv::ComputerLevel::Hard);
  EXPECT_TRUE(options.fullscreen);
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
}

TEST(CommandLine, OnlineTakesAPortOnlyWhenOneFollows) {
  struct Case {
    std::vector<const char*> args;
    bool host;
    // Only --host changes this. A port given to --join stays in the join text, so
    // "beach.example:7400" still leaves 7345 here.
    uint16_t port;
    const char* join;
    bool fullscreen;
    // This and the two fields below have defaults, so a row spells them out only when it expects
    // something else.
    const char* code = "";
    bool askRouter = true;
    // True just for a --join with no address. In "--join --code k3f9qx" the next argument is
    // itself an option, so it is not taken as the address and the code is still read.
    bool joinLan = false;
  };
  const Case cases[] = {
      {{"--host"}, true, 7345, "", false},
      {{"--host", "7400", "--fullscreen"}, true, 7400, "", true},
      {{"--host=7401"}, true, 7401, "", false},
      {{"--host", "--fullscreen"}, true, 7345, "", true},
      {{"--join", "192.168.1.20"}, false, 7345, "192.168.1.20", false},
      {{"--join=beach.example:7400"}, false, 7345, "beach.example:7400", false},
      // The code as the other player read it out, capitals or not.
      {{"--join", "192.168.1.20", "--code", "k3f9qx"},
       false,
       7345,
       "192.168.1.20",
       false,
       "K3F9QX"},
      {{"--host", "--record", "a.pvr"}, true, 7345, "", false},
      {{"--host", "--no-router"}, true, 7345, "", false, "", false},
      {{"--join", "[2001:db8::1]:7400"}, false, 7345, "[2001:db8::1]:7400", false},
      {{"--join", "2001:db8::1"}, false, 7345, "2001:db8::1", false},
      {{"--join"}, false, 7345, "", false, "", true, true},
      {{"--join", "--code", "k3f9qx"}, false, 7345, "", false, "K3F9QX", true, true},
  };
  for (const Case& c : cases) {
    // Fresh options for each row, so a value set by one row cannot satisfy the next.
    pv::ProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.hostPort, c.port);
    EXPECT_EQ(options.join, c.join);
    EXPECT_EQ(options.fullscreen, c.fullscreen);
    EXPECT_EQ(options.askRouter, c.askRouter);
    EXPECT_EQ(options.joinLan, c.joinLan);
    EXPECT_EQ(options.code, c.code);
  }
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<const char*> args;
    // The whole message is compared, so rewording one in the parser means changing its row here.
    const char* error;
  };
  // Several rows sit just past a limit: ports 0 and 65536 around 1 to 65535, a code of five
  // characters, and one of six whose last is not a letter or digit. "--recordx" shows that a known
  // name with extra letters is not accepted as that option. "--join=" is refused although a bare
  // --join is allowed.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--record"}, "option --record needs a value"},
      {{"--replay="}, "option --replay needs a value"},
      {{"--recordx", "f"}, "unknown option --recordx"},
      {{"--lang", "fr"}, "--lang takes zh or en, not fr"},
      {{"--computer", "expert"}, "--computer takes beginner, easy, normal or hard, not expert"},
      {{"--computer"}, "--computer takes beginner, easy, normal or hard"},
      {{"--record", "a", "--replay", "b"}, "--record and --replay cannot be used together"},
      {{"game.pvr"}, "unknown option game.pvr"},
      {{"--host", "0"}, "--host takes a port from 1 to 65535, not 0"},
      {{"--host=65536"}, "--host takes a port from 1 to 65535, not 65536"},
      {{"--join="}, "option --join needs a value"},
      {{"--host", "--join"}, "--host and --join cannot be used together"},
      {{"--soundfont"}, "option --soundfont needs a value"},
      {{"--join", "example.org:port"}, "bad port \"port\" (1 to 65535)"},
      {{"--join", "[2001:db8::1"}, "no closing ] in \"[2001:db8::1\""},
      {{"--host", "--join", "a"}, "--host and --join cannot be used together"},
      {{"--replay", "a.pvr", "--join", "a"}, "an online game cannot be replayed (--replay)"},
      {{"--host", "--code", "K3F9QX"}, "--code needs --join"},
      {{"--join", "a", "--code", "K3F9Q"},
       "--code takes the host's six letters and digits, not K3F9Q"},
      {{"--join", "a", "--code", "K3F9Q-"},
       "--code takes the host's six letters and digits, not K3F9Q-"},
  };
  for (const Case& c : cases) {
    pv::ProgramOptions options;
    std::string error;
    // A row that is wrongly accepted is reported with its expected message, and the remaining rows
    // still run.
    EXPECT_FALSE(Parse(c.args, &options, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
