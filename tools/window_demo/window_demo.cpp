// SPDX-License-Identifier: GPL-3.0-or-later
// A frame window with the game's menu and the key-help dialog, on the SDL backend.
//
//   window_demo                    the window; menu commands and pressed keys show their code
//                                  in the caption, the key-help command opens the dialog, the
//                                  exit command ends
//   window_demo --present          also shows a changing 432 x 304 picture every 40 ms
//   window_demo --seconds N        ends by itself after N seconds
//   window_demo --first-picture    ends after the first picture, printing the milliseconds
//                                  since the process started
//   window_demo --time-start N     starts itself N times with --first-picture and prints each
//                                  figure and their median
//   window_demo --print-renderer   prints the renderer the window presents with
//
// Without --present the idle handler only checks whether its 40 ms interval has passed.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/KeyHelpDialog.h"
#include "app/MessageLoop.h"
#include "app/resource_ids.h"
#include "core/CourtConstants.h"
#include "platform/backend.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/resources/resources.h"
#include "platform/window/paint.h"
#include "ui/FrameWindow.h"

namespace {

// Runs as one of two roles picked by the options. As a parent, TimeStart launches the program
// again for each run, reads one figure per run from a pipe and prints the median. Otherwise main
// installs the backend, opens the window and stays in the message loop until a quit message is
// posted. The window paints a generated 8-bit picture through Draw, which OnIdle also calls when
// frames are due, and lastTick_ ties Start, OnIdle and NextIdleDue to one schedule. The backend
// has to be installed before the window exists and outlive it.
constexpr int32_t kWidth = pv::kCourtWidth;
constexpr int32_t kHeight = pv::kCourtHeight;
constexpr uint32_t kFrameInterval = 40;
constexpr char kTitle[] = "Puffin Volley";
constexpr pv::UINT_PTR kEndTimer = 1;

// The monotonic clock is common to all processes on the machine, so a child can subtract a value
// its parent took.
int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// Zero means "not asked for" in the numeric fields: no end timer, no timing runs, no parent's
// start time.
struct Options {
  bool present = false;
  bool firstPicture = false;
  bool printRenderer = false;
  int32_t seconds = 0;
  int32_t timeStartRuns = 0;
  int64_t startNs = 0;  // --first-picture under --time-start: when the parent started us
};

// An 8-bit picture of the court's size: stripes that move one pixel a frame, or a plain pale
// sky, against which the real-window test finds the menu's text.
class Picture {
 public:
  explicit Picture(bool stripes) : bits_(static_cast<size_t>(kWidth) * kHeight) {
    info_.bmiHeader.biWidth = kWidth;
    info_.bmiHeader.biHeight = kHeight;
    // Both palettes serve the same pixel indices. With stripes, index 100 gives the bytes 100, 155
    // and 44 (300 & 255); without them all 256 entries are equal, so the index pattern disappears
    // into one colour.
    for (int i = 0; i < 256; ++i) {
      info_.bmiColors[i] = stripes
                               ? platform::RGBQUAD{static_cast<platform::BYTE>(i),
                                                   static_cast<platform::BYTE>(255 - i),
                                                   static_cast<platform::BYTE>((i * 3) & 255), 0}
                               : platform::RGBQUAD{255, 230, 200, 0};
    }
    // Fills the pixels once, so the first Draw has a complete picture even if no idle step has
    // run.
    Step();
  }

  void Step() {
    for (int32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = &bits_[static_cast<size_t>(y) * kWidth];
      for (int32_t x = 0; x < kWidth; ++x) {
        // The sum wraps at 256: x 200, y 100 in frame 0 gives 300, stored as 44, and 45 in the
        // next frame. A value thus moves one pixel left per step.
        row[x] = static_cast<uint8_t>(x + y + frame_);
      }
    }
    ++frame_;
  }

  void Draw(platform::HDC dc, const platform::RECT& client) const {
    platform::StretchDIBits(dc, 0, 0, client.right - client.left, client.bottom - client.top, 0, 0,
                            kWidth, kHeight, bits_.data(), &info_, platform::DIB_RGB_COLORS,
                            platform::SRCCOPY);
  }

 private:
  std::vector<uint8_t> bits_;
  platform::BITMAPINFO info_;
  int32_t frame_ = 0;
};

class DemoWindow : public pv::FrameWindow, public pv::IdleSchedule {
 public:
  explicit DemoWindow(const Options& options) : options_(options), picture_(options.present) {}

