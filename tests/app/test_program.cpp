// The whole program on the headless desktop: the real entry after the backend, driven through
// its menu with scripted keys at set moments of the virtual clock.
#include "app/Program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PreviewWindow.h"
#include "app/resource_ids.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/sound/midi.h"
#include "platform/window/window_system.h"

namespace {

using namespace platform;

// A headless desktop that runs a script: each step runs the first time the program waits at or
// after its moment. A wait for ever (the paused program) moves the clock on to the next step.
class ScriptedDesk : public headless::HeadlessBackend {
 public:
  struct Step {
    uint32_t at;
    std::function<void()> act;
  };
  struct Present {
    uint32_t time;
    NativeWindowId window;
  };

  void Script(std::vector<Step> steps) { steps_ = std::move(steps); }
  bool ScriptDone() const { return next_ == steps_.size(); }

  void PresentNativeWindow(NativeWindowId window, const WindowImage& image) override {
    presents.push_back({Milliseconds(), window});
    HeadlessBackend::PresentNativeWindow(window, image);
  }

  void WaitForEvent(uint32_t timeoutMs) override {
    waits.push_back(timeoutMs);
    RunDue();
    while (timeoutMs == kWaitForever && PendingEvents() == 0 && !ScriptDone()) {
      SetClock(steps_[next_].at);
      RunDue();
    }
    HeadlessBackend::WaitForEvent(timeoutMs);
  }

  std::vector<Present> presents;
  std::vector<uint32_t> waits;

 private:
  void RunDue() {
    while (!ScriptDone() && static_cast<int32_t>(Milliseconds() - steps_[next_].at) >= 0) {
      steps_[next_++].act();
    }
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto desk = std::make_unique<ScriptedDesk>();
    desk_ = desk.get();
    InstallBackend(std::move(desk));
    ResetWindowSystem();
    // The tune's messages go to a log, so no soundfont is needed to hear that it plays.
    desk_->RecordMidi(true);
    desk_->TakeMidiLog();
  }

  NativeWindowId Main() const { return desk_->Windows().front(); }
  HWND MainHandle() const { return WindowFromNative(Main()); }
  std::string Caption() const { return desk_->Window(Main())->title; }
  bool Checked(uint32_t id) const {
    return (GetMenuState(GetMenu(MainHandle()), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }

  // The client area of the last presented image (the menu bar above it left out).
  std::vector<uint32_t> Picture() const {
    const headless::WindowRecord* record = desk_->Window(Main());
    const size_t start = static_cast<size_t>(kMenuBarHeight) * record->imageWidth;
    return {record->image.begin() + static_cast<std::ptrdiff_t>(start), record->image.end()};
  }
  static uint32_t Brightness(const std::vector<uint32_t>& picture) {
    uint64_t sum = 0;
    for (const uint32_t p : picture) {
      sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
    return static_cast<uint32_t>(sum / picture.size());
  }

  void AltWith(uint8_t letter) {
    desk_->PressKey(VK_MENU);
    desk_->TypeKey(letter);
    desk_->ReleaseKey(VK_MENU);
  }
  void ChooseHelpKeys() {
    desk_->GiveFocus(Main());
    AltWith('H');
    desk_->TypeKey('H');
  }
  void ChoosePause() {
    desk_->GiveFocus(Main());
    AltWith('G');
    desk_->TypeKey(VK_RETURN);
  }
  void ChooseExit() {
    desk_->GiveFocus(Main());
    AltWith('G');
    desk_->TypeKey(VK_DOWN);
    desk_->TypeKey(VK_DOWN);
    desk_->TypeKey(VK_RETURN);
  }

  void ClickCloseButton(NativeWindowId dialog) {
    for (const HWND control : WindowFromNative(dialog)->controls) {
      if (control->controlId == pv::IDC_KEY_HELP_CLOSE) {
        const RECT& r = control->controlRect;
        desk_->Click(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return;
      }
    }
    ADD_FAILURE() << "the dialog has no close button";
  }

  ScriptedDesk* desk_ = nullptr;
};

TEST_F(ProgramTest, OpensTheWindowPresentsEvery40MsAndRestsBetween) {
  std::vector<uint32_t> early, faded, next;
  desk_->Script({
      {0,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 1u);
         const headless::WindowRecord* record = desk_->Window(Main());
         EXPECT_TRUE(record->visible);
         EXPECT_EQ(record->title, pv::kPreviewTitle);
         EXPECT_NE(record->title.find("preview"), std::string::npos);
         // 432 x 304 under our menu bar, the corner at the screen centre less half the court.
         EXPECT_EQ(record->width, 432);
         EXPECT_EQ(record->height, 304 + kMenuBarHeight);
         EXPECT_EQ(record->x, 1280 / 2 - 216);
         EXPECT_FALSE(record->icon.empty());
         RECT client;
         ASSERT_TRUE(GetClientRect(MainHandle(), &client));
         EXPECT_EQ(client.right, 432);
         EXPECT_EQ(client.bottom, 304);
         ASSERT_NE(GetMenu(MainHandle()), nullptr);
         EXPECT_TRUE(Checked(pv::ID_SPEED_MEDIUM));
         EXPECT_FALSE(Checked(pv::ID_GAME_PAUSE));
         early = Picture();
       }},
      {1200, [&] { faded = Picture(); }},
      {1240, [&] { next = Picture(); }},
      {1600, [&] { ChooseExit(); }},
  });
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());

  // The first picture fades in from black; by 1.2 s it is in full colour and moving.
  EXPECT_LT(Brightness(early), Brightness(faded) / 4);
  EXPECT_NE(faded, next);

  std::vector<uint32_t> frameTimes;
  for (const ScriptedDesk::Present& p : desk_->presents) {
    if (p.window == Main() && p.time < 1600) {
      frameTimes.push_back(p.time);
    }
  }
  ASSERT_GE(frameTimes.size(), 40u);
  for (size_t i = 2; i < frameTimes.size(); ++i) {
    EXPECT_EQ(frameTimes[i] - frameTimes[i - 1], 40u) << "frame " << i;
  }
  // Between two frames the program waits once for the rest of the interval; it never polls.
  size_t restingWaits = 0;
  for (const uint32_t w : desk_->waits) {
    restingWaits += (w > 0 && w <= 40) ? 1 : 0;
  }
  EXPECT_GE(restingWaits, frameTimes.size() - 2);
  EXPECT_LE(desk_->waits.size(), frameTimes.size() + 20);

  // The tune played and was stopped at the end: no stream is left.
  EXPECT_FALSE(desk_->TakeMidiLog().empty());
  EXPECT_EQ(MidiQueuedBuffers(), 0u);
}

TEST_F(ProgramTest, PauseHaltsThePictureAndKeyHelpOpensOneDialog) {
  std::vector<uint32_t> atPause, laterInPause;
  NativeWindowId dialog = 0;
  desk_->Script({
      {1200, [&] { ChoosePause(); }},
      {1240,
       [&] {
         EXPECT_EQ(Caption(), std::string(pv::kPreviewTitle) + " ( PAUSED! )");
         EXPECT_TRUE(Checked(pv::ID_GAME_PAUSE));
         atPause = Picture();
       }},
      {3000,
       [&] {
         laterInPause = Picture();
         desk_->TypeKey(VK_ESCAPE);  // Escape resumes, as the pause command does
       }},
      {3100,
       [&] {
         EXPECT_EQ(Caption(), pv::kPreviewTitle);
         EXPECT_FALSE(Checked(pv::ID_GAME_PAUSE));
         EXPECT_NE(Picture(), laterInPause) << "the picture moves again";
         ChooseHelpKeys();
       }},
      {3200,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 2u);
         dialog = desk_->Windows().back();
         EXPECT_TRUE(desk_->Window(dialog)->visible);
         EXPECT_EQ(desk_->Window(dialog)->params.owner, Main());
         ChooseHelpKeys();
       }},
      {3300,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 2u) << "a second choice shows the same dialog";
         desk_->PressCloseBox(dialog);
       }},
      {3400,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 1u);
         ChooseHelpKeys();
       }},
      {3500,
       [&] {
         ASSERT_EQ(desk_->Windows().size(), 2u) << "after closing, the command opens it again";
         ClickCloseButton(desk_->Windows().back());
       }},
      {3600,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 1u) << "the close button closes it";
         ChooseHelpKeys();
       }},
      {3650, [&] { ChoosePause(); }},
      {3700,
       [&] {
         EXPECT_EQ(desk_->Windows().size(), 2u);
         EXPECT_TRUE(Checked(pv::ID_GAME_PAUSE));
         ChooseExit();  // while paused, with the dialog open
       }},
  });
  EXPECT_EQ(pv::RunProgram(), 0);
  ASSERT_TRUE(desk_->ScriptDone());
  EXPECT_EQ(atPause, laterInPause) << "no frame ran while paused";
}

