// SPDX-License-Identifier: GPL-3.0-or-later
// The game's menu on the headless desktop: opening it with Alt, mnemonics and the mouse,
// choosing, greyed items, check marks and Escape.
#include <functional>

#include "platform/window/text.h"
#include "window_fixture.h"

namespace platform::testing {
namespace {

class MenuTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = MakeWindow(true);
    menu_ = GetMenu(window_);
    ShowWindow(window_, SW_SHOW);
    Pump();
    Log().clear();
  }

  // Runs `steps` one after the other each time the open menu waits for input.
  void OnWaits(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    desk_->SetWaitHook([this] {
      if (next_ < steps_.size()) {
        steps_[next_++]();
      }
    });
  }

  void AltWith(uint8_t letter) {
    desk_->PressKey(VK_MENU);
    desk_->PressKey(letter);
    desk_->ReleaseKey(letter);
    desk_->ReleaseKey(VK_MENU);
  }

  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> ids;
    for (const Received& r : Only(WM_COMMAND)) {
      ids.push_back(LOWORD(r.wParam));
    }
    return ids;
  }

  int KeyDowns(WPARAM vk) const {
    int n = 0;
    for (const Received& r : Only(WM_KEYDOWN)) {
      n += r.wParam == vk ? 1 : 0;
    }
    return n;
  }

  // Where the bar title `index` starts and how wide it is.
  std::pair<int32_t, int32_t> BarTitle(int index) const {
    int32_t x = 0;
    for (int i = 0;; ++i) {
      char text[64];
      MENUITEMTEXT(i, text);
      const int32_t width = TextWidth(text, true) + 12;
      if (i == index) {
        return {x, width};
      }
      x += width;
    }
  }

  void MENUITEMTEXT(int index, char* out) const {
    const std::string& text = menu_->items[static_cast<size_t>(index)].text;
    std::snprintf(out, 64, "%s", text.c_str());
  }

  // The width of a dropdown listing `menu`: frame, check column, widest text, arrow column.
  static int32_t PanelWidth(HMENU menu) {
    int32_t widest = 0;
    for (const auto& item : menu->items) {
      widest = std::max(widest, TextWidth(item.text, true));
    }
    return 3 + 20 + widest + 20 + 3;
  }

  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

TEST_F(MenuTest, AltGOpensTheGameMenuAndEscapeClosesOnlyTheMenu) {
  const NativeWindowId native = window_->native;
  bool openSeen = false;
  OnWaits({[&] {
             const std::vector<Received> popups = Only(WM_INITMENUPOPUP);
             ASSERT_EQ(popups.size(), 1u);
             EXPECT_EQ(reinterpret_cast<HMENU>(popups[0].wParam), GetSubMenu(menu_, 0));
             // The dropdown lies under the first title, over the white client area.
             EXPECT_EQ(desk_->PixelAt(native, 20, 60), kFaceColour);
             openSeen = true;
             desk_->TypeKey(VK_ESCAPE);
           },
           [&] {
             EXPECT_TRUE(window_->panels.empty()) << "the first Escape closes the dropdown";
             EXPECT_TRUE(window_->inMenuLoop) << "and leaves the bar open";
             EXPECT_EQ(desk_->PixelAt(native, 20, 60), 0x00FFFFFFu);
             desk_->TypeKey(VK_ESCAPE);
           }});
  AltWith('G');
  Pump();
  EXPECT_TRUE(openSeen);
  EXPECT_EQ(next_, 2u);
  EXPECT_FALSE(window_->inMenuLoop);
  EXPECT_EQ(KeyDowns(VK_ESCAPE), 0) << "Escape in the menu never reaches the window";
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Count(WM_EXITMENULOOP), 1);

  desk_->TypeKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(KeyDowns(VK_ESCAPE), 1) << "with the menu closed, Escape reaches the window";
}

