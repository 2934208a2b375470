// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop fullscreen on the headless desktop: the whole-multiple fit, the way back to the window
// as it was, and the menu bar that stays out of sight until the menu is wanted.
#include <functional>

#include "platform/window/fullscreen.h"
#include "window_fixture.h"

namespace platform::testing {
namespace {

TEST(FitWholeMultiple, LargestWholeMultipleCentred) {
  struct Case {
    int32_t areaWidth, areaHeight;
    pv::Rect expected;
  };
  const Case cases[] = {
      {1280, 720, {208, 56, 864, 608}},     // the height decides: 2
      {1024, 768, {80, 80, 864, 608}},      // both allow 2
      {1920, 1080, {312, 84, 1296, 912}},   // 4 across, 3 down
      {3840, 2160, {408, 16, 3024, 2128}},  // 8 across, 7 down
      {432, 304, {0, 0, 432, 304}},         // exactly one
      {863, 607, {215, 151, 432, 304}},     // just short of two
      {400, 300, {-16, -2, 432, 304}},      // smaller than the picture: its own size, cut
      {-5, 0, {-216, -152, 432, 304}},      // no area at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.areaWidth << " x " << c.areaHeight);
    EXPECT_EQ(FitWholeMultiple(c.areaWidth, c.areaHeight, 432, 304), c.expected);
  }
  EXPECT_EQ(FitWholeMultiple(1280, 720, 0, 304), pv::Rect{});
}

class FullscreenTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = MakeWindow(true);
    native_ = window_->native;
    ShowWindow(window_, SW_SHOW);
    Pump();
    Log().clear();
  }

  const headless::WindowRecord& Record() const { return *desk_->Window(native_); }
  pv::Rect ContentRect() const { return {Record().x, Record().y, Record().width, Record().height}; }
  // Left of the first title's text: grey where the bar is shown, the picture elsewhere.
  uint32_t BarPixel() const { return desk_->PixelAt(native_, 2, 5); }

  void OnWaits(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    desk_->SetWaitHook([this] {
      if (next_ < steps_.size()) {
        steps_[next_++]();
      }
    });
  }

  HWND window_ = nullptr;
  NativeWindowId native_ = 0;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

TEST_F(FullscreenTest, CoversTheScreenAndGoesBackToWhereTheWindowIsMeantToBe) {
  ASSERT_TRUE(SetWindowFullscreen(window_, TRUE));
  Pump();
  EXPECT_TRUE(IsWindowFullscreen(window_));
  EXPECT_TRUE(Record().fullscreen);
  EXPECT_EQ(ContentRect(), (pv::Rect{0, 0, 1024, 768}));
  RECT client;
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768) << "the hidden bar takes no room";
  const std::vector<Received> sizes = Only(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(1024, 768));
  // Nothing drawn yet: black to every edge, the white brush and the bar out of sight.
  EXPECT_EQ(Record().imageWidth, 1024);
  EXPECT_EQ(Record().imageHeight, 768);
  for (const uint32_t pixel : Record().image) {
    ASSERT_EQ(pixel, 0u);
  }

  // Moved or sized meanwhile, the window goes back to the new place and size.
  EXPECT_TRUE(MoveWindow(window_, 30, 40, 500, 400, TRUE));
  EXPECT_EQ(ContentRect(), (pv::Rect{0, 0, 1024, 768}));
  ASSERT_TRUE(SetWindowFullscreen(window_, FALSE));
  Pump();
  EXPECT_FALSE(IsWindowFullscreen(window_));
  EXPECT_FALSE(Record().fullscreen);
  EXPECT_EQ(ContentRect(), (pv::Rect{30, 40, 500, 400}));
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(client.bottom, 400 - kMenuBarHeight);
  EXPECT_EQ(BarPixel(), kFaceColour);
  EXPECT_EQ(desk_->PixelAt(native_, 100, 200), 0x00FFFFFFu) << "the window's own brush again";

  // A maximised window comes back maximised.
  ShowWindow(window_, SW_MAXIMIZE);
  Pump();
  ASSERT_TRUE(IsZoomed(window_));
  SetWindowFullscreen(window_, TRUE);
  SetWindowFullscreen(window_, FALSE);
  Pump();
  EXPECT_TRUE(IsZoomed(window_));
  EXPECT_TRUE(Record().maximized);

  EXPECT_FALSE(SetWindowFullscreen(nullptr, TRUE));
}

TEST_F(FullscreenTest, TheBarShowsWhileTheMenuIsInUse) {
  SetWindowFullscreen(window_, TRUE);
  Pump();
  EXPECT_EQ(BarPixel(), 0u);
  // Out of sight, the bar takes no click: the top row is the client area's.
  desk_->Click(native_, 100, 5);
  Pump();
  ASSERT_EQ(Only(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Only(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(100, 5));
  EXPECT_EQ(Count(WM_NCLBUTTONDOWN), 0);

  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"F10", [this] { desk_->TypeKey(VK_F10); }},
      {"Alt alone", [this] { desk_->TypeKey(VK_MENU); }},
      {"Alt+G",
       [this] {
         desk_->PressKey(VK_MENU);
         desk_->TypeKey('G');
         desk_->ReleaseKey(VK_MENU);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_ = 0;
    bool shown = false;
    OnWaits({[&] {
      // The first title highlighted on the bar, over the top of the screen.
      EXPECT_EQ(BarPixel(), kSelectionColour);
      EXPECT_EQ(desk_->PixelAt(native_, 600, 5), kFaceColour);
      shown = true;
      desk_->TypeKey(VK_ESCAPE);
      desk_->TypeKey(VK_ESCAPE);
    }});
    c.open();
    Pump();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window_->inMenuLoop);
    EXPECT_EQ(BarPixel(), 0u) << "the bar goes once the menu closes";
  }
}

TEST_F(FullscreenTest, TheMouseAtTheTopEdgeBringsTheBarOut) {
  SetWindowFullscreen(window_, TRUE);
  Pump();
  desk_->MoveMouse(native_, 300, 1);
  Pump();
  EXPECT_EQ(BarPixel(), 0u) << "only the very top row";
  desk_->MoveMouse(native_, 300, 0);
  Pump();
  EXPECT_EQ(BarPixel(), kFaceColour);
  desk_->MoveMouse(native_, 300, kMenuBarHeight - 1);
  Pump();
  EXPECT_EQ(BarPixel(), kFaceColour) << "it stays while the mouse is on it";

  // A click on the bar opens the title under it.
  bool dropdown = false;
  OnWaits({[&] {
    ASSERT_EQ(window_->panels.size(), 1u);
    EXPECT_EQ(window_->panels[0].rect.y, kMenuBarHeight);
    EXPECT_EQ(desk_->PixelAt(native_, 20, kMenuBarHeight + 10), kFaceColour);
    dropdown = true;
    desk_->TypeKey(VK_ESCAPE);
    desk_->TypeKey(VK_ESCAPE);
  }});
  desk_->Click(native_, 20, 5);
  Pump();
  EXPECT_TRUE(dropdown);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);

  desk_->MoveMouse(native_, 300, kMenuBarHeight);
  Pump();
  EXPECT_EQ(BarPixel(), 0u) << "below the bar it goes again";
}

}  // namespace
}  // namespace platform::testing
