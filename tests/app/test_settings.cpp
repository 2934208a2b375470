// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what it keeps and gives back, what the command line and the desktop's
// locale decide, and every file that cannot be used leaving the defaults, one line and the old
// file where it was.
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EndedProcess.h"
#include "app/Program.h"
#include "core/FileIo.h"
#include "platform/window/keyboard.h"

namespace pv {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Settings Everything() {
  Settings s;
  s.frameInterval = 33;
  s.pointsToWin = 10;
  s.language = "en";
  s.fullscreen = true;
  s.window = Rect{-20, 40, 500, 380};
  s.music = Volume::Off;
  s.effects = Volume::Quiet;
  s.computer = ComputerLevel::Easy;
  KeyAssignment keys = DefaultKeyAssignment();
  keys[0][0][0] = 'W';  // left.jump
  keys[0][1][0] = 0;
  keys[1][0][4] = platform::VK_SPACE;  // right.power, no Enter any more
  keys[1][1][4] = 0;
  keys[1][0][5] = 0;  // right.second: none
  keys[1][1][5] = 0;
  s.keys = keys;
  return s;
}

TEST(SettingsText, EverySettingComesBackAsItWasWritten) {
  const Settings all = Everything();
  const std::string text = FormatSettings(all);
  Settings back;
  std::string error;
  ASSERT_TRUE(ParseSettings(text, &back, &error)) << error << "\n" << text;
  EXPECT_EQ(back, all) << text;
  // Only the actions that left their default keys are written.
  EXPECT_NE(text.find("left.jump = W\n"), std::string::npos) << text;
  EXPECT_NE(text.find("right.second = none\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("left.down"), std::string::npos) << text;

  Settings none;
  ASSERT_TRUE(ParseSettings(FormatSettings(Settings{}), &none, &error)) << error;
  EXPECT_EQ(none, Settings{});

  // The far corners of the window's range.
  Settings far;
  ASSERT_TRUE(ParseSettings("window = -100000 -100000 100000 1\n", &far, &error)) << error;
  EXPECT_EQ(far.window, (Rect{-100000, -100000, 100000, 1}));
}

TEST(SettingsText, ABadLineIsRefusedByItsNumberAndChangesNothing) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"speed fast", "line 2: expected name = value"},
      {"speed = warp", "line 2: no setting speed = warp"},
      {"points = 7", "line 2: no setting points = 7"},
      {"points = 99999999999", "line 2: no setting points = 99999999999"},
      {"language = fr", "line 2: no setting language = fr"},
      {"window = 1 2 3", "line 2: no setting window = 1 2 3"},
      {"window = 1 2 0 300", "line 2: no setting window = 1 2 0 300"},
      {"window = -1000000 2 432 324", "line 2: no setting window = -1000000 2 432 324"},
      {"window = 1 2 100001 324", "line 2: no setting window = 1 2 100001 324"},
      {"music = loud", "line 2: no setting music = loud"},
      {"computer = expert", "line 2: no setting computer = expert"},
      {"colour = blue", "line 2: no setting colour = blue"},
      {"volume = \x1b[2J", "line 2: no setting volume = ?[2J"},
      {"left.jump = Spacebar", "line 2: unknown key \"Spacebar\""},
      {"left.jump = Up", "line 2: key \"Up\" is given to both left.jump and right.jump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Settings settings = Everything();
    std::string error;
    EXPECT_FALSE(ParseSettings(std::string("speed = slow\n") + c.line + "\npoints = 5\n", &settings,
                               &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(settings, Everything());
  }
}

TEST(SettingsLocale, AChineseOrCLocaleGivesChineseAndAnyOtherEnglish) {
  struct Case {
    const char *all, *messages, *lang, *want;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "zh"},
      {nullptr, nullptr, "C", "zh"},
      {nullptr, nullptr, "POSIX", "zh"},
      {nullptr, nullptr, "C.UTF-8", "zh"},
      {nullptr, nullptr, "zh_CN.UTF-8", "zh"},
      {nullptr, nullptr, "zh_TW", "zh"},
      {nullptr, nullptr, "en_GB.UTF-8", "en"},
      {nullptr, nullptr, "de_DE", "en"},
      {"", "", "de_DE", "en"},                  // empty ones do not count
      {nullptr, "zh_CN.UTF-8", "de_DE", "zh"},  // LC_MESSAGES before LANG
      {"fr_FR", "zh_CN.UTF-8", "zh_CN", "en"},  // LC_ALL before all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(LanguageFromLocale(c.all, c.messages, c.lang), c.want);
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pv-settings-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "puffin-volley" / "settings.ini").string();
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsFileTest, SavedSettingsLoadBackAndNothingElseIsLeft) {
  Settings loaded;
  std::string line;
  EXPECT_TRUE(LoadSettings(path_, &loaded, &line)) << "no file yet is no trouble";
  EXPECT_EQ(line, "");
  EXPECT_EQ(loaded, Settings{});

  std::string error;
  ASSERT_TRUE(SaveSettings(path_, Everything(), &error)) << error;
  ASSERT_TRUE(SaveSettings(path_, Everything(), &error)) << error;
  EXPECT_TRUE(LoadSettings(path_, &loaded, &line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(loaded, Everything());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "puffin-volley"), {}), 1)
      << "no temporary file left";
}

// Whatever stands under the name gives the defaults and one line; a damaged file is kept
// beside as settings.ini.bad, anything else stays where it is and is not written over.
TEST_F(SettingsFileTest, AFileThatCannotBeUsedGivesTheDefaultsAndIsNeverLost) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* said;
    bool keptAsBad;
  };
  const Case cases[] = {
      {"binary", [](const std::string& p) { std::ofstream(p) << std::string("sp\0ed", 5); },
       "are damaged (not a text file), kept as", true},
      {"not settings", [](const std::string& p) { std::ofstream(p) << "speed = warp\n"; },
       "are damaged (line 1: no setting speed = warp), kept as", true},
      {"100 MB",
       [](const std::string& p) {
         std::ofstream out(p);
         out.seekp(100 * 1024 * 1024);
         out << '\n';
       },
       "are damaged (too large), kept as", true},
      {"a pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "cannot read the settings",
       false},
      {"a folder", [](const std::string& p) { fs::create_directory(p); },
       "cannot read the settings", false},
      {"a symlink loop",
       [](const std::string& p) {
         fs::create_symlink(p + ".other", p);
         fs::create_symlink(p, p + ".other");
       },
       "cannot read the settings", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "puffin-volley");
    fs::create_directories(dir_ / "puffin-volley");
    c.make(path_);
    Settings loaded;
    std::string line;
    const bool writable = LoadSettings(path_, &loaded, &line);
    EXPECT_EQ(loaded, Settings{});
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    EXPECT_NE(line.find("default settings"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(writable, c.keptAsBad);
    EXPECT_EQ(fs::exists(path_ + ".bad"), c.keptAsBad);
    EXPECT_EQ(fs::exists(fs::symlink_status(path_)), !c.keptAsBad);
  }
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFileWhole) {
  std::string error;
  ASSERT_TRUE(SaveSettings(path_, Everything(), &error)) << error;
  const std::string old = Read(path_);
  // A folder that cannot be written, when the test is not root (root writes anywhere).
  if (geteuid() != 0) {
    fs::permissions(dir_ / "puffin-volley", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(SaveSettings(path_, Settings{}, &error));
    EXPECT_EQ(error.rfind("cannot write the settings " + path_ + ": ", 0), 0u) << error;
    fs::permissions(dir_ / "puffin-volley", fs::perms::owner_all);
  }
  // A full disk, as a file-size limit smaller than the file.
  testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(
      {
        IgnoreFileSizeSignal();
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &small);
        std::string why;
        std::exit(SaveSettings(path_, Everything(), &why) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read(path_), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "puffin-volley"), {}), 1);
}

// A file at the size limit is read; one byte more is not a settings file.
TEST_F(SettingsFileTest, TheSizeLimitIsExactly64KiB) {
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case c : {Case{64 * 1024, true}, Case{64 * 1024 + 1, false}}) {
    SCOPED_TRACE(c.size);
    fs::remove_all(dir_ / "puffin-volley");
    fs::create_directories(dir_ / "puffin-volley");
    std::string text = "speed = slow\n#";
    text.append(c.size - text.size() - 1, '-');
    text += '\n';
    std::ofstream(path_) << text;
    Settings loaded;
    std::string line;
    EXPECT_TRUE(LoadSettings(path_, &loaded, &line));
    EXPECT_EQ(loaded.frameInterval.has_value(), c.read) << line;
    EXPECT_EQ(line.find("are damaged (too large)") != std::string::npos, !c.read) << line;
  }
}