TEST_F(MenuTest, KeyboardPathsChooseTheirCommand) {
  // `alt` is the mnemonic typed with Alt first (0 for none); then the keys, one by one.
  struct Case {
    const char* what;
    uint8_t alt;
    std::vector<uint8_t> keys;
    WPARAM command;
  };
  const Case cases[] = {
      {"Alt+G, Enter", 'G', {VK_RETURN}, 40013},
      {"Alt+G, Down, Down skips the separator", 'G', {VK_DOWN, VK_DOWN, VK_RETURN}, 40001},
      {"Alt+C, Enter opens the speed submenu, Down, Enter",
       'C',
       {VK_RETURN, VK_DOWN, VK_RETURN},
       40005},
      {"Alt+C, Down, Right, Up wraps", 'C', {VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN}, 40011},
      {"Alt alone, Right, Down, Enter, Enter",
       0,
       {VK_MENU, VK_RIGHT, VK_DOWN, VK_RETURN, VK_RETURN},
       40004},
      {"F10, Left wraps to help, Enter, Enter", 0, {VK_F10, VK_LEFT, VK_RETURN, VK_RETURN}, 40002},
      {"Alt+H, then the item's mnemonic", 'H', {'D'}, 40012},
      {"Alt+C, P opens the points submenu", 'C', {'P', VK_DOWN, VK_RETURN}, 40010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    if (c.alt != 0) {
      AltWith(c.alt);
    }
    for (const uint8_t key : c.keys) {
      desk_->TypeKey(key);
    }
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{c.command});
    EXPECT_FALSE(window_->inMenuLoop);
    // The command comes once the menu has closed.
    size_t exitAt = 0, commandAt = 0;
    for (size_t i = 0; i < Log().size(); ++i) {
      if (Log()[i].message == WM_EXITMENULOOP)
        exitAt = i;
      if (Log()[i].message == WM_COMMAND)
        commandAt = i;
    }
    EXPECT_LT(exitAt, commandAt);
    EXPECT_FALSE(sawQuit_) << "the menu closed by the command, not by the end of the script";
  }
}

TEST_F(MenuTest, ClickOnGreyedItemSendsNothing) {
  EXPECT_EQ(EnableMenuItem(menu_, 40009, MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu_, 40009, MF_GRAYED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu_, 99999, MF_GRAYED), -1);
  EXPECT_EQ(GetMenuState(menu_, 40009, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

  const NativeWindowId native = window_->native;
  const auto [titleX, titleWidth] = BarTitle(1);
  const int32_t dropdownWidth = PanelWidth(GetSubMenu(menu_, 1));
  const int32_t pointsY = kMenuBarHeight + 23 + 10;  // second line of the dropdown
  const int32_t submenuX = titleX + dropdownWidth - 3;
  const int32_t submenuY = kMenuBarHeight + 23 - 3;
  OnWaits({[&] { desk_->Click(native, submenuX + 30, submenuY + 3 + 10); },  // "5" is grey
           [&] {
             EXPECT_TRUE(Commands().empty());
             EXPECT_TRUE(window_->inMenuLoop) << "the click on a greyed item changes nothing";
             desk_->Click(native, submenuX + 30, submenuY + 23 + 10);  // "10"
           }});
  desk_->Click(native, titleX + titleWidth / 2, 10);
  desk_->MoveMouse(native, titleX + 30, pointsY);
  Pump();
  EXPECT_EQ(next_, 2u);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{40010});
}

TEST_F(MenuTest, ClickOutsideClosesTheMenu) {
  const NativeWindowId native = window_->native;
  const auto [titleX, titleWidth] = BarTitle(0);
  OnWaits({[&] {
    EXPECT_EQ(window_->panels.size(), 1u);
    desk_->Click(native, 400, 300);
  }});
  desk_->Click(native, titleX + titleWidth / 2, 10);
  Pump();
  EXPECT_FALSE(window_->inMenuLoop);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 0) << "the closing click is the menu's";
}