TEST_F(ProgramTest, SpeedCommandsSetTheFrameInterval) {
  struct Case {
    const char* what;
    uint8_t down;  // Down presses in the speed submenu
    uint32_t command;
    uint32_t interval;
  };
  const Case cases[] = {
      {"slow", 0, pv::ID_SPEED_SLOW, 50},
      {"fast", 2, pv::ID_SPEED_FAST, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    desk_->Script({
        {400,
         [&] {
           AltWith('C');
           desk_->TypeKey(VK_RETURN);
           for (uint8_t i = 0; i < c.down; ++i) {
             desk_->TypeKey(VK_DOWN);
           }
           desk_->TypeKey(VK_RETURN);
         }},
        {1000,
         [&] {
           EXPECT_TRUE(Checked(c.command));
           EXPECT_FALSE(Checked(pv::ID_SPEED_MEDIUM));
           ChooseExit();
         }},
    });
    EXPECT_EQ(pv::RunProgram(), 0);
    std::vector<uint32_t> times;
    for (const ScriptedDesk::Present& p : desk_->presents) {
      if (p.time > 600 && p.time < 1000) {
        times.push_back(p.time);
      }
    }
    ASSERT_GE(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_EQ(times[i] - times[i - 1], c.interval);
    }
  }
}

TEST_F(ProgramTest, ADamagedBgmFileLeavesTheProgramRunningSilently) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pv-bgm-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream bgm(dir / "bgm", std::ios::binary);
    bgm << "RIFF\x40\0\0\0MIDSfmt \xff\xff\xff\x7f";  // a header that lies about its size
  }
  std::filesystem::current_path(dir);
  desk_->Script({{800, [&] { ChooseExit(); }}});
  EXPECT_EQ(pv::RunProgram(), 0);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(desk_->ScriptDone());
  EXPECT_GE(desk_->presents.size(), 15u) << "the picture runs";
  EXPECT_TRUE(desk_->TakeMidiLog().empty()) << "the file replaces the tune, so there is none";
}

TEST_F(ProgramTest, SignalQuitEndsTheProgram) {
  desk_->Script({{500, [&] { desk_->RequestQuit(); }}});
  EXPECT_EQ(pv::RunProgram(), 0);
  EXPECT_TRUE(desk_->ScriptDone());
  EXPECT_LT(desk_->Milliseconds(), 600u);
}

}  // namespace
