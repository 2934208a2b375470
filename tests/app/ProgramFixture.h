// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program on the headless desktop: a desk that runs a script at set moments of the
// virtual clock, and a fixture that drives the program through its menu and reads its window.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameWindow.h"
#include "app/Program.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/window_system.h"

namespace app_testing {

// A headless desktop that runs each step of a script the first time the program waits at or
// after its moment; a wait for ever (the paused game, an open menu) moves the clock on to the
// next step. It notes every present and every wait.
class ScriptedDesk : public platform::headless::HeadlessBackend {
 public:
  struct Step {
    uint32_t at;
    std::function<void()> act;
  };
  struct Present {
    uint32_t time;
    platform::NativeWindowId window;
  };

  void Script(std::vector<Step> steps) { steps_ = std::move(steps); }
  bool ScriptDone() const { return next_ == steps_.size(); }

  void PresentNativeWindow(platform::NativeWindowId window,
                           const platform::WindowImage& image) override {
    presents.push_back({Milliseconds(), window});
    HeadlessBackend::PresentNativeWindow(window, image);
  }

  void WaitForEvent(uint32_t timeoutMs) override {
    waits.push_back(timeoutMs);
    RunDue();
    while (timeoutMs == platform::kWaitForever && PendingEvents() == 0 && !ScriptDone()) {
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

// The program's window and menu as a player meets them, over a desk of type `Desk`.
template <class Desk>
class ProgramFixture : public ::testing::Test {
 protected:
  // A fresh desktop and window system. The tune's messages go to a log, so no soundfont is
  // needed.
  void InstallDesk() {
    auto desk = std::make_unique<Desk>();
    desk_ = desk.get();
    platform::InstallBackend(std::move(desk));
    platform::ResetWindowSystem();
    desk_->RecordMidi(true);
  }

  static pv::ProgramOptions Options(std::vector<const char*> args) {
    args.insert(args.begin(), "puffin-volley");
    pv::ProgramOptions options;
    std::string error;
    EXPECT_TRUE(pv::ParseCommandLine(static_cast<int>(args.size()), args.data(), &options, &error))
        << error;
    return options;
  }

  platform::NativeWindowId Main() const { return desk_->Windows().front(); }
  platform::HWND MainHandle() const { return platform::WindowFromNative(Main()); }
  const platform::headless::WindowRecord& Record() const { return *desk_->Window(Main()); }
  std::string Caption() const { return Record().title; }
  static const pv::GameWindow& Game() { return *pv::RunningGameWindow(); }

  bool MenuState(uint32_t id, platform::UINT flag) const {
    return (platform::GetMenuState(platform::GetMenu(MainHandle()), id, platform::MF_BYCOMMAND) &
            flag) != 0;
  }
  bool Checked(uint32_t id) const { return MenuState(id, platform::MF_CHECKED); }
  bool Grey(uint32_t id) const { return MenuState(id, platform::MF_GRAYED); }

  // The client area of the last presented windowed image (the menu bar above it left out).
  std::vector<uint32_t> Picture() const {
    const platform::headless::WindowRecord& record = Record();
    const size_t start = static_cast<size_t>(platform::kMenuBarHeight) * record.imageWidth;
    return {record.image.begin() + static_cast<std::ptrdiff_t>(start), record.image.end()};
  }

  // The menu through the keyboard, as a player uses it: Alt with the first key, then the rest.
  void Keys(const std::vector<uint8_t>& keys) {
    desk_->GiveFocus(Main());
    desk_->PressKey(platform::VK_MENU);
    desk_->TypeKey(keys.front());
    desk_->ReleaseKey(platform::VK_MENU);
    for (size_t i = 1; i < keys.size(); ++i) {
      desk_->TypeKey(keys[i]);
    }
  }
  void ChooseHelpKeys() { Keys({'H', 'H'}); }
  void ChooseRestart() { Keys({'G', platform::VK_DOWN, platform::VK_RETURN}); }
  void ChooseExit() { Keys({'G', platform::VK_DOWN, platform::VK_DOWN, platform::VK_RETURN}); }
  void ChoosePoints10() {
    Keys({'C', platform::VK_DOWN, platform::VK_RETURN, platform::VK_DOWN, platform::VK_RETURN});
  }
  void ChooseFast() {
    Keys({'C', platform::VK_RETURN, platform::VK_DOWN, platform::VK_DOWN, platform::VK_RETURN});
  }

  Desk* desk_ = nullptr;
};

}  // namespace app_testing
