// The SDL backend's joysticks and audio stream on SDL's own stand-ins: virtual joysticks and the
// dummy audio and video drivers, so no display or device is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backends/sdl/sdl_backend.h"

namespace {

// Runs the SDL backend through its platform::Backend interface, with a fresh backend for each
// test. SetUp picks the dummy drivers and creates it; TearDown destroys it. The joystick test
// moves virtual sticks with SDL calls and reads them back through GetJoystick, so both sides must
// see the same device. The audio test learns of its stream through two atomic counters that the
// callback fills. The window test mostly passes by not crashing, as presenting returns nothing it
// checks.
class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL looks at these variables when video and audio start, so they are set before the backend
    // is created; the 1 overrides a value from the user's environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    backend_ = platform::CreateSdlBackend(&error);
    // A fatal failure here keeps the test body from running, so the tests use backend_ without a
    // null check.
    ASSERT_NE(backend_, nullptr) << error;
  }
  void TearDown() override { backend_.reset(); }

  std::unique_ptr<platform::Backend> backend_;
};

// A joystick SDL has no mapping for: its raw axes and buttons, as the driver numbers them.
TEST_F(SdlBackendTest, JoysticksReportFullRangeAxesAndButtonBitsWhileAttached) {
  platform::JoystickState state;
  if (backend_->GetJoystick(0, &state)) {
    GTEST_SKIP() << "a real joystick is connected: " << state.name;
  }
  const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0);
  const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0);
  ASSERT_EQ(SDL_IsGameController(first), SDL_FALSE);
  ASSERT_GE(first, 0) << SDL_GetError();
  ASSERT_GE(second, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(first);
  ASSERT_NE(stick, nullptr);
  // The signed axis moves up by 32768: -32768 reads as 0 and 32767 as 65535. Buttons 0 and 2 give
  // 1 + 4 = 0b101.
  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 32767);
  SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);

  ASSERT_TRUE(backend_->GetJoystick(0, &state));
  EXPECT_TRUE(state.connected);
  EXPECT_EQ(state.x, 0u);
  EXPECT_EQ(state.y, 65535u);
  EXPECT_EQ(state.buttons, 0b101u);
  EXPECT_EQ(state.axisCount, 2);
  EXPECT_EQ(state.buttonCount, 4);

  SDL_JoystickSetVirtualAxis(stick, 0, 0);
  SDL_JoystickSetVirtualButton(stick, 0, SDL_RELEASED);
  ASSERT_TRUE(backend_->GetJoystick(0, &state));
  EXPECT_EQ(state.x, 32768u);  // the centre of 0..65535
  EXPECT_EQ(state.buttons, 0b100u);

  platform::JoystickState other;
  ASSERT_TRUE(backend_->GetJoystick(1, &other));
  EXPECT_EQ(other.x, 32768u);
  EXPECT_EQ(other.buttons, 0u);

  // Unplugged: that joystick no longer answers, and the other keeps its id.
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(first);
  EXPECT_FALSE(backend_->GetJoystick(0, &state));
  EXPECT_TRUE(backend_->GetJoystick(1, &other));
  // Plugged in while the game runs: the first free slot takes it.
  const int third = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0);
  // SDL's device index and the backend's id part ways here: the second stick moved down to device
  // 0 but keeps id 1, while the third is device 1 with id 0.
  ASSERT_GE(third, 0) << SDL_GetError();
  EXPECT_TRUE(backend_->GetJoystick(0, &state));
  EXPECT_TRUE(backend_->GetJoystick(1, &other));
  SDL_JoystickDetachVirtual(third);
  SDL_JoystickDetachVirtual(0);  // the second one, now the only device
  EXPECT_FALSE(backend_->GetJoystick(0, &state));
  EXPECT_FALSE(backend_->GetJoystick(1, &other));
  EXPECT_FALSE(backend_->GetJoystick(2, &other));
  EXPECT_FALSE(backend_->GetJoystick(-1, &other));
}

std::atomic<int32_t> gCalls{0};
std::atomic<int32_t> gFrames{0};

// Runs on SDL's audio thread, hence the atomics. The frame count is stored before the call is
// counted, so whoever sees the call also sees its frames.
void CountCallback(void*, float* out, int32_t frames) {
  out[0] = 0.25f;
  gFrames = frames;
  ++gCalls;
}

TEST_F(SdlBackendTest, AudioOpensReportsItsFormatCallsBackAndReopens) {
  const platform::AudioFormat wanted{44100, 2, 256};
  platform::AudioFormat got{0, 0, 0};
  ASSERT_TRUE(backend_->OpenAudio(wanted, CountCallback, nullptr, &got)) << SDL_GetError();
  EXPECT_EQ(got.rate, 44100);
  EXPECT_EQ(got.channels, 2);
  EXPECT_GT(got.frames, 0);
  platform::AudioFormat again;
  EXPECT_FALSE(backend_->OpenAudio(wanted, CountCallback, nullptr, &again)) << "one output only";

  // Waits about a second at most (100 times 10 ms); two calls show that the stream keeps asking.
  for (int i = 0; i < 100 && gCalls.load() < 2; ++i) {
    backend_->Sleep(10);
  }
  EXPECT_GE(gCalls.load(), 2);
  EXPECT_EQ(gFrames.load(), got.frames);

  backend_->CloseAudio();
  // Read after CloseAudio returns, so a call that was still running during the close is already
  // counted.
  const int32_t callsAtClose = gCalls.load();
  backend_->Sleep(50);
  EXPECT_EQ(gCalls.load(), callsAtClose) << "no callback after CloseAudio";
  EXPECT_TRUE(backend_->OpenAudio(wanted, CountCallback, nullptr, &got));
  backend_->CloseAudio();
}

TEST_F(SdlBackendTest, ClockWaitsAndWindowsComeAndGo) {
  const uint32_t before = backend_->Milliseconds();
  backend_->WaitForEvent(30);
  backend_->Sleep(20);
  // Only the sleep's 20 ms is required, because an event may end the wait early. The unsigned
  // difference survives a wrap of the counter.
  EXPECT_GE(backend_->Milliseconds() - before, 20u);

  platform::NativeWindowParams params;
  params.title = "Puffin Volley";
  params.width = 432;
  params.height = 324;
  params.resizable = true;
  const platform::NativeWindowId main = backend_->CreateNativeWindow(params);
  ASSERT_NE(main, 0u);
  params.owner = main;
  params.resizable = false;
  const platform::NativeWindowId dialog = backend_->CreateNativeWindow(params);
  ASSERT_NE(dialog, 0u);
  EXPECT_NE(dialog, main);
  int32_t x, y, w, h;
  backend_->GetNativeWindowRect(main, &x, &y, &w, &h);
  EXPECT_EQ(w, 432);
  EXPECT_EQ(h, 324);
  EXPECT_FALSE(platform::SdlRendererName(*backend_).empty());

  const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  platform::PixelLayer layer{pixels, 2, 2, 2, 0, 0, 432, 324, 1};
  // The image points at the layer, so the stride changed below reaches it without building it
  // again.
  platform::WindowImage image{432, 324, 0x00C0C0C0, &layer, 1};
  backend_->PresentNativeWindow(main, image);
  backend_->PresentNativeWindow(main, image);  // unchanged: no upload, still drawn
  layer.stride = 1;                            // shorter than a row: skipped
  backend_->PresentNativeWindow(main, image);

  backend_->DestroyNativeWindow(dialog);
  backend_->DestroyNativeWindow(dialog);  // twice: nothing
  backend_->PresentNativeWindow(dialog, image);
  backend_->DestroyNativeWindow(main);
}

}  // namespace
