// SPDX-License-Identifier: GPL-3.0-or-later
// puffin-volley-headless: plays the game on the headless backend, without a window, and prints
// what every frame left behind (see --help). It is how a match is watched or checked from
// outside, so every line is exact and the same input always gives the same lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/GameCommands.h"
#include "app/OnlineGame.h"
#include "app/ReplayPlayback.h"
#include "app/TickLoop.h"
#if PV_RUNNER_PNG
#include "common/ImageFiles.h"
#endif
#include "core/CourtConstants.h"
#include "core/FrameSpeeds.h"
#include "core/PlayerInput.h"
#include "core/Random.h"
#include "core/RgbImage.h"
#include "game/GameController.h"
#include "game/Match.h"
#include "gfx/Surface.h"
#include "headless/GameTrace.h"
#include "headless/InputScript.h"
#include "headless/RunnerOptions.h"
#include "headless/TraceLine.h"
#include "input/InputDevice.h"
#include "net/Discovery.h"
#include "net/Invite.h"
#include "net/PortMapping.h"
#include "net/Session.h"
#include "platform/backends/headless/headless.h"
#include "platform/net/link.h"
#include "platform/net/network.h"
#include "platform/platform.h"
#include "platform/window/paint.h"
#include "replay/Replay.h"
#include "replay/ReplayRecorder.h"
#include "scene/TitleScene.h"

namespace {

using tools::runner::InputScript;
using tools::runner::RunnerOptions;

constexpr char kName[] = "puffin-volley-headless";
constexpr int32_t kWidth = pv::kCourtWidth;
constexpr int32_t kHeight = pv::kCourtHeight;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return code;
}

// What the window would show: a true-colour image the size of the picture, and a device
// context drawing into it.
class Screen {
 public:
  Screen() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {
    image_ = {pixels_.data(), kWidth, kHeight, kWidth};
    dc_ = platform::CreateImageDC(image_);
  }
  ~Screen() { platform::DeleteDC(dc_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The controller's picture onto this screen: with the fade step of a tick, or shown again.
  void Present(pv::GameController& controller) const { controller.Present(dc_, &kRect); }
  void Show(pv::GameController& controller) const { controller.Show(dc_, &kRect); }

 private:
  static constexpr pv::Rect kRect{0, 0, kWidth, kHeight};

  std::vector<uint32_t> pixels_;
  pv::RgbImage image_;
  platform::HDC dc_ = nullptr;
};

#if PV_RUNNER_PNG
// The picture through the working colour table, rows top-down.
bool WriteFramePng(const pv::Surface& front, const std::filesystem::path& path) {
  const pv::PixelView& v = front.View();
  const platform::RGBQUAD* colours = front.WorkingColours();
  tools::RgbPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint8_t* row = v.pixels + static_cast<size_t>(v.height - 1 - y) * v.width;
    for (int32_t x = 0; x < kWidth; ++x) {
      const platform::RGBQUAD& c = colours[row[x]];
      picture.pixels[static_cast<size_t>(y) * kWidth + x] =
          (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
    }
  }
  return tools::WritePng(path.string(), picture);
}
#endif

// Everything a run writes after a frame: the trace line and, when asked for, the PNG.
class FrameOutput {
 public:
  explicit FrameOutput(const RunnerOptions& options) : options_(options) {}

  bool Prepare() {
    if (options_.pngDir.empty()) {
      return true;
    }
#if !PV_RUNNER_PNG
    error_ = "this build writes no PNGs";
    return false;
#endif
    std::error_code ec;
    std::filesystem::create_directories(options_.pngDir, ec);
    if (!std::filesystem::is_directory(options_.pngDir)) {
      error_ = "cannot make the folder " + options_.pngDir;
      return false;
    }
    return true;
  }

  bool Write(const pv::GameController& controller, int32_t frame, bool titleRan) {
    const std::string line = tools::runner::FrameTraceLine(controller, frame, titleRan,
                                                           options_.titleFields, options_.hash) +
                             '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
      error_ = "cannot write the trace";
      return false;
    }
    if (!options_.pngDir.empty() && options_.pngFrames.Contains(frame)) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(frame));
      const std::filesystem::path path = std::filesystem::path(options_.pngDir) / name;
#if PV_RUNNER_PNG
      if (!WriteFramePng(controller.Front(), path)) {
        error_ = "cannot write " + path.string();
        return false;
      }
#endif
    }
    return true;
  }

  const std::string& Error() const {
    return error_;
  }

 private:
  const RunnerOptions& options_;
  std::string error_;
};

