// SPDX-License-Identifier: GPL-3.0-or-later
// Replays of the whole program on the headless desktop: a game recorded with --record through
// the window, its keys and its menu, plays back to the very same frames in the headless runner
// and in the window with --replay, whatever the watcher presses; a refused file stops the
// program before any window, and a replay that cannot be written leaves the game alone.
#include <gtest/gtest.h>

// The build names the runner when it makes it; without the tools there is nothing to check.
#ifndef PV_RUNNER
TEST(ReplayProgramTest, NeedsTheHeadlessRunner) {
  GTEST_SKIP() << "built without the headless runner";
}
#else

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EndedProcess.h"
#include "ProgramFixture.h"
#include "app/CommandLine.h"
#include "app/GameWindow.h"
#include "app/Program.h"
#include "app/resource_ids.h"
#include "core/Random.h"
#include "game/GameController.h"
#include "headless/GameTrace.h"
#include "headless/InputScript.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/window_system.h"
#include "replay/Replay.h"

namespace {

using namespace platform;
using tools::runner::InputScript;

// What one tick left behind, read at the picture that follows it.
struct TickRecord {
  uint32_t time = 0;
  pv::ControllerState state = pv::ControllerState::InTitle;
  tools::runner::TraceFields fields;
  tools::runner::TitleFields title;
  uint64_t hash = 0;
};

// A headless desktop that watches the game: at the picture of every new tick it notes what the
// tick left and calls the test back; the actions the test queues run one a wait, between ticks,
// as a player's would. With nothing left to do, a wait for ever ends the program.
class WatchingDesk : public headless::HeadlessBackend {
 public:
  std::function<void(uint32_t tick)> onTick;

  void Then(std::function<void()> act) { actions_.push_back(std::move(act)); }

  void PresentNativeWindow(NativeWindowId window, const WindowImage& image) override {
    HeadlessBackend::PresentNativeWindow(window, image);
    const pv::GameWindow* game = pv::RunningGameWindow();
    if (game == nullptr || game->TicksRun() == ticks.size()) {
      return;
    }
    EXPECT_EQ(game->TicksRun(), ticks.size() + 1) << "every tick shows its own picture";
    const pv::GameController& controller = game->Controller();
    TickRecord record;
    record.time = Milliseconds();
    record.state = controller.State();
    record.fields =
        tools::runner::FrameFields(controller, static_cast<int32_t>(game->TicksRun()), false);
    record.title = tools::runner::TitleFieldsOf(controller);
    record.hash = tools::runner::FrontHash(controller);
    ticks.push_back(record);
    if (onTick) {
      onTick(game->TicksRun());
    }
  }

  void WaitForEvent(uint32_t timeoutMs) override {
    if (!actions_.empty()) {
      const std::function<void()> act = std::move(actions_.front());
      actions_.pop_front();
      act();
    }
    HeadlessBackend::WaitForEvent(timeoutMs);
  }

  std::vector<TickRecord> ticks;