  bool Start() {
    const int32_t frame = platform::GetSystemMetrics(platform::SM_CXFRAME);
    // The last two values are a width and a height, enlarged by borders, caption and menu so that
    // the client area comes out at the court's size. The position centres the court's size, not
    // the outer size: on a screen 1920 wide, x is 960 - 216 = 744.
    const pv::Rect outer{platform::GetSystemMetrics(platform::SM_CXSCREEN) / 2 - kWidth / 2,
                         platform::GetSystemMetrics(platform::SM_CYSCREEN) / 2 - kHeight / 2,
                         kWidth + 2 * frame,
                         kHeight + 2 * platform::GetSystemMetrics(platform::SM_CYFRAME) +
                             platform::GetSystemMetrics(platform::SM_CYCAPTION) +
                             platform::GetSystemMetrics(platform::SM_CYMENU)};
    if (!Create(0, "Main", kTitle, platform::WS_OVERLAPPEDWINDOW, outer, nullptr, nullptr,
                platform::MAKEINTRESOURCEA(pv::IDI_GAME_ICON),
                platform::MAKEINTRESOURCEA(pv::IDR_MENU1), nullptr, true)) {
      return false;
    }
    // Set before the window becomes the idle target, because NextIdleDue and OnIdle both count
    // from it.
    lastTick_ = platform::timeGetTime();
    if (options_.seconds > 0) {
      StartTimer(kEndTimer, static_cast<pv::UINT>(options_.seconds) * 1000);
    }
    pv::SetIdleTarget(this);
    Show();
    return true;
  }

  void OnClose() override { platform::PostQuitMessage(0); }

  // The command's code is in the low word. Commands without a case of their own still count as
  // handled and appear in the caption.
  bool OnCommand(pv::UINT, pv::WPARAM command, pv::LPARAM) override {
    const uint32_t id = platform::LOWORD(command);
    if (id == pv::ID_GAME_EXIT) {
      platform::PostQuitMessage(0);
      return true;
    }
    if (id == pv::ID_HELP_KEYS) {
      keyHelp_.Open(pv::IDD_KEY_HELP, Handle(), true);
    }
    // The real-window test reads the caption to see that the click arrived.
    const std::string caption = std::string(kTitle) + " - command " + std::to_string(id);
    SetCaption(caption.c_str());
    return true;
  }

  // The real-window test reads the key's code from the caption, too.
  void OnKeyDown(pv::WPARAM virtualKey, pv::LPARAM keyData) override {
    std::string caption = std::string(kTitle) + " - key " + std::to_string(virtualKey);
    if ((keyData & platform::kKeyExtendedBit) != 0) {
      caption += " extended";
    }
    SetCaption(caption.c_str());
  }

  void Draw(pv::HDC dc) override {
    pv::RECT client;
    if (GetClientArea(&client)) {
      picture_.Draw(dc, client);
      if (options_.firstPicture && !reported_) {
        // Set before the quit is posted, so a further Draw before the loop ends prints no second
        // figure.
        reported_ = true;
        ReportFirstPicture();
        platform::PostQuitMessage(0);
      }
    }
  }

  bool OnIdle() override {
    const uint32_t now = platform::timeGetTime();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x18
    // is 40, so the frame is due.
    if (now - lastTick_ < kFrameInterval) {
      return false;
    }
    // Counts on from now rather than from the missed due time, so a long stall is followed by one
    // step and not a burst of them.
    lastTick_ = now;
    if (options_.present) {
      picture_.Step();
      const pv::HDC dc = GetDrawContext();
      Draw(dc);
      ReleaseDrawContext(dc);
    }
    return true;
  }

  std::optional<uint32_t> NextIdleDue() override { return lastTick_ + kFrameInterval; }

  void OnTimer(pv::UINT_PTR timerId) override {
    if (timerId == kEndTimer) {
      platform::PostQuitMessage(0);
    }
  }

 private:
  void ReportFirstPicture() const {
    // With a parent's start time the output is a bare number, since TimeStart parses it with atof.
    if (options_.startNs != 0) {
      std::printf("%.1f\n", static_cast<double>(MonotonicNs() - options_.startNs) / 1e6);
    } else {
      std::printf("first picture after %.1f ms\n", MillisecondsSinceExec());
    }
    std::fflush(stdout);
  }