// Each damaged file is kept, the older ones too; a linked file is read and written where the
// link points, and the link stays.
TEST_F(SettingsFileTest, DamagedFilesAreAllKeptAndALinkIsWrittenThrough) {
  fs::create_directories(dir_ / "puffin-volley");
  for (const char* damage : {"first = damage\n", "second = damage\n", "third = damage\n"}) {
    std::ofstream(path_) << damage;
    Settings loaded;
    std::string line;
    EXPECT_TRUE(LoadSettings(path_, &loaded, &line));
  }
  EXPECT_EQ(Read(path_ + ".bad"), "first = damage\n");
  EXPECT_EQ(Read(path_ + ".bad.2"), "second = damage\n");
  EXPECT_EQ(Read(path_ + ".bad.3"), "third = damage\n");

  // A dotfiles folder beside, linked by a relative link.
  fs::remove(path_);
  fs::create_directories(dir_ / "dotfiles");
  const fs::path target = dir_ / "dotfiles" / "pv.ini";
  std::ofstream(target) << "music = off\n";
  fs::create_symlink("../dotfiles/pv.ini", path_);
  Settings loaded;
  std::string line;
  ASSERT_TRUE(LoadSettings(path_, &loaded, &line)) << line;
  EXPECT_EQ(loaded.music, Volume::Off);
  Settings change;
  change.frameInterval = 33;
  std::string error;
  ASSERT_TRUE(SaveSettings(path_, change, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(path_));
  const std::string written = Read(target);
  EXPECT_NE(written.find("speed = fast\n"), std::string::npos) << written;
  EXPECT_NE(written.find("music = off\n"), std::string::npos) << written;

  // A damaged linked file is kept aside where it is, and the link waits for the next write.
  std::ofstream(target) << "speed = warp\n";
  EXPECT_TRUE(LoadSettings(path_, &loaded, &line));
  EXPECT_EQ(Read(target.string() + ".bad"), "speed = warp\n") << line;
  ASSERT_TRUE(SaveSettings(path_, change, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(Read(target), "# Puffin Volley settings, written by the game\nspeed = fast\n");
}

// A write puts its change into what the file holds by then and keeps the rest; one that cannot
// read the file as settings any more leaves it as it is.
TEST_F(SettingsFileTest, AWriteKeepsWhatTheFileHoldsByThen) {
  fs::create_directories(dir_ / "puffin-volley");
  std::ofstream(path_) << "speed = slow\nmusic = off  # by hand\n";
  Settings change;
  change.frameInterval = 33;
  change.window = Rect{5, 6, 432, 324};
  std::string error;
  ASSERT_TRUE(SaveSettings(path_, change, &error)) << error;
  Settings loaded;
  std::string line;
  ASSERT_TRUE(LoadSettings(path_, &loaded, &line)) << line;
  Settings want;
  want.frameInterval = 33;
  want.music = Volume::Off;
  want.window = Rect{5, 6, 432, 324};
  EXPECT_EQ(loaded, want);

  std::ofstream(path_) << "speed = warp\n";
  EXPECT_FALSE(SaveSettings(path_, change, &error));
  EXPECT_NE(error.find("over what it holds now (line 1: no setting speed = warp)"),
            std::string::npos)
      << error;
  EXPECT_EQ(Read(path_), "speed = warp\n");
}

// A write killed half-way leaves its temporary file; the next start clears those of games that
// no longer run, and nothing else.
TEST_F(SettingsFileTest, AStartClearsTheTemporaryFilesOfKilledWrites) {
  const pid_t gone = app_testing::EndedProcessId();
  ASSERT_GT(gone, 0);
  const fs::path folder = dir_ / "puffin-volley";
  fs::create_directories(folder);
  const std::string dead = path_ + ".tmp-" + std::to_string(gone);
  const std::string running = path_ + ".tmp-" + std::to_string(getppid());
  const std::vector<std::string> kept = {running, path_ + ".tmp-12x", path_ + ".tmp-",
                                         (folder / "other.ini.tmp-1").string(),
                                         (folder / ("x" + fs::path(dead).filename().string()))};
  for (const std::string& name : kept) {
    std::ofstream(name) << "keep";
  }
  std::ofstream(dead) << "speed = fa";
  Settings loaded;
  std::string line;
  EXPECT_TRUE(LoadSettings(path_, &loaded, &line));
  EXPECT_FALSE(fs::exists(dead));
  for (const std::string& name : kept) {
    EXPECT_TRUE(fs::exists(name)) << name;
  }
}

}  // namespace
}  // namespace pv
