// SPDX-License-Identifier: GPL-3.0-or-later
// Frame windows and dialogs on the headless window system: creation, the default procedure,
// cursors, closing, and opening and ending the dialog many times over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/resources/resource_table.h"
#include "platform/resources/resources.h"
#include "resources/ResourceIds.h"
#include "ui/Dialog.h"
#include "ui/FrameWindow.h"
#include "ui/WindowRegistry.h"

namespace {

using namespace platform;

// Runs frame windows and dialogs against the headless backend, which the fixture installs before
// each test along with the program instance. CreateFrame makes the window; after that, messages go
// in directly through SendMessageA, or as backend input that Pump takes from the queue. Results
// are read from Frame's counters, the backend's window list and cursor, and the window registry.
// The registry counts are exact, so a test that left a window registered would upset the ones
// after it.
constexpr int32_t kKeyHelpDialog = pv::IDD_KEY_HELP;
constexpr int32_t kCloseButton = 1002;

// Records which handlers ran and otherwise does nothing, so a count that stays at zero proves the
// message never reached the object.
class Frame final : public pv::FrameWindow {
 public:
  int32_t creates = 0;
  int32_t destroys = 0;
  int32_t keys = 0;
  int32_t draws = 0;
  std::vector<UINT_PTR> timers;
  bool OnCreate(LPARAM) override { return ++creates, true; }
  // Only a call with a device context counts as a draw.
  void Draw(HDC dc) override { draws += dc != nullptr; }
  void OnTimer(UINT_PTR id) override { timers.push_back(id); }
  void OnDestroy() override { ++destroys; }
  void OnKeyDown(WPARAM, LPARAM) override { ++keys; }
};

// Closes on its button, as the key-help dialog does.
class HelpDialog final : public pv::Dialog {
 public:
  bool OnCommand(UINT, WPARAM command, LPARAM) override {
    // OnCommand is given the whole wParam. Its high word can carry the notification code, so the
    // control id has to be taken from the low word.
    if (LOWORD(command) != kCloseButton) {
      return false;
    }
    End(0);
    return true;
  }
};

// Dispatches queued messages until none are left, including those posted by handlers on the way.
// PeekMessageA returns at once on an empty queue, so this never blocks.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class FrameDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &headless::Install();
    // Frame creation fails without the program instance, so it has to be set before any test calls
    // CreateFrame.
    pv::SetProgramInstance(GetModuleHandleA(nullptr));
  }
  void TearDown() override { pv::SetProgramInstance(nullptr); }

  // Each window registers a class of its own name, since classes outlive the test.
  bool CreateFrame(Frame* frame) {
    // Static, so the numbering runs on from one frame and one test to the next.
    static int32_t classes = 0;
    const std::string className = "Frame" + std::to_string(++classes);
    // The outer height includes the menu bar, which leaves a client area of 432 by 304.
    return frame->Create(0, className.c_str(), "Puffin Volley", WS_OVERLAPPEDWINDOW,
                         {100, 80, 432, 304 + kMenuBarHeight}, nullptr, nullptr, nullptr,
                         MAKEINTRESOURCEA(pv::IDR_MENU1), nullptr, true);
  }
  // Gives the window created last, so call it right after opening the one that is meant. At least
  // one window must exist.
  NativeWindowId NewestNativeWindow() const { return backend_->Windows().back(); }

  headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(FrameDialogTest, FrameWindowIsRegisteredAfterCreationWithItsMenu) {
  Frame frame;
  ASSERT_TRUE(CreateFrame(&frame));
  const HWND handle = frame.Handle();
  EXPECT_EQ(pv::FindWindowObject(handle), &frame);
  EXPECT_EQ(frame.creates, 0);  // WM_CREATE came before the window was registered
  EXPECT_NE(GetMenu(handle), nullptr);
  RECT client;
  ASSERT_TRUE(frame.GetClientArea(&client));
  EXPECT_EQ(client.right - client.left, 432);
  EXPECT_EQ(client.bottom - client.top, 304);

  // Decoded messages stop at the handlers; the rest get the window system's default.
  EXPECT_EQ(SendMessageA(handle, WM_KEYDOWN, 'A', 1), 1);
  EXPECT_EQ(frame.keys, 1);
  // The answers are compared with DefWindowProcA's own, so the test holds whatever values the
  // window system gives for these messages.
  EXPECT_EQ(SendMessageA(handle, WM_USER + 7, 3, 4), DefWindowProcA(handle, WM_USER + 7, 3, 4));
  EXPECT_EQ(SendMessageA(handle, WM_ERASEBKGND, 0, 0), DefWindowProcA(handle, WM_ERASEBKGND, 0, 0));
}

