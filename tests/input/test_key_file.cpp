// SPDX-License-Identifier: GPL-3.0-or-later
// The players' own keys from a text file: what a line gives, what it leaves at the default, and
// the line number and reason of every refusal.
#include "input/KeyFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/keyboard.h"

namespace pv {
namespace {

using platform::VK_NUMPAD8;
using platform::VK_RETURN;
using platform::VK_SPACE;
using platform::VK_UP;

// Layout entries, as the flag bits number them.
constexpr int kJump = 0, kDown = 1, kLeft = 2, kRight = 3, kPower = 4, kSecond = 5;

TEST(KeyFile, NamedActionsGetTheirKeysAndTheRestKeepTheDefaultOnes) {
  KeyAssignment keys = DefaultKeyAssignment();
  std::string error;
  ASSERT_TRUE(
      ParseKeyFile("# the left puffin moves on W, A and D\n"
                   "left.jump = W\n"
                   "  left . left=a   # names match without regard to case\n"
                   "LEFT.Right = keypad 3\r\n"
                   "\n"
                   "right.power = Keypad Enter\n"
                   "right.power = space\n"
                   "right.second = none\n",
                   &keys, &error))
      << error;
  const auto& left = keys[0];
  const auto& right = keys[1];
  // Named: the default keys of both layouts are gone, the file's keys fill layouts 0, 1, ...
  EXPECT_EQ(left[0][kJump], 'W');
  EXPECT_EQ(left[1][kJump], 0) << "R of the second layout";
  EXPECT_EQ(left[0][kLeft], 'A');
  EXPECT_EQ(left[0][kRight], platform::VK_NUMPAD3);
  EXPECT_EQ(left[1][kRight], 0) << "F of the second layout";
  EXPECT_EQ(right[0][kPower], VK_RETURN);
  EXPECT_EQ(right[1][kPower], VK_SPACE);
  for (const KeyLayout& layout : right) {
    EXPECT_EQ(layout[kSecond], 0);
  }
  // Not named: by default, F still down in the first layout.
  EXPECT_EQ(left[0][kDown], 'F');
  EXPECT_EQ(left[1][kDown], 'V');
  EXPECT_EQ(left[0][kPower], 'Z');
  EXPECT_EQ(right[0][kJump], VK_UP);
  EXPECT_EQ(right[1][kJump], VK_NUMPAD8);
  EXPECT_EQ(right[0][kLeft], platform::VK_LEFT);
}

TEST(KeyFile, AFileThatNamesNothingKeepsTheDefaultLayouts) {
  for (const char* text : {"", "\n\n", "# only a comment\n   \t\n", "\xEF\xBB\xBF# marked\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    KeyAssignment keys = DefaultKeyAssignment();
    std::string error;
    ASSERT_TRUE(ParseKeyFile(text, &keys, &error)) << error;
    EXPECT_EQ(keys, DefaultKeyAssignment());
  }
  // The default layouts are the game's own, and the six layouts it does not use stay empty.
  const KeyAssignment defaults = DefaultKeyAssignment();
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(defaults[side][0], KeyLayouts::GameLayout(side, 0));
    EXPECT_EQ(defaults[side][1], KeyLayouts::GameLayout(side, 1));
    for (int layout = 2; layout < KeyLayouts::kLayoutCount; ++layout) {
      EXPECT_EQ(defaults[side][layout], KeyLayout{});
    }
  }
}

TEST(KeyFile, RefusesABadLineByItsNumber) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"left.jump R", "line 3: expected side.action = key, as in \"left.jump = R\""},
      {"jump = R", "line 3: expected side.action = key, as in \"left.jump = R\""},
      {"middle.jump = R", "line 3: unknown side \"middle\" (left or right)"},
      {".jump = R", "line 3: unknown side \"\" (left or right)"},
      {"left.kick = R",
       "line 3: unknown action \"kick\" (left, right, jump, down, power or second)"},
      {"left.jump.high = R",
       "line 3: unknown action \"jump.high\" (left, right, jump, down, power or second)"},
      {"left.jump =", "line 3: no key after \"=\""},
      {"left.jump =   # nothing", "line 3: no key after \"=\""},
      {"left.jump = Keypad8", "line 3: unknown key \"Keypad8\""},
      {"left.jump = Enter", "line 3: unknown key \"Enter\""},
      {"left.jump = R, T", "line 3: unknown key \"R, T\""},
      {"left.jump = \x1b[2J\xff", "line 3: unknown key \"?[2J?\""},
      // A player's own letters are shown as written; only broken bytes become '?'.
      {"left.jump = Leertaste \xc3\xa4\xe2\x86\x92",
       "line 3: unknown key \"Leertaste \xc3\xa4\xe2\x86\x92\""},
      {"left.jump = \xe7\xa9\xba\xe6\xa0\xbc\xe9\x94",
       "line 3: unknown key \"\xe7\xa9\xba\xe6\xa0\xbc??\""},
      {"left.jump = 0123456789012345678901234567890123456789xyz",
       "line 3: unknown key \"0123456789012345678901234567890123456789...\""},
      {"left.jump = Escape", "line 3: \"Escape\" pauses the game and cannot be a player's key"},
      {"right.power = F10", "line 3: \"F10\" opens the menu and cannot be a player's key"},
      {"right.power = right alt",
       "line 3: \"right alt\" opens the menu and cannot be a player's key"},
      {"right.power = F11", "line 3: \"F11\" switches fullscreen and cannot be a player's key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    KeyAssignment keys = DefaultKeyAssignment();
    std::string error;
    EXPECT_FALSE(ParseKeyFile(
        std::string("right.jump = W\n# fine so far\n") + c.line + "\nleft.power = Space\n", &keys,
        &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(keys, DefaultKeyAssignment()) << "a refused file changes nothing";
  }
}

TEST(KeyFile, AKeyGivenToTwoActionsIsRefusedNamingBoth) {
  struct Case {
    const char* text;
    const char* error;  // empty: the file is taken
  };
  const Case cases[] = {
      {"left.jump = Up", "line 1: key \"Up\" is given to both left.jump and right.jump"},
      {"# the left side\nleft.jump = d",
       "line 2: key \"d\" is given to both left.jump and left.left"},
      {"left.jump = Q\nright.power = q",
       "line 1: key \"Q\" is given to both left.jump and right.power"},
      {"right.jump = Q\nright.down = W\nright.down = Q",
       "line 1: key \"Q\" is given to both right.jump and right.down"},
      // To the game the two Shift keys are one key.
      {"left.power = Left Shift\nright.power = Right Shift",
       "line 1: key \"Left Shift\" is given to both left.power and right.power"},
      // A key moved off its old action in the same file is free; so is a key given twice to
      // one action, and the default keys the file leaves alone.
      {"left.down = F\nleft.right = G", ""},
      {"left.jump = Q\nleft.jump = Q", ""},
      {"right.power = Space", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyAssignment keys = DefaultKeyAssignment();
    std::string error;
    EXPECT_EQ(ParseKeyFile(c.text, &keys, &error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyFile, AnActionTakesAtMostEightKeys) {
  std::string text;
  for (const char* key : {"A", "B", "C", "E", "H", "I", "J", "K"}) {
    text += std::string("left.power = ") + key + "\n";
  }
  KeyAssignment keys = DefaultKeyAssignment();
  std::string error;
  ASSERT_TRUE(ParseKeyFile(text, &keys, &error)) << error;
  EXPECT_EQ(keys[0][7][kPower], 'K');
  EXPECT_FALSE(ParseKeyFile(text + "left.power = L\n", &keys, &error));
  EXPECT_EQ(error, "line 9: left.power has more than 8 keys");
}

TEST(KeyFile, ReadingNamesTheFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pv-keys-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.txt").string();
  const std::string bad = (dir / "bad.txt").string();
  const std::string big = (dir / "big.txt").string();
  std::ofstream(good) << "left.power = Space\n";
  std::ofstream(bad) << "left.power = Space\nleft.power = Spacebar\n";
  // A key file is read up to 64 KiB: one of exactly that size is a key file, one byte more is
  // refused.
  const std::string full = (dir / "full.txt").string();
  const std::string keyLine = "left.power = Space\n";
  std::ofstream(full) << keyLine << std::string(64 * 1024 - keyLine.size(), '\n');
  std::ofstream(big) << std::string(64 * 1024 + 1, '\n');
  // A pipe nobody writes to: opening it must not wait for a writer.
  const std::string fifo = (dir / "keys.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  KeyAssignment keys = DefaultKeyAssignment();
  std::string error;
  for (const std::string& path : {good, full}) {
    SCOPED_TRACE(path);
    keys = DefaultKeyAssignment();
    ASSERT_EQ(std::filesystem::file_size(path) == 64 * 1024, path == full);
    EXPECT_TRUE(ReadKeyFile(path, &keys, &error)) << error;
    EXPECT_EQ(keys[0][0][kPower], VK_SPACE);
  }
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {bad, bad + " line 2: unknown key \"Spacebar\""},
      {(dir / "missing.txt").string(),
       "cannot read " + (dir / "missing.txt").string() + ": No such file or directory"},
      {dir.string(), "cannot read " + dir.string() + ": not a regular file"},
      {fifo, "cannot read " + fifo + ": not a regular file"},
      {big, big + " is too large for a key file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(ReadKeyFile(c.path, &keys, &error));
    EXPECT_EQ(error, c.error);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pv