  // From the process's start time, to the kernel's tick (10 ms): --time-start is exact.
  static double MillisecondsSinceExec() {
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (stat == nullptr) {
      return 0;
    }
    char line[1024] = {};
    const size_t n = std::fread(line, 1, sizeof(line) - 1, stat);
    std::fclose(stat);
    line[n] = '\0';
    // The program name in field 2 stands in parentheses and may itself hold spaces or parentheses,
    // so counting begins at the last closing one. Each space after it starts the next field, and
    // field 22 is the start time in clock ticks since boot.
    const char* p = std::strrchr(line, ')');
    unsigned long long startTicks = 0;
    for (int field = 2; p != nullptr && *p != '\0'; ++p) {
      if (*p == ' ' && ++field == 22) {
        startTicks = std::strtoull(p + 1, nullptr, 10);
        break;
      }
    }
    timespec boot;
    // The boot clock also counts time spent suspended, as the start time does. At 100 ticks a
    // second, 12345 ticks are 123450 ms.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return (static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9) * 1000.0 -
           static_cast<double>(startTicks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  Options options_;
  Picture picture_;
  pv::KeyHelpDialog keyHelp_;
  uint32_t lastTick_ = 0;
  bool reported_ = false;
};

// Needs at least one run, which ParseOptions ensures, as the median indexes the list. The first
// run without a figure ends the whole measurement with 1.
int TimeStart(const char* self, int32_t runs) {
  std::vector<double> figures;
  for (int32_t i = 0; i < runs; ++i) {
    int fds[2];
    if (pipe(fds) != 0) {
      return 1;
    }
    // Taken before the fork, so the figure includes creating the process and loading the program.
    const std::string start = std::to_string(MonotonicNs());
    const pid_t child = fork();
    if (child == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(self, self, "--first-picture", "--start-ns", start.c_str(),
            static_cast<char*>(nullptr));
      // Reached when execl fails. _exit leaves the stdio buffers copied from the parent unflushed,
      // so its text is not printed twice.
      _exit(127);
    }
    // The parent must drop its write end, or read would wait forever on a child that exits without
    // printing.
    close(fds[1]);
    char text[64] = {};
    const ssize_t n = read(fds[0], text, sizeof(text) - 1);
    close(fds[0]);
    int status = 0;
    // Waits for the child to finish, so runs do not overlap and no zombie stays behind.
    waitpid(child, &status, 0);
    if (n <= 0) {
      std::fprintf(stderr, "window_demo: run %d showed no picture\n", i + 1);
      return 1;
    }
    figures.push_back(std::atof(text));
    std::printf("run %d: first picture after %.1f ms\n", i + 1, figures.back());
  }
  std::sort(figures.begin(), figures.end());
  // For an even count this is the upper of the two middle figures: with 4 runs, index 2, the third
  // smallest.
  std::printf("median of %d runs: %.1f ms\n", runs, figures[figures.size() / 2]);
  return 0;
}

// An option that takes a value but comes last falls through to the unknown-argument error. Text
// that is not a number reads as 0, which for --seconds means no end timer.
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--present") {
      options->present = true;
    } else if (arg == "--first-picture") {
      options->firstPicture = true;
    } else if (arg == "--print-renderer") {
      options->printRenderer = true;
    } else if (arg == "--seconds" && i + 1 < argc) {
      options->seconds = std::atoi(argv[++i]);
    } else if (arg == "--time-start" && i + 1 < argc) {
      options->timeStartRuns = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--start-ns" && i + 1 < argc) {
      options->startNs = std::atoll(argv[++i]);
    } else {
      std::fprintf(stderr, "window_demo: unknown argument %s\n", arg.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    return 2;
  }
  if (options.timeStartRuns > 0) {
    // Done before any backend is created, so the parent forks without a window system of its own
    // open.
    return TimeStart("/proc/self/exe", options.timeStartRuns);
  }
  std::string error;
  std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(&error);
  if (backend == nullptr) {
    std::fprintf(stderr, "window_demo: %s\n", error.c_str());
    return 1;
  }
  platform::InstallBackend(std::move(backend));
  pv::SetProgramInstance(platform::GetModuleHandleA(nullptr));
  // Stays the exit code when the window cannot be created.
  int result = 1;
  {
    // The inner scope destroys the window while the backend is still installed.
    DemoWindow window(options);
    if (window.Start()) {
      if (options.printRenderer) {
        std::printf("renderer: %s\n",
                    platform::SdlRendererName(platform::CurrentBackend()).c_str());
        std::fflush(stdout);
      }
      result = pv::RunMessageLoop();
    }
    // Clears the pointer to the window before the window goes out of scope.
    pv::SetIdleTarget(nullptr);
  }
  platform::InstallBackend(nullptr);
  return result;
}
