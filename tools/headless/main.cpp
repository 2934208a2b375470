// puffin-volley-headless: plays a match on the headless backend, without a window, and prints
// what every frame left behind (see --help). It is how a match is watched or checked from
// outside, so every line is exact and the same input always gives the same lines.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/ImageFiles.h"
#include "core/PlayerInput.h"
#include "core/Random.h"
#include "core/RgbImage.h"
#include "game/Match.h"
#include "gfx/Bitmap.h"
#include "gfx/Surface.h"
#include "headless/InputScript.h"
#include "headless/RunnerOptions.h"
#include "headless/TraceLine.h"
#include "input/InputDevice.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"

namespace {

using tools::runner::InputScript;
using tools::runner::RunnerOptions;
using tools::runner::TraceFields;

constexpr char kName[] = "puffin-volley-headless";
constexpr int32_t kWidth = 432;
constexpr int32_t kHeight = 304;
constexpr int32_t kPaletteBitmap = 133;
// The game's default frame interval; the virtual clock moves on by it between ticks.
constexpr uint32_t kFrameIntervalMs = 40;
constexpr int32_t kMatchStartFadeStep = 15;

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

  platform::HDC Dc() const { return dc_; }

 private:
  std::vector<uint32_t> pixels_;
  pv::RgbImage image_;
  platform::HDC dc_ = nullptr;
};

// The two surfaces as the controller makes them: the master palette of bitmap 133, and on the
// front one the sprite half and the scenery half as palette ranges that fade apart.
bool CreateSurfaces(const Screen& screen, pv::Surface* front, pv::Surface* background) {
  pv::Bitmap palette;
  if (palette.LoadResource(kPaletteBitmap) == 0) {
    return false;
  }
  if (front->Create(screen.Dc(), palette.ColourTable(), kWidth, kHeight) == 0 ||
      background->Create(screen.Dc(), palette.ColourTable(), kWidth, kHeight) == 0) {
    return false;
  }
  front->DefineRange(0, 0, 127);
  front->DefineRange(1, 128, 255);
  return true;
}

uint64_t PixelHash(const pv::Surface& front) {
  const pv::PixelView& v = front.View();
  return tools::runner::Fnv1a64(v.pixels, static_cast<size_t>(v.width) * v.height);
}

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

TraceFields MatchFields(const pv::Match& match, int32_t frame) {
  const pv::Ball& ball = match.GetBall();
  const pv::Player& left = match.GetPlayer(0);
  const pv::Player& right = match.GetPlayer(1);
  TraceFields f;
  f.frame = frame;
  f.phase = static_cast<int32_t>(match.Phase());
  f.phaseTimer = match.PhaseTimer();
  f.leftScore = match.LeftScore();
  f.rightScore = match.RightScore();
  f.ballX = ball.X();
  f.ballY = ball.Y();
  f.ballVx = ball.Vx();
  f.ballVy = ball.Vy();
  f.leftState = static_cast<int32_t>(left.State());
  f.leftX = left.X();
  f.leftY = left.Y();
  f.rightState = static_cast<int32_t>(right.State());
  f.rightX = right.X();
  f.rightY = right.Y();
  f.randomState = pv::RandomState();
  return f;
}

// Everything a run writes after a frame: the trace line and, when asked for, the PNG.
class FrameOutput {
 public:
  explicit FrameOutput(const RunnerOptions& options) : options_(options) {}

  bool Prepare() {
    if (options_.pngDir.empty()) {
      return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(options_.pngDir, ec);
    if (!std::filesystem::is_directory(options_.pngDir)) {
      error_ = "cannot make the folder " + options_.pngDir;
      return false;
    }
    return true;
  }

  bool Write(const TraceFields& fields, const pv::Surface& front) {
    std::optional<uint64_t> hash;
    if (options_.hash) {
      hash = PixelHash(front);
    }
    const std::string line = tools::runner::FormatTraceLine(fields, std::nullopt, hash) + '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
      error_ = "cannot write the trace";
      return false;
    }
    if (!options_.pngDir.empty() && options_.pngFrames.Contains(fields.frame)) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(fields.frame));
      const std::filesystem::path path = std::filesystem::path(options_.pngDir) / name;
      if (!WriteFramePng(front, path)) {
        error_ = "cannot write " + path.string();
        return false;
      }
    }
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  const RunnerOptions& options_;
  std::string error_;
};

// A match started as the title starts it, then one tick per frame: both records from the
// script through the press-only filter, one match step, one present.
int RunMatch(const RunnerOptions& options, const InputScript& script) {
  platform::headless::HeadlessBackend& backend = platform::headless::Install();
  Screen screen;
  pv::Surface front;
  pv::Surface background;
  if (!CreateSurfaces(screen, &front, &background)) {
    return Fail(1, "cannot make the surfaces (is bitmap 133 damaged?)");
  }
  pv::Match match;
  if (match.Init(&front, &background) == 0) {
    return Fail(1, "cannot set up the match (a picture is missing or damaged)");
  }
  FrameOutput output(options);
  if (!output.Prepare()) {
    return Fail(1, output.Error());
  }
  const pv::Rect screenRect{0, 0, kWidth, kHeight};

  // The title tick that starts the match, with its present; the music plays no part in what
  // a frame leaves behind and is left out.
  match.StartMatch(options.leftComputer ? 1 : 0, options.rightComputer ? 1 : 0,
                   options.pointsToWin);
  front.StartFade(0, 0, kMatchStartFadeStep);
  front.StartFade(1, 0, kMatchStartFadeStep);
  front.Present(screen.Dc(), screenRect);

  uint32_t previousHeld[2] = {0, 0};
  for (int32_t frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
    backend.Advance(kFrameIntervalMs);
    pv::PlayerInput inputs[2];
    for (int32_t side = 0; side < 2; ++side) {
      inputs[side] = pv::InputDevice::FromFlags(script.Held(frame, side), &previousHeld[side]);
    }
    const int32_t over = match.Step(inputs);
    front.Present(screen.Dc(), screenRect);
    if (!output.Write(MatchFields(match, frame), front)) {
      return Fail(1, output.Error());
    }
    // Without the controller there is nothing after the match.
    if (over == 1) {
      break;
    }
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
  if (options.fromStart || options.titleFields || !script.Commands().empty()) {
    return Fail(2,
                "--from-start, --title-fields and the script's menu commands need the game "
                "controller, which this build does not have yet");
  }
  return RunMatch(options, script);
}