TEST_F(FrameDialogTest, FrameWindowNeedsTheInstanceHandle) {
  pv::SetProgramInstance(nullptr);
  Frame frame;
  // A failed creation returns false and leaves the handle null.
  EXPECT_FALSE(CreateFrame(&frame));
  EXPECT_EQ(frame.Handle(), nullptr);
}

TEST_F(FrameDialogTest, CursorFollowsTheHitTestCode) {
  Frame frame;
  ASSERT_TRUE(CreateFrame(&frame));
  struct Case {
    int hitTest;
    CursorShape shape;
  };
  const Case cases[] = {
      {HTLEFT, CursorShape::SizeWE},       {HTRIGHT, CursorShape::SizeWE},
      {HTTOP, CursorShape::SizeNS},        {HTBOTTOM, CursorShape::SizeNS},
      {HTTOPLEFT, CursorShape::SizeNWSE},  {HTBOTTOMRIGHT, CursorShape::SizeNWSE},
      {HTTOPRIGHT, CursorShape::SizeNESW}, {HTBOTTOMLEFT, CursorShape::SizeNESW},
      {HTCLIENT, CursorShape::Arrow},      {HTCAPTION, CursorShape::Arrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitTest);
    // The low word of lParam is the hit-test code and the high word the mouse message. The answer
    // is 1 for the plain arrow as well, which marks the message as handled.
    EXPECT_EQ(SendMessageA(frame.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(frame.Handle()),
                           MAKELPARAM(static_cast<WORD>(c.hitTest), WM_MOUSEMOVE)),
              1);
    EXPECT_EQ(backend_->Cursor(), c.shape);
  }
}

TEST_F(FrameDialogTest, CloseUnregistersBeforeDestroying) {
  // The two routes differ in timing: a sent WM_CLOSE is finished when SendMessageA returns, while
  // the close box needs Pump before anything can be checked.
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "WM_CLOSE");
    Frame frame;
    ASSERT_TRUE(CreateFrame(&frame));
    const HWND handle = frame.Handle();
    if (closeBox) {
      backend_->PressCloseBox(NewestNativeWindow());
      Pump();
    } else {
      EXPECT_EQ(SendMessageA(handle, WM_CLOSE, 0, 0), 1);
    }
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(frame.Handle(), nullptr);
    EXPECT_EQ(pv::FindWindowObject(handle), nullptr);
    EXPECT_EQ(frame.destroys, 0);  // WM_DESTROY found no registered object
  }
}

TEST_F(FrameDialogTest, DefaultSizeKeepsTheSizeItIsTold) {
  Frame frame;
  ASSERT_TRUE(CreateFrame(&frame));
  SendMessageA(frame.Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  // Messages queued by the resize are handled before measuring, so a size that kept changing with
  // each WM_SIZE would be caught here.
  Pump();
  RECT outer;
  ASSERT_TRUE(GetWindowRect(frame.Handle(), &outer));
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 200);  // not shrunk again by the menu bar
  EXPECT_EQ(outer.left, 100);
}

TEST_F(FrameDialogTest, DialogOpensOnceAtATime) {
  Frame owner;
  ASSERT_TRUE(CreateFrame(&owner));
  const size_t windowsBefore = backend_->Windows().size();
  HelpDialog dialog;
  EXPECT_FALSE(dialog.End(0));  // not open yet
  ASSERT_TRUE(dialog.Open(kKeyHelpDialog, owner.Handle(), true));
  const HWND first = dialog.Handle();
  // A second Open on an open dialog is refused and leaves the first window, its handle and its
  // registration as they were.
  EXPECT_FALSE(dialog.Open(kKeyHelpDialog, owner.Handle(), true));
  EXPECT_EQ(dialog.Handle(), first);
  EXPECT_EQ(backend_->Windows().size(), windowsBefore + 1);
  // The owner and the dialog take one registration each.
  EXPECT_EQ(pv::RegisteredWindowCount(), 2);
  EXPECT_EQ(pv::FindWindowObject(first), &dialog);

  // A dialog of a resource that does not exist never opens.
  HelpDialog missing;
  EXPECT_FALSE(missing.Open(999, owner.Handle(), true));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(pv::RegisteredWindowCount(), 2);
}