// The game's window as far as the game needs one: a device context at start-up, and the
// notice of a match starting and ending, which greys the points-to-win commands as the game's
// window has them greyed.
class RunnerWindow {
 public:
  RunnerWindow() {
    platform::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &RunnerWindow::WindowProc;
    windowClass.lpszClassName = kClassName;
    platform::RegisterClassA(&windowClass);
    handle_ = platform::CreateWindowExA(0, kClassName, kName, platform::WS_OVERLAPPEDWINDOW, 0, 0,
                                        kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  }
  ~RunnerWindow() {
    commands_ = nullptr;
    if (handle_ != nullptr) {
      platform::DestroyWindow(handle_);
    }
  }
  RunnerWindow(const RunnerWindow&) = delete;
  RunnerWindow& operator=(const RunnerWindow&) = delete;

  platform::HWND Handle() const { return handle_; }
  // The commands the match's notices go to; null for none.
  static void NoticesTo(pv::GameCommands* commands) { commands_ = commands; }

 private:
  static constexpr char kClassName[] = "PuffinVolleyHeadless";

  static platform::LRESULT WindowProc(platform::HWND window, platform::UINT message,
                                      platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message == platform::WM_MATCH_ACTIVE) {
      if (commands_ != nullptr) {
        commands_->LockPoints(wParam != 0);
      }
      return 0;
    }
    return platform::DefWindowProcA(window, message, wParam, lParam);
  }

  static inline pv::GameCommands* commands_ = nullptr;
  platform::HWND handle_ = nullptr;
};

// What every run starts with: the headless backend, the window stand-in with the controllers
// set up on it, the frame output and the screen the game presents to.
class RunnerStart {
 public:
  explicit RunnerStart(const RunnerOptions& options) : output(options) {}

  // 0, or the exit code once its line is on standard error.
  int Start(std::initializer_list<pv::GameController*> controllers) {
    if (window.Handle() == nullptr) {
      return Fail(1, "cannot create the window");
    }
    for (pv::GameController* controller : controllers) {
      if (controller->Init(window.Handle()) == 0) {
        return Fail(1, "cannot start the game (a picture is missing or damaged)");
      }
    }
    if (!output.Prepare()) {
      return Fail(1, output.Error());
    }
    return 0;
  }

  // First, so that the window is made on it.
  platform::headless::HeadlessBackend& backend = platform::headless::Install();
  RunnerWindow window;
  FrameOutput output;
  Screen screen;
};

// The mode code the title would return for these sides.
int32_t ModeForSides(bool leftComputer, bool rightComputer) {
  if (leftComputer && rightComputer) {
    return pv::TITLE_DEMO;
  }
  if (!leftComputer && !rightComputer) {
    return pv::TITLE_TWO_PLAYERS | pv::TITLE_LEFT_CONFIRMED;
  }
  return leftComputer ? pv::TITLE_RIGHT_CONFIRMED : pv::TITLE_LEFT_CONFIRMED;
}

// The menu command a script's line stands for.
uint32_t MenuCommandId(const tools::runner::MenuCommand& command) {
  switch (command.kind) {
    case tools::runner::MenuCommandKind::Restart:
      return pv::ID_GAME_RESTART;
    case tools::runner::MenuCommandKind::Points:
      return pv::GameCommands::PointsCommandOf(command.points);
    case tools::runner::MenuCommandKind::Speed:
      return pv::SpeedCommandOf(command.interval);
  }
  return 0;
}

