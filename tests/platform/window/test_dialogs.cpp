// SPDX-License-Identifier: GPL-3.0-or-later
// The key-help dialog's template on the headless desktop: its window, its keys, its button and
// its close box.
#include "window_fixture.h"

namespace platform::testing {
namespace {

// Both windows' messages end up in the shared log, this one through the procedure passed to
// CreateDialogParamA. Returning 0 marks each message as not handled, so the dialog's default
// behaviour still runs; the close-box test depends on that.
INT_PTR DialogRecord(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({window, message, wParam, lParam});
  return 0;
}

class DialogTest : public WindowTest {
 public:
  // The log is emptied last, so the messages of creating and showing the main window never count
  // in a test.
  void SetUp() override {
    WindowTest::SetUp();
    main_ = MakeWindow(true);
    ShowWindow(main_, SW_SHOW);
    Pump();
    Log().clear();
  }

  // Pumps before returning, so the show, the focus change and the first paint are already done.
  // WM_INITDIALOG is still in the log afterwards; tests that count later messages clear it first.
  HWND Open(LPARAM param = 0) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(117), main_,
                                     DialogRecord, param);
    EXPECT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    Pump();
    return dialog;
  }

  // Filters by window as well as message, because the dialog and the main window share one log.
  // The result is a copy and outlives a later Log().clear().
  std::vector<Received> To(HWND window, UINT message) const {
    std::vector<Received> out;
    for (const Received& r : Log()) {
      if (r.window == window && r.message == message) {
        out.push_back(r);
      }
    }
    return out;
  }

  HWND main_ = nullptr;
};

TEST_F(DialogTest, OpensOwnedWithItsTemplateSizeAndParam) {
  HWND dialog = Open(42);
  const std::vector<Received> init = To(dialog, WM_INITDIALOG);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].lParam, 42);
  // WM_INITDIALOG carries the control due to get the focus in wParam, here the button 1002, yet
  // GetFocus below reports the dialog itself.
  EXPECT_EQ(reinterpret_cast<HWND>(init[0].wParam), GetDlgItem(dialog, 1002));
  const headless::WindowRecord* native = desk_->Window(dialog->native);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->params.owner, main_->native);
  // One dialog unit is two pixels both ways here: 256 gives 512 and 131 gives 262.
  EXPECT_EQ(native->width, 512) << "256 dialog units";
  EXPECT_EQ(native->height, 262) << "131 dialog units";
  EXPECT_EQ(native->title, "按键查看");
  EXPECT_FALSE(native->params.resizable);
  EXPECT_EQ(GetFocus(), dialog);

  // The face: grey, the default button's black outline at (199, 113) du, text in the title line.
  EXPECT_GE(native->presentCount, 1);
  EXPECT_EQ(desk_->PixelAt(dialog->native, 300, 120), kFaceColour);
  // Unit (199, 113) doubled is pixel (398, 226).
  EXPECT_EQ(desk_->PixelAt(dialog->native, 398, 226), kDarkColour);
  int ink = 0;
  // Counts text-coloured pixels in the title line instead of comparing glyphs, so the test does
  // not depend on exact letter shapes.
  for (int y = 8; y < 24; ++y) {
    for (int x = 20; x < 264; ++x) {
      ink += desk_->PixelAt(dialog->native, x, y) == kTextColour ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 40);
}

TEST_F(DialogTest, KeysGoToTheDialogWhileItHasTheFocus) {
  HWND dialog = Open();
  Log().clear();
  // Pressed and not released, so the high bit 0x80, which means held down, is still set when the
  // table is read.
  desk_->PressKey('Z');
  Pump();
  ASSERT_EQ(To(dialog, WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(To(main_, WM_KEYDOWN).empty());
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys[static_cast<int>('Z')] & 0x80, 0x80)
      << "the dialog and the main window share the key table";

  Log().clear();
  desk_->TypeKey(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(To(main_, WM_KEYDOWN).empty()) << "Escape in the dialog does not reach the game";
  ASSERT_EQ(To(dialog, WM_COMMAND).size(), 1u);
  // DialogRecord does not act on the cancel command, so the dialog stays open for the Enter check
  // that follows.
  EXPECT_EQ(LOWORD(To(dialog, WM_COMMAND)[0].wParam), IDCANCEL);

  Log().clear();
  desk_->PressKey(VK_RETURN, 0x1C, true);  // the keypad Enter
  Pump();
  ASSERT_EQ(To(dialog, WM_COMMAND).size(), 1u);
  EXPECT_EQ(To(dialog, WM_COMMAND)[0].wParam, MAKEWPARAM(1002, BN_CLICKED));
}

TEST_F(DialogTest, FocusMovingBetweenOurWindowsKeepsHeldKeys) {
  HWND dialog = Open();
  desk_->PressKey(VK_LEFT, 0x4B, true);
  Pump();
  desk_->GiveFocus(main_->native);  // the player clicks back into the game
  Pump();
  EXPECT_EQ(GetFocus(), main_);
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_LEFT] & 0x80, 0x80);
  desk_->GiveFocus(dialog->native);
  // No key-up is ever sent for the arrow: losing the focus to another program has to clear it,
  // while moving between the two windows must not.
  desk_->LoseFocus();  // then another program takes it
  Pump();
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_LEFT] & 0x80, 0);
}