 private:
  std::deque<std::function<void()> > actions_;
};

// The runner's trace lines of recorded ticks. A frame ran only the title when the controller was
// in it before the tick (after the one before, or after a restart between them) and after it.
std::vector<std::string> TraceLines(const std::vector<TickRecord>& ticks,
                                    const pv::Replay& replay) {
  std::vector<bool> restartBefore(ticks.size() + 1, false);
  for (const pv::ReplayCommand& command : replay.commands) {
    if (command.command == pv::ID_GAME_RESTART && command.tick < restartBefore.size()) {
      restartBefore[command.tick] = true;
    }
  }
  std::vector<std::string> lines;
  pv::ControllerState before = pv::ControllerState::InTitle;
  for (size_t i = 0; i < ticks.size(); ++i) {
    if (restartBefore[i]) {
      before = pv::ControllerState::InTitle;
    }
    tools::runner::TraceFields fields = ticks[i].fields;
    if (before == pv::ControllerState::InTitle && ticks[i].state == pv::ControllerState::InTitle) {
      fields.phase = tools::runner::kTitlePhase;
    }
    lines.push_back(tools::runner::FormatTraceLine(fields, ticks[i].title, ticks[i].hash));
    before = ticks[i].state;
  }
  return lines;
}

std::vector<std::string> RunnerLines(const std::string& replayPath) {
  const std::string command =
      std::string(PV_RUNNER) + " --replay '" + replayPath + "' --title-fields --hash";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string line;
  for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return lines;
}

// The left side's first keys: up, down, left, right, power, second button.
constexpr std::array<uint8_t, 6> kLeftKeys = {'R', 'F', 'D', 'G', 'Z', 'X'};

class ReplayProgramTest : public app_testing::ProgramFixture<WatchingDesk> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("pv-replay-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    NewDesk();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A fresh desktop and window system, and the random state the program starts with.
  void NewDesk() {
    InstallDesk();
    pv::SetRandomState(1);
  }

  void ChooseMedium() { Keys({'C', VK_RETURN, VK_DOWN, VK_RETURN}); }
  void ChoosePoints5() { Keys({'C', VK_DOWN, VK_RETURN, VK_RETURN}); }

  // Holds the left side's keys for `flags`, letting go of the others.
  void HoldLeft(uint32_t flags) {
    for (size_t i = 0; i < kLeftKeys.size(); ++i) {
      const bool want = (flags & (1u << i)) != 0;
      if (want != ((heldLeft_ & (1u << i)) != 0)) {
        want ? desk_->PressKey(kLeftKeys[i]) : desk_->ReleaseKey(kLeftKeys[i]);
      }
    }
    heldLeft_ = flags;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  uint32_t heldLeft_ = 0;
};

// The left puffin's input from start-up: three presses of power take the title to a one-player
// match (at tick 44, with the repaint the test asks for), then a follower's moves, written for a
// match from tick 45, still win the first point; the computer wins the next one while the left
// stands still.
constexpr char kLeftScript[] = R"(10 L P
12 L P
30 L P
118-120 L UP+RIGHT
130-141 L POWER
148-150 L BUTTON2
154-156 L UP
157-168 L POWER
169-171 L RIGHT
181-183 L BUTTON2
187-189 L RIGHT
193-195 L LEFT
205-207 L LEFT
208-210 L UP
214-216 L BUTTON2
220-222 L RIGHT+POWER
223-225 L POWER
226-228 L RIGHT+POWER
229-231 L POWER
232-234 L RIGHT
238-240 L RIGHT
244-246 L UP+RIGHT
247-249 L POWER+BUTTON2
250-252 L POWER
253-255 L RIGHT+POWER
256-258 L POWER
262-264 L RIGHT
271-273 L RIGHT
280-282 L BUTTON2
283-294 L LEFT
310-312 L RIGHT
313-315 L RIGHT+BUTTON2
316-318 L UP
319-324 L LEFT
325-327 L LEFT+POWER
328-336 L RIGHT+POWER
337-339 L RIGHT
346-348 L BUTTON2
)";

TEST_F(ReplayProgramTest, ARecordedGamePlaysBackToTheSameFramesInTheRunnerAndTheWindow) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(kLeftScript, &error)) << error;
  const std::string file = (dir_ / "game.pvr").string();

  // ---- Recording: the title with a new speed and points to win, a one-player match with a
  // point each way, a restart and the points and speed changed again on the title.
  uint32_t restartAfter = 0;
  desk_->onTick = [&](uint32_t tick) {
    const tools::runner::TraceFields& f = desk_->ticks.back().fields;
    HoldLeft(restartAfter == 0 ? script.Held(static_cast<int32_t>(tick) + 1, 0) : 0);
    if (tick == 3) {
      desk_->Then([&] { ChooseFast(); });
    } else if (tick == 32) {
      // A repaint the desktop asks for moves the confirmation's fade-out on a step, so the
      // match starts a tick earlier.
      desk_->Then([&] { desk_->Expose(desk_->Windows().front()); });
    } else if (tick == 6) {
      desk_->Then([&] { ChoosePoints10(); });
    } else if (restartAfter == 0 && f.leftScore == 1 && f.rightScore == 1) {
      restartAfter = tick;
      desk_->Then([&] { ChooseRestart(); });
    } else if (restartAfter != 0 && tick == restartAfter + 10) {
      desk_->Then([&] {
        ChoosePoints5();
        ChooseMedium();
      });
    } else if (restartAfter != 0 && tick == restartAfter + 60) {
      desk_->Then([&] { ChooseExit(); });
    }
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(pv::RunProgram(Options({"--record", file.c_str()})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<TickRecord> recorded = desk_->ticks;
  ASSERT_NE(restartAfter, 0u) << "the match never had a point each way";
  EXPECT_EQ(recorded[restartAfter + 1].state, pv::ControllerState::InTitle);

  // PV_KEEP_REPLAY=FILE keeps the recording (tests/golden/replay_game.pvr is made this way).
  if (const char* keep = std::getenv("PV_KEEP_REPLAY")) {
    std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
  }
  // The file alone is left in the folder, and holds every tick's raw keys and the commands.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  pv::Replay replay;
  ASSERT_TRUE(pv::ReadReplayFile(file, &replay, &error)) << error;
  EXPECT_EQ(replay.header.gameVersion, pv::GameVersion());
  EXPECT_EQ(replay.header.frameInterval, 40u);
  EXPECT_EQ(replay.header.pointsToWin, 15);
  ASSERT_EQ(replay.ticks.size(), recorded.size());
  for (size_t i = 0; i < replay.ticks.size(); ++i) {
    // Held, not filtered: power held over twelve ticks is kept in all twelve.
    const uint32_t left = i < restartAfter ? script.Held(static_cast<int32_t>(i) + 1, 0) : 0;
    ASSERT_EQ(replay.ticks[i][0], left) << "tick " << i;
    ASSERT_EQ(replay.ticks[i][1], 0u) << "tick " << i;
  }
  const std::vector<pv::ReplayCommand> commands = {
      {0, pv::kReplayRepaint},  // the window's first paint, when it is shown
      {3, pv::ID_SPEED_FAST},
      {6, pv::ID_POINTS_10},
      {32, pv::kReplayRepaint},
      {restartAfter, pv::ID_GAME_RESTART},
      {restartAfter + 10, pv::ID_POINTS_5},
      {restartAfter + 10, pv::ID_SPEED_MEDIUM},
  };
  EXPECT_EQ(replay.commands, commands);
  const std::vector<std::string> lines = TraceLines(recorded, replay);

  // ---- The runner plays the file to the same trace, pictures and all.
  EXPECT_EQ(RunnerLines(file), lines);

  // ---- So does the window, whatever the watcher presses; only its own keys count, and the
  // commands that would change the game are grey.
  NewDesk();
  heldLeft_ = 0;
  const uint32_t last = static_cast<uint32_t>(recorded.size());
  uint32_t pausedAtTick = 0;
  std::string pausedCaption;
  std::vector<std::string> captions;
  desk_->onTick = [&](uint32_t tick) {
    if (tick == 1) {
      captions.push_back(Caption());
      for (const uint32_t id :
           {pv::ID_GAME_RESTART, pv::ID_SPEED_SLOW, pv::ID_SPEED_MEDIUM, pv::ID_SPEED_FAST,
            pv::ID_POINTS_5, pv::ID_POINTS_10, pv::ID_POINTS_15}) {
        EXPECT_TRUE(Grey(id)) << id;
      }
      EXPECT_FALSE(Grey(pv::ID_GAME_PAUSE));
      EXPECT_FALSE(Grey(pv::ID_GAME_EXIT));
    }
    // The player's keys: power through the intro, right and power in the match.
    if (tick == 5 || tick == 90) {
      HoldLeft(tools::runner::kFlagRight | tools::runner::kFlagPower);
    } else if (tick == 8 || tick == 95) {
      HoldLeft(0);
    } else if (tick == 100) {
      // A restart that reaches the window another way than the grey item changes nothing.
      PostMessageA(MainHandle(), WM_COMMAND, pv::ID_GAME_RESTART, 0);
      desk_->Then([&] { desk_->TypeKey(VK_SPACE); });
      desk_->Then([&] {
        pausedAtTick = Game().TicksRun();
        pausedCaption = Caption();
        desk_->SetClock(desk_->Milliseconds() + 1000);
        desk_->TypeKey(VK_ESCAPE);
      });
    } else if (tick == 150) {
      desk_->Then([&] { desk_->LoseFocus(); });
    } else if (tick == 155) {
      EXPECT_FALSE(Game().IsPaused()) << "another program taking the keys stops no replay";
      desk_->Then([&] { desk_->GiveFocus(Main()); });
    } else if (tick == 200) {
      desk_->Then([&] { desk_->TypeKey(VK_RIGHT); });
    } else if (tick == 210) {
      captions.push_back(Caption());
    } else if (tick == restartAfter + 30) {
      desk_->Then([&] { desk_->TypeKey(VK_LEFT); });
      desk_->Then([&] { desk_->TypeKey(VK_LEFT); });
    } else if (tick == last) {
      desk_->Then([&] {
        captions.push_back(Caption());
        desk_->TypeKey(VK_SPACE);  // no pause once it is over
        desk_->SetClock(desk_->Milliseconds() + 5000);
      });
      desk_->Then([&] { ChooseExit(); });
    }
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(pv::RunProgram(Options({"--replay", file.c_str()})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TraceLines(desk_->ticks, replay), lines);

  const std::string title = pv::kGameTitle;
  EXPECT_EQ(pausedCaption, title + " - replay ( PAUSED! )");
  EXPECT_EQ(pausedAtTick, 100u) << "Space pauses before the next tick";
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[0], title + " - replay");
  EXPECT_EQ(captions[1], title + " - replay x2");
  EXPECT_EQ(captions[2], title + " - replay ended");
  // The pause held the ticks for its second, and each speed is the recorded one of the moment
  // at the chosen factor: 33 ms fast doubled, 40 ms medium doubled, then halved twice.
  const std::vector<TickRecord>& played = desk_->ticks;
  EXPECT_GE(played[pausedAtTick].time - played[pausedAtTick - 1].time, 1000u);
  struct Gap {
    uint32_t from, to, ms;
  };
  const Gap gaps[] = {{20, 99, 33},
                      {205, 330, 16},
                      {restartAfter + 15, restartAfter + 29, 20},
                      {restartAfter + 35, last, 80}};
  for (const Gap& gap : gaps) {
    for (uint32_t tick = gap.from; tick < gap.to; ++tick) {
      ASSERT_EQ(played[tick].time - played[tick - 1].time, gap.ms) << "tick " << tick + 1;
    }
  }
}

// Each level's game, recorded with --computer, keeps its level and plays back the same in the
// runner; a level only the replay names still plays there.
TEST_F(ReplayProgramTest, AGameAtEachLevelPlaysBackTheSame) {
  tools::runner::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(kLeftScript, &error)) << error;
  for (const char* level : {"beginner", "easy", "normal", "hard"}) {
    SCOPED_TRACE(level);
    NewDesk();
    heldLeft_ = 0;
    const std::string file = (dir_ / (std::string(level) + ".pvr")).string();
    desk_->onTick = [&](uint32_t tick) {
      HoldLeft(script.Held(static_cast<int32_t>(tick) + 1, 0));
      if (tick == 600) {
        desk_->Then([&] { ChooseExit(); });
      }
    };
    EXPECT_EQ(pv::RunProgram(Options({"--record", file.c_str(), "--computer", level})), 0);
    const std::vector<TickRecord> recorded = desk_->ticks;
    pv::Replay replay;
    ASSERT_TRUE(pv::ReadReplayFile(file, &replay, &error)) << error;
    pv::ComputerLevel chosen = pv::ComputerLevel::Normal;
    ASSERT_TRUE(pv::ParseComputerLevel(level, &chosen));
    EXPECT_EQ(replay.header.leftLevel, chosen);
    EXPECT_EQ(replay.header.rightLevel, chosen);
    ASSERT_GT(recorded.size(), 300u);
    EXPECT_EQ(recorded.back().state, pv::ControllerState::InMatch) << "the computer played";
    EXPECT_EQ(RunnerLines(file), TraceLines(recorded, replay));
  }
}

TEST_F(ReplayProgramTest, ARefusedReplayStopsTheProgramBeforeAnyWindow) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* said;
  };
  const Case cases[] = {
      {"not a replay", "hello, puffins", "puffin-volley: not a Puffin Volley replay"},
      {"the magic alone", "PVREPLAY", "puffin-volley: replay truncated"},
      {"a missing file", "", "puffin-volley: cannot read the replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewDesk();
    const std::string file = (dir_ / "bad.pvr").string();
    std::filesystem::remove(file);
    if (!c.bytes.empty()) {
      std::ofstream(file, std::ios::binary) << c.bytes;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(pv::RunProgram(Options({"--replay", file.c_str()})), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(desk_->Windows().empty());
  }
}

TEST_F(ReplayProgramTest, AReplayThatCannotBeWrittenIsSaidAtTheEndAndTheGameIsUntouched) {
  // Without --record the game writes nothing at all.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  desk_->onTick = [&](uint32_t tick) {
    if (tick == 50) {
      desk_->RequestQuit();
    }
  };
  EXPECT_EQ(pv::RunProgram(), 0);
  std::filesystem::current_path(before);
  EXPECT_EQ(desk_->ticks.size(), 50u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));

  // Mid-game, a folder takes the name, or the replay's folder is moved away: the game plays its
  // ticks, then says once that the replay cannot be written, and leaves no file anywhere (a
  // killed game leaves none either: nothing is written before the end).
  const std::filesystem::path folder = dir_ / "games";
  const std::filesystem::path moved = dir_ / "moved";
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* said;
  };
  const Case cases[] = {
      {"a folder takes the name", [&] { std::filesystem::create_directory(folder / "game.pvr"); },
       ": not a regular file"},
      {"the folder is moved", [&] { std::filesystem::rename(folder, moved); },
       ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(moved);
    std::filesystem::create_directory(folder);
    NewDesk();
    size_t filesMidGame = 1;
    desk_->onTick = [&](uint32_t tick) {
      if (tick == 10) {
        filesMidGame = std::distance(std::filesystem::directory_iterator(folder), {});
        c.act();
      } else if (tick == 50) {
        desk_->RequestQuit();
      }
    };
    const std::string file = (folder / "game.pvr").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(pv::RunProgram(Options({"--record", file.c_str()})), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(desk_->ticks.size(), 50u);
    EXPECT_EQ(filesMidGame, 0u);
    EXPECT_EQ(said, "puffin-volley: cannot write the replay " + file + c.said + "\n");
    const std::filesystem::path now = std::filesystem::exists(moved) ? moved : folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(now)) {
      EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
  }
}

TEST_F(ReplayProgramTest, ARecordPathThatCannotBeWrittenStopsTheStartBeforeAnyWindow) {
  const std::filesystem::path locked = dir_ / "locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Anything but a regular file under the name is never replaced by one at the end (a device
  // too; the test leaves the machine's own alone).
  std::filesystem::create_directory(dir_ / "a-folder");
  ASSERT_EQ(mkfifo((dir_ / "a-pipe").c_str(), 0600), 0);
  const std::string cases[] = {(dir_ / "no-such-folder" / "game.pvr").string(),
                               (locked / "game.pvr").string(), (dir_ / "a-folder").string(),
                               (dir_ / "a-pipe").string()};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    // Root writes into any folder; the locked one then proves nothing.
    if (file.find("locked") != std::string::npos && geteuid() == 0) {
      continue;
    }
    NewDesk();
    testing::internal::CaptureStderr();
    EXPECT_EQ(pv::RunProgram(Options({"--record", file.c_str()})), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("puffin-volley: cannot write the replay " + file + ": ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(desk_->Windows().empty());
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "a-pipe"));
}

// Under a file-size limit the write fails as on a full disk: the game ends normally, says so,
// and the old replay stays whole with no temporary file beside it.
TEST_F(ReplayProgramTest, AFileSizeLimitKeepsTheOldReplayAndEndsTheGameNormally) {
  const std::filesystem::path file = dir_ / "game.pvr";
  const std::string old = "an old replay the player keeps";
  std::ofstream(file, std::ios::binary) << old;
  // Forked as it stands, so the child writes where this test looks.
  testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(
      {
        // The limit holds for the file gtest keeps standard error in too: the line goes
        // through a pipe and is passed on once the limit is lifted.
        int line[2];
        const int kept = dup(STDERR_FILENO);
        if (kept < 0 || pipe(line) != 0 || dup2(line[1], STDERR_FILENO) < 0) {
          std::exit(3);
        }
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        desk_->onTick = [&](uint32_t tick) {
          if (tick == 300) {
            desk_->RequestQuit();
          }
        };
        const int result = pv::RunProgram(Options({"--record", file.c_str()}));
        setrlimit(RLIMIT_FSIZE, &saved);
        dup2(kept, STDERR_FILENO);
        close(line[1]);
        char said[512] = {};
        const ssize_t got = read(line[0], said, sizeof said - 1);
        std::fputs(got > 0 ? said : "", stderr);
        // Without the static destructors: the synthesizer's loader they would join is a
        // thread of the parent when an earlier test started it.
        _exit(result);
      },
      testing::ExitedWithCode(0), "puffin-volley: cannot write the replay .*: File too large");
  EXPECT_EQ(Read(file), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// The display dies mid-game: the game recorded so far is written before the program ends, with
// one line and a code that is not success.
TEST_F(ReplayProgramTest, ADisplayThatGoesAwayKeepsTheRecording) {
  const std::filesystem::path file = dir_ / "game.pvr";
  testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(
      {
        desk_->onTick = [&](uint32_t tick) {
          if (tick == 50) {
            platform::DisplayLost();
          }
        };
        pv::RunProgram(Options({"--record", file.c_str()}));
        std::exit(0);
      },
      testing::ExitedWithCode(1),
      "^puffin-volley: the display went away; the replay is in .*game.pvr\n$");
  pv::Replay replay;
  std::string error;
  ASSERT_TRUE(pv::ReadReplayFile(file.string(), &replay, &error)) << error;
  EXPECT_EQ(replay.ticks.size(), 50u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// A game killed while it wrote its replay left the temporary file; the next start that records
// there clears those of games that no longer run, and only those.
TEST_F(ReplayProgramTest, AStartClearsTheTemporaryFilesOfKilledRecordings) {
  const pid_t gone = app_testing::EndedProcessId();
  ASSERT_GT(gone, 0);
  const std::string file = (dir_ / "game.pvr").string();
  const std::string dead = file + ".tmp-" + std::to_string(gone);
  const std::string running = file + ".tmp-" + std::to_string(getppid());
  std::ofstream(dead) << "PVREPLAY";
  std::ofstream(running) << "PVREPLAY";
  desk_->onTick = [&](uint32_t tick) {
    if (tick == 20) {
      desk_->RequestQuit();
    }
  };
  EXPECT_EQ(pv::RunProgram(Options({"--record", file.c_str()})), 0);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(running));
  pv::Replay replay;
  std::string error;
  EXPECT_TRUE(pv::ReadReplayFile(file, &replay, &error)) << error;
}

}  // namespace
#endif  // PV_RUNNER