// The game as the program runs it: the controller set up on a window, then one tick per
// frame through the window's own tick loop, each after the frame's menu commands (the script's
// as the player would choose them, a replay's as the window plays them): both records from the
// script (or the replay) through the press-only filter, one controller step, one present. The
// virtual clock moves on by the frame interval before each tick, and after a slow frame after
// a point by the wait it asked for. Unless the run starts from start-up, the match for the
// chosen sides starts before frame 1 as the title tick would start it.
int RunGame(const RunnerOptions& options, const InputScript& script, pv::ReplayPlayback* replay) {
  RunnerStart run(options);
  pv::GameController controller;
  controller.SetEnglishPictures(options.english);
  if (const int failed = run.Start({&controller}); failed != 0) {
    return failed;
  }
  pv::GameCommands commands(&controller, run.window.Handle());
  RunnerWindow::NoticesTo(&commands);
  // As if the menu had chosen them before anything ran.
  const int32_t pointsToWin =
      replay != nullptr ? replay->Header().pointsToWin : options.pointsToWin;
  commands.Use(replay != nullptr ? replay->Header().frameInterval : pv::kMediumInterval,
               pointsToWin);
  std::unique_ptr<pv::ReplayRecorder> recorder;
  pv::TickLoop loop(&controller, platform::timeGetTime());
  loop.SetPresent([&] { run.screen.Present(controller); });
  if (!options.recordPath.empty()) {
    recorder = std::make_unique<pv::ReplayRecorder>(commands.FrameInterval(), pointsToWin,
                                                    options.leftLevel, options.rightLevel);
    commands.SetRecorder(recorder.get());
    loop.SetRecorder(recorder.get());
  }
  if (replay != nullptr) {
    commands.UseLevels(replay->Header().leftLevel, replay->Header().rightLevel);
  } else {
    commands.UseLevels(options.leftLevel, options.rightLevel);
  }
  if (!options.fromStart && options.levelGiven && options.leftComputer && options.rightComputer) {
    controller.StartComputerMatch();
    run.screen.Present(controller);
  } else if (!options.fromStart) {
    controller.StartMatchForMode(ModeForSides(options.leftComputer, options.rightComputer));
    // That title tick's own present.
    run.screen.Present(controller);
  }

  const uint32_t startedAt = platform::timeGetTime();
  int32_t frame = 1;
  for (; options.frames < 0 || frame <= options.frames; ++frame) {
    std::array<uint32_t, 2> raw{};
    if (replay != nullptr) {
      for (const uint32_t id : replay->TakeDueCommands()) {
        commands.Run(id);
      }
      if (!replay->NextTick(&raw)) {
        break;
      }
    } else {
      for (const tools::runner::MenuCommand& command : script.CommandsAt(frame)) {
        commands.Choose(MenuCommandId(command));
      }
      raw = {script.Held(frame, 0), script.Held(frame, 1)};
    }
    run.backend.Advance(commands.FrameInterval());
    const bool inMatch = controller.State() == pv::ControllerState::InMatch;
    const uint32_t now = platform::timeGetTime();
    loop.Tick(now, raw);
    const bool nowInMatch = controller.State() == pv::ControllerState::InMatch;

    if (!run.output.Write(controller, frame, !inMatch && !nowInMatch)) {
      return Fail(1, run.output.Error());
    }
    // Only the end of a match takes the controller from the match back to the title within
    // a tick; a restart runs before the tick. (The loop steps the controller it was given.)
    // cppcheck-suppress incorrectLogicOperator
    if (options.singleMatch && inMatch && !nowInMatch) {
      break;
    }
    run.backend.Advance(loop.WaitLeft(now));
  }
  RunnerWindow::NoticesTo(nullptr);
  if (std::fflush(stdout) != 0) {
    return Fail(1, "cannot write the trace");
  }
  if (options.gameTime) {
    std::fprintf(stderr, "%s: game time %u ms\n", kName,
                 static_cast<unsigned>(platform::timeGetTime() - startedAt));
  }
  std::string error;
  if (recorder != nullptr && !recorder->Finish(options.recordPath, &error)) {
    return Fail(1, error);
  }
  return 0;
}