TEST_F(MenuTest, CheckMarksFollowCheckMenuItem) {
  EXPECT_EQ(CheckMenuItem(menu_, 40005, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu_, 40005, MF_CHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu_, 40004, MF_UNCHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu_, 12345, MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuState(menu_, 40005, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu_, 40006, MF_BYCOMMAND) & MF_CHECKED, 0u);

  const NativeWindowId native = window_->native;
  const auto [titleX, titleWidth] = BarTitle(1);
  const int32_t submenuX = titleX + PanelWidth(GetSubMenu(menu_, 1)) - 3;
  const int32_t submenuY = kMenuBarHeight;  // beside the first line
  // The tick's third row starts at its left edge: 6 pixels into the check column.
  auto tickPixel = [&](int line) {
    return desk_->PixelAt(native, submenuX + 3 + 6, submenuY + 3 + 20 * line + 6 + 2);
  };
  OnWaits({[&] {
             ASSERT_EQ(window_->panels.size(), 2u);
             EXPECT_EQ(tickPixel(1), kTextColour) << "medium carries the mark";
             EXPECT_EQ(tickPixel(2), kFaceColour) << "fast does not";
             desk_->TypeKey(VK_ESCAPE);
           },
           [&] {
             CheckMenuItem(menu_, 40005, MF_UNCHECKED);
             CheckMenuItem(menu_, 40006, MF_CHECKED);
             desk_->TypeKey(VK_RETURN);  // opens the submenu again, drawn afresh
           },
           [&] {
             EXPECT_EQ(tickPixel(1), kFaceColour);
             EXPECT_EQ(tickPixel(2), kTextColour);
             desk_->TypeKey(VK_ESCAPE);
             desk_->TypeKey(VK_ESCAPE);
             desk_->TypeKey(VK_ESCAPE);
           }});
  AltWith('C');
  desk_->TypeKey(VK_RETURN);
  Pump();
  EXPECT_EQ(next_, 3u);
  EXPECT_FALSE(window_->inMenuLoop);
}

TEST_F(MenuTest, EscapeClosesOneLevelAtATimeWhilePaintsAndTimersGoOn) {
  static int timerCalls = 0;
  timerCalls = 0;
  desk_->Expose(window_->native);  // the mapping's own expose, answered by the show's paint
  Pump();
  // One tick, then the timer stops, so the virtual clock stops running on without input.
  SetTimer(window_, 1, 50, [](HWND window, UINT, UINT_PTR id, DWORD) {
    ++timerCalls;
    KillTimer(window, id);
  });
  OnWaits({[&] {
             EXPECT_EQ(window_->panels.size(), 2u);
             desk_->Expose(window_->native);
             desk_->Advance(50);
             desk_->TypeKey(VK_ESCAPE);
           },
           [&] {
             EXPECT_EQ(window_->panels.size(), 1u) << "the submenu closed, the dropdown stays";
             desk_->TypeKey(VK_ESCAPE);
           },
           [&] {
             EXPECT_EQ(window_->panels.size(), 0u);
             EXPECT_TRUE(window_->inMenuLoop);
             desk_->TypeKey(VK_ESCAPE);
           }});
  AltWith('C');
  desk_->TypeKey(VK_RETURN);
  Pump();
  EXPECT_EQ(next_, 3u);
  EXPECT_FALSE(window_->inMenuLoop);
  EXPECT_EQ(Count(WM_PAINT), 1) << "the expose was painted while the menu was open";
  EXPECT_EQ(timerCalls, 1);
  EXPECT_EQ(KeyDowns(VK_ESCAPE), 0);
}

TEST_F(MenuTest, QuitWhileTheMenuIsOpenClosesItAndEndsTheLoop) {
  OnWaits({[&] { desk_->RequestQuit(); }});
  AltWith('G');
  Pump();
  EXPECT_FALSE(window_->inMenuLoop);
  EXPECT_TRUE(sawQuit_);
}

// A title that starts past the end of a narrow window's bar once made the bar's fill write past
// the bar's pixels. Every menu, opened by keys and by the mouse, at every width up to a little
// more than the court's, must open and close again without touching memory it does not own
// (the AddressSanitizer build sees any stray write).
TEST_F(MenuTest, EveryMenuOpensAndClosesInWindowsOfEveryWidth) {
  const NativeWindowId native = window_->native;
  const char mnemonics[] = {'G', 'C', 'H'};
  const auto closeAll = [&] {
    for (int i = 0; i < 4; ++i) {
      desk_->TypeKey(VK_ESCAPE);  // a submenu, the dropdown, the bar; one more to spare
    }
  };
  for (int32_t width = 1; width <= 440; ++width) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(MoveWindow(window_, 10, 20, width, kMenuBarHeight + 50, TRUE));
    Pump();
    for (int index = 0; index < 3; ++index) {
      SCOPED_TRACE(index);
      // By keys: the title, its first item (a submenu opens on Right), then on along the bar.
      Log().clear();
      AltWith(static_cast<uint8_t>(mnemonics[index]));
      desk_->TypeKey(VK_DOWN);
      desk_->TypeKey(VK_RIGHT);
      desk_->TypeKey(VK_RIGHT);
      closeAll();
      Pump();
      ASSERT_EQ(Count(WM_ENTERMENULOOP), 1);
      ASSERT_FALSE(window_->inMenuLoop);
      ASSERT_FALSE(sawQuit_) << "the keys closed the menu";

      // By the mouse, where the title shows at all: a click on it, then onto its first item.
      const auto [x, titleWidth] = BarTitle(index);
      if (x < width) {
        const int32_t at = std::min(x + titleWidth / 2, width - 1);
        Log().clear();
        desk_->Click(native, at, 5);
        desk_->MoveMouse(native, at, kMenuBarHeight + 12);
        closeAll();
        Pump();
        ASSERT_EQ(Count(WM_ENTERMENULOOP), 1) << "the click opened the menu";
        ASSERT_FALSE(window_->inMenuLoop);
        ASSERT_FALSE(sawQuit_) << "the keys closed the menu the mouse opened";
      }
    }
    EXPECT_EQ(desk_->Window(native)->imageWidth, width);
    EXPECT_EQ(desk_->PixelAt(native, width - 1, 0), kFaceColour) << "the bar is drawn";
    EXPECT_TRUE(Commands().empty()) << "nothing was chosen";
  }
}

}  // namespace
}  // namespace platform::testing