TEST_F(FrameDialogTest, OpeningAndEndingManyTimesKeepsTheRegistryAtTwoSlots) {
  Frame owner;
  ASSERT_TRUE(CreateFrame(&owner));
  HelpDialog dialog;
  // The remainder by 3 rotates through three ways of closing, so each runs 50 times. A
  // registration left behind by one of them would make the count at the end of that cycle 2
  // instead of 1.
  for (int32_t cycle = 0; cycle < 150; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(dialog.Open(kKeyHelpDialog, owner.Handle(), true));
    const HWND handle = dialog.Handle();
    ASSERT_EQ(pv::RegisteredWindowCount(), 2);
    switch (cycle % 3) {
      case 0:  // the close button, as the window system sends it
        SendMessageA(handle, WM_COMMAND, MAKEWPARAM(kCloseButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(handle, kCloseButton)));
        break;
      case 1:  // Enter presses the default button
        // The dialog's native window needs the focus first, so that the typed key goes to it and
        // not to the owner.
        backend_->GiveFocus(NewestNativeWindow());
        backend_->TypeKey(VK_RETURN);
        Pump();
        break;
      case 2:  // the close box
        backend_->PressCloseBox(NewestNativeWindow());
        Pump();
        break;
    }
    // Whichever way it was closed, the object must be reusable: no longer open, its window gone,
    // and only the owner still registered. The next cycle's Open depends on this.
    ASSERT_FALSE(dialog.IsOpen());
    ASSERT_FALSE(IsWindow(handle));
    ASSERT_EQ(pv::RegisteredWindowCount(), 1);
  }
  EXPECT_FALSE(dialog.End(0));
}

TEST_F(FrameDialogTest, DialogWhoseWindowWentAwayOpensAgain) {
  Frame owner;
  ASSERT_TRUE(CreateFrame(&owner));
  HelpDialog dialog;
  ASSERT_TRUE(dialog.Open(kKeyHelpDialog, owner.Handle(), true));
  // This takes the window away without going through End. Open must still work afterwards, and the
  // count of 2 shows that the old registration did not stay beside the new one.
  DestroyWindow(dialog.Handle());
  ASSERT_TRUE(dialog.Open(kKeyHelpDialog, owner.Handle(), true));
  EXPECT_EQ(pv::RegisteredWindowCount(), 2);
  // The dialog's own cursor handler leaves the cursor alone.
  backend_->SetCursorShape(CursorShape::Wait);
  // On a frame window HTLEFT would set the SizeWE cursor. Here the message is also answered with
  // 1, but the shape set just before stays.
  EXPECT_EQ(SendMessageA(dialog.Handle(), WM_SETCURSOR, 0, MAKELPARAM(HTLEFT, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(backend_->Cursor(), CursorShape::Wait);
}

TEST_F(FrameDialogTest, DestroyingAnOpenDialogTakesItsWindowDown) {
  Frame owner;
  ASSERT_TRUE(CreateFrame(&owner));
  HWND handle = nullptr;
  {
    // The inner scope destroys the dialog object while it is still open. The handle is copied to a
    // variable outside, so the window can be looked up afterwards.
    HelpDialog dialog;
    ASSERT_TRUE(dialog.Open(kKeyHelpDialog, owner.Handle(), true));
    handle = dialog.Handle();
  }
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(pv::RegisteredWindowCount(), 1);
}

TEST_F(FrameDialogTest, PaintDrawsThroughThePaintContextAndTimersReachOnTimer) {
  Frame frame;
  ASSERT_TRUE(CreateFrame(&frame));
  frame.Show();
  Pump();
  EXPECT_EQ(frame.draws, 1);  // the paint after showing
  // A WM_PAINT sent directly draws again, although nothing was invalidated in between.
  SendMessageA(frame.Handle(), WM_PAINT, 0, 0);
  EXPECT_EQ(frame.draws, 2);

  ASSERT_TRUE(frame.StartTimer(7, 100));
  // The backend's clock moves only as told, so the limit can be tested exactly: nothing after 99
  // of the 100 milliseconds, and one event with id 7 after the last one.
  backend_->Advance(99);
  Pump();
  EXPECT_TRUE(frame.timers.empty());
  backend_->Advance(1);
  Pump();
  EXPECT_EQ(frame.timers, std::vector<UINT_PTR>{7});
}

TEST_F(FrameDialogTest, NamedDialogOpensFromItsName) {
  Frame owner;
  ASSERT_TRUE(CreateFrame(&owner));
  const HMODULE module = GetModuleHandleA(nullptr);
  // The template is looked up by number before the table is replaced, because the replacement
  // lists it by name only, with -1 as its number.
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kKeyHelpDialog), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const EmbeddedResource table[] = {
      {"DIALOG", -1, "KeyHelp",
       static_cast<const unsigned char*>(LockResource(LoadResource(module, found))),
       SizeofResource(module, found)}};
  SetResourceTableForTesting(table);
  HelpDialog dialog;
  // The table spells the name "KeyHelp", so this succeeds only if names are matched without regard
  // to case.
  EXPECT_TRUE(dialog.OpenNamed("KEYHELP", owner.Handle(), true));
  // Opening by name obeys the same rule as Open: one window at a time until End.
  EXPECT_FALSE(dialog.OpenNamed("KEYHELP", owner.Handle(), true));
  EXPECT_TRUE(dialog.End(0));
  EXPECT_FALSE(dialog.OpenNamed("OTHER", owner.Handle(), true));
  SetResourceTableForTesting({});
  EXPECT_EQ(pv::RegisteredWindowCount(), 1);
}

}  // namespace