// Destroys the dialog from inside its own command message, and logs nothing, so key messages in
// the log can only be the main window's.
INT_PTR EndsOnItsButton(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == 1002) {
    DestroyWindow(dialog);
  }
  return 0;
}

TEST_F(DialogTest, AClickIntoTheGameTakesTheKeysBackFromTheDialog) {
  HWND dialog = Open();
  ASSERT_EQ(GetFocus(), dialog);
  desk_->Click(main_->native, 100, 100);  // no window manager moves the focus for us
  Pump();
  EXPECT_EQ(GetFocus(), main_);
  Log().clear();
  desk_->TypeKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(To(main_, WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(To(dialog, WM_COMMAND).empty());
}

TEST_F(DialogTest, KeysTypedIntoAnEndedDialogStillReachTheKeyTable) {
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(117), main_,
                                   EndsOnItsButton, 0);
  ShowWindow(dialog, SW_SHOW);
  Pump();
  // All four key events are waiting before the pump starts. Enter's key-down ends the dialog, so
  // the rest, aimed at a window that is gone, must still update the key table or Enter and G would
  // stay held.
  desk_->PressKey(VK_RETURN);
  desk_->PressKey('G');
  desk_->ReleaseKey(VK_RETURN);
  desk_->ReleaseKey('G');
  Pump();
  EXPECT_FALSE(IsWindow(dialog));
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_RETURN] & 0x80, 0);
  EXPECT_EQ(keys[static_cast<int>('G')] & 0x80, 0);
  EXPECT_EQ(To(main_, WM_KEYUP).size(), 2u) << "the key-ups go on to the main window";
}

TEST_F(DialogTest, ClickOnTheButtonSendsItsCommand) {
  HWND dialog = Open();
  const NativeWindowId native = dialog->native;
  Log().clear();
  desk_->MoveMouse(native, 448, 240);
  desk_->MouseDown(native, 448, 240);
  // A press counts only if the button is released over the control it began on.
  desk_->MoveMouse(native, 20, 20);
  desk_->MouseUp(native, 20, 20);  // released away from it: no press
  Pump();
  EXPECT_TRUE(To(dialog, WM_COMMAND).empty());
  desk_->Click(native, 448, 240);
  Pump();
  ASSERT_EQ(To(dialog, WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(To(dialog, WM_COMMAND)[0].wParam), 1002);
}

TEST_F(DialogTest, CloseBoxSendsCloseThenCancel) {
  HWND dialog = Open();
  Log().clear();
  desk_->PressCloseBox(dialog->native);
  Pump();
  ASSERT_EQ(To(dialog, WM_CLOSE).size(), 1u);
  ASSERT_EQ(To(dialog, WM_COMMAND).size(), 1u) << "left alone, a close box means Cancel";
  EXPECT_EQ(LOWORD(To(dialog, WM_COMMAND)[0].wParam), IDCANCEL);
  EXPECT_TRUE(To(main_, WM_CLOSE).empty());
}

TEST_F(DialogTest, EndingAndDestroyingManyTimesLeavesNothingBehind) {
  for (int cycle = 0; cycle < 150; ++cycle) {
    HWND dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // A window left over from an earlier cycle would make this 3 instead of 2.
    EXPECT_EQ(desk_->Windows().size(), 2u);
    EXPECT_TRUE(EndDialog(dialog, 0));
    // EndDialog only hides the dialog; its handle and native window last until DestroyWindow, so
    // dialog->native must be read before that call.
    EXPECT_FALSE(desk_->Window(dialog->native)->visible);
    EXPECT_EQ(GetFocus(), main_) << "the focus goes back to the owner";
    EXPECT_TRUE(DestroyWindow(dialog));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(EndDialog(dialog, 0));
  }
  EXPECT_EQ(desk_->Windows().size(), 1u);
}

TEST_F(DialogTest, DestroyingTheOwnerTakesTheDialogWithIt) {
  HWND dialog = Open();
  DestroyWindow(main_);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(desk_->Windows().empty());
}

TEST_F(DialogTest, MissingOrDamagedTemplateGivesNoDialog) {
  // The header has three numbers and the caption's quote is never closed. The size leaves out the
  // terminating zero, so the parser has to stop at the given length.
  static const unsigned char kBroken[] = "DIALOG 0 0 256\nCAPTION \"x";
  const EmbeddedResource table[] = {{"DIALOG", 117, nullptr, kBroken, sizeof kBroken - 1}};
  SetResourceTableForTesting(table);
  EXPECT_EQ(
      CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(117), main_, DialogRecord, 0),
      nullptr);
  // 118 is not in the table, which covers the missing template; 117 above covers the damaged one.
  EXPECT_EQ(
      CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(118), main_, DialogRecord, 0),
      nullptr);
  SetResourceTableForTesting({});
  // Only the main window remains, so neither failed call left a half-made dialog behind.
  EXPECT_EQ(desk_->Windows().size(), 1u);
}

}  // namespace
}  // namespace platform::testing