// Milliseconds of the real clock, from 1 at the first reading.
class RealClock {
 public:
  uint32_t Now() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return 1 + static_cast<uint32_t>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// --join without an address: the one game that answers on the local network, on the real
// clock.
bool FindLanGame(const RealClock& clock, std::string* address, std::string* error) {
  pv::net::LanSearch search;
  std::random_device entropy;
  if (!search.Start(platform::net::CurrentNetwork(), platform::net::kDefaultPort, entropy(),
                    clock.Now(), error)) {
    return false;
  }
  while (!search.Done(clock.Now())) {
    search.Poll(clock.Now());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::vector<pv::net::FoundGame>& games = search.Games();
  if (games.size() != 1) {
    *error = games.empty() ? "no game is waiting on the local network"
                           : std::to_string(games.size()) + " games wait on the local network:";
    for (const pv::net::FoundGame& game : games) {
      *error += "\n  " + pv::net::DescribeGame(game);
    }
    return false;
  }
  std::fprintf(stderr, "%s: found %s\n", kName, pv::net::DescribeGame(games.front()).c_str());
  *address = platform::net::FormatAddress(games.front().address);
  return true;
}

// This copy's socket on the system's UDP, under the simulated link when one was asked for, and
// the session on it: the host waits on its port, the joiner knocks.
std::unique_ptr<pv::net::Session> OpenSession(const RunnerOptions& options, const RealClock& clock,
                                              const platform::net::SimulatedLinkSocket** line,
                                              std::string* error) {
  platform::net::Network& network = platform::net::CurrentNetwork();
  platform::net::Address hostAddress;
  std::string joinAddress = options.joinAddress;
  if (options.joinLan && !FindLanGame(clock, &joinAddress, error)) {
    return nullptr;
  }
  if (!options.host &&
      !network.Resolve(joinAddress, platform::net::kDefaultPort, &hostAddress, error)) {
    return nullptr;
  }
  std::unique_ptr<platform::net::DatagramSocket> socket =
      network.Open(options.host ? options.hostPort : 0, error);
  if (!socket) {
    return nullptr;
  }
  if (options.netGiven) {
    platform::net::LinkConditions link;
    link.delayMs = static_cast<uint32_t>(options.netDelayMs);
    link.jitterMs = static_cast<uint32_t>(options.netJitterMs);
    link.lossPercent = options.netLossPercent;
    link.rateBitsPerSecond = static_cast<uint32_t>(options.netRate);
    link.outageFromMs = static_cast<uint32_t>(options.netOutageFromMs);
    link.outageForMs = static_cast<uint32_t>(options.netOutageForMs);
    link.seed = options.host ? 1 : 2;  // the two directions lose different datagrams
    auto simulated = std::make_unique<platform::net::SimulatedLinkSocket>(
        std::move(socket), link, [&clock] { return clock.Now(); });
    *line = simulated.get();
    socket = std::move(simulated);
  }
  pv::net::Identity self;
  self.settings = pv::net::Settings{pv::kMediumInterval, options.pointsToWin};
  self.code = options.host ? pv::net::MakeInviteCode() : options.code;
  self.token = pv::net::MakeSessionToken();
  return std::make_unique<pv::net::Session>(
      options.host ? pv::net::Role::Host : pv::net::Role::Join, std::move(socket), hostAddress,
      self, clock.Now());
}

// " 1:4 2:10 3:1, median 2": how many rollbacks went back so many ticks.
std::string DepthText(const pv::OnlineGame& online) {
  const auto& depths = online.RollbackDepths();
  std::string text;
  uint32_t total = 0;
  for (size_t n = 0; n < depths.size(); ++n) {
    if (depths[n] > 0) {
      text += " " + std::to_string(n) + ":" + std::to_string(depths[n]);
      total += depths[n];
    }
  }
  uint32_t seen = 0;
  for (size_t n = 0; n < depths.size() && total > 0; ++n) {
    seen += depths[n];
    if (2 * seen >= total) {
      return text + ", median " + std::to_string(n);
    }
  }
  return " none";
}

// The game from start-up against another copy over the system's UDP, through the online game
// the window uses. The network and the ticks' pace, the waits after a point among them, run
// on the real clock, and the virtual one follows it so that the sound renders as it plays. A
// line is written for each tick once both its inputs are confirmed, from the
// state after it: the game itself when it stands there, else the snapshot the online game kept,
// put on a second controller (the random state put back to the game's own after).
int RunOnline(const RunnerOptions& options, const InputScript& script) {
  RunnerStart run(options);
  run.backend.UseSystemNetwork(true);
  pv::GameController controller;
  pv::GameController viewer;
  if (const int failed = run.Start({&controller, &viewer}); failed != 0) {
    return failed;
  }
  const RealClock clock;
  std::string error;
  const platform::net::SimulatedLinkSocket* line = nullptr;
  std::unique_ptr<pv::net::Session> session = OpenSession(options, clock, &line, &error);
  if (!session) {
    return Fail(1, error);
  }
  if (options.host) {
    std::fprintf(stderr, "%s: waiting on port %u, code %s\n", kName,
                 static_cast<unsigned>(session->LocalAddress().port), session->Code().c_str());
    std::fflush(stderr);
  }
  // Asked while the game waits and plays; taken back when the run ends.
  std::unique_ptr<pv::net::PortMapping> mapping;
  if (options.router) {
    mapping = std::make_unique<pv::net::PortMapping>(platform::net::CurrentNetwork(),
                                                     session->LocalAddress().port, session->Code());
  }
  bool toldMapping = false;
  pv::OnlineGame online(std::move(session), &controller, [&](bool tick) {
    if (tick) {
      run.screen.Present(controller);
    } else {
      run.screen.Show(controller);
    }
  });
  if (!online.OverIpv6().empty()) {
    std::fprintf(stderr, "%s: over IPv6: %s\n", kName, online.OverIpv6().c_str());
    std::fflush(stderr);
  }
  const pv::net::Session& link = online.GetSession();
  const uint32_t frames = static_cast<uint32_t>(options.frames);
  std::unique_ptr<pv::ReplayRecorder> recorder;
  if (!options.recordPath.empty()) {
    recorder = std::make_unique<pv::ReplayRecorder>(pv::kMediumInterval, options.pointsToWin);
  }
  uint32_t written = 0;
  bool wasInMatch = controller.State() == pv::ControllerState::InMatch;
  std::string writeError;
  online.WatchConfirmed([&](uint32_t ticks, const pv::GameSnapshot* saved) {
    if (ticks > frames || !writeError.empty()) {
      return;
    }
    if (recorder != nullptr) {
      uint32_t words[2];
      link.ConfirmedInputsAt(ticks - 1, words);
      recorder->RecordTick(words[0], words[1]);
    }
    const pv::GameController* state = &controller;
    const uint32_t random = pv::RandomState();
    if (saved != nullptr) {
      viewer.Restore(*saved);
      state = &viewer;
    }
    const bool inMatch = state->State() == pv::ControllerState::InMatch;
    if (!run.output.Write(*state, static_cast<int32_t>(ticks), !wasInMatch && !inMatch)) {
      writeError = run.output.Error();
    }
    pv::SetRandomState(random);
    wasInMatch = inMatch;
    written = ticks;
  });
  uint32_t virtualAt = clock.Now();
  for (;;) {
    const uint32_t now = clock.Now();
    run.backend.Advance(now - virtualAt);
    virtualAt = now;
    const int32_t frame = static_cast<int32_t>(online.Ticks()) + 1;
    online.Frame(now, script.Held(frame, online.LocalSide()));
    if (mapping != nullptr && !toldMapping &&
        mapping->GetState() != pv::net::PortMapping::State::Asking) {
      std::fprintf(stderr, "%s: %s\n", kName, mapping->Line().c_str());
      std::fflush(stderr);
      toldMapping = true;
    }
    if (!writeError.empty()) {
      return Fail(1, writeError);
    }
    // Done when the other copy holds this one's inputs for every line it has to write too
    // (or has gone after writing them).
    if (written == frames && (link.PeerHasTicks() >= frames || online.Ended())) {
      online.Quit();
      // The simulated link still holds what was sent last, the notice among it: it goes out
      // when it is due, as the socket is used.
      const uint32_t quitAt = clock.Now();
      while (line != nullptr && line->Line().InFlight() > 0 && clock.Now() - quitAt < 2000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        online.Frame(clock.Now(), 0);
      }
      std::fprintf(stderr,
                   "%s: %u confirmed ticks, rollbacks %u (deepest %u), waits %u, yields %u\n",
                   kName, static_cast<unsigned>(written), static_cast<unsigned>(online.Rollbacks()),
                   static_cast<unsigned>(online.DeepestRollback()),
                   static_cast<unsigned>(online.WaitingFrames()),
                   static_cast<unsigned>(online.YieldedTicks()));
      std::fprintf(stderr, "%s: rollback depths%s\n", kName, DepthText(online).c_str());
      break;
    }
    if (online.Ended()) {
      std::fflush(stdout);
      return Fail(1, "the online game ended after " + std::to_string(written) +
                         " confirmed ticks: " + online.EndLine());
    }
    const int32_t wait = static_cast<int32_t>(online.NextDue(clock.Now()) - clock.Now());
    if (wait > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
  }
  if (recorder != nullptr && !recorder->Finish(options.recordPath, &error)) {
    return Fail(1, error);
  }
  if (std::fflush(stdout) != 0) {
    return Fail(1, "cannot write the trace");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RunnerOptions options;
  std::string error;
  if (!tools::runner::ParseRunnerOptions(argc, argv, &options, &error)) {
    return Fail(2, error + " (see --help)");
  }
  if (options.help) {
    std::fputs(tools::runner::RunnerHelp().c_str(), stdout);
    return 0;
  }
  InputScript script;
  if (!options.scriptPath.empty() &&
      !tools::runner::LoadInputScript(options.scriptPath, &script, &error)) {
    return Fail(2, "script " + error);
  }
  std::unique_ptr<pv::ReplayPlayback> replay;
  if (!options.replayPath.empty()) {
    pv::Replay read;
    if (!pv::ReadReplayFile(options.replayPath, &read, &error)) {
      return Fail(2, error);
    }
    replay = std::make_unique<pv::ReplayPlayback>(std::move(read));
  }
  if (options.Online()) {
    return RunOnline(options, script);
  }
  return RunGame(options, script, replay.get());
}
