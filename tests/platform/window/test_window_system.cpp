// SPDX-License-Identifier: GPL-3.0-or-later
// Windows, the message queue, painting, key states, timers and joysticks on the headless
// desktop.
#include <algorithm>
#include <cstring>
#include <thread>

#include "window_fixture.h"

namespace platform::testing {
namespace {

// Drives the window layer through its Win32-style calls while desk_, a scripted desktop, plays the
// user and the backend. A typical test makes and shows a window, calls Pump to drain the start-up
// messages, acts through desk_, pumps again and reads what the window procedure recorded through
// Log, Only and Count. Input from desk_ waits in the queue until it is pumped, whereas sent
// messages, MoveWindow and stretches act at once. Later tests look at the other end: presented
// pixels, icons and cursors. Those that swap the resource table must put the real one back.
TEST_F(WindowTest, OnePaintAfterShowingAndOnePerExposeOrResize) {
  HWND window = MakeWindow(true);
  ShowWindow(window, SW_SHOW);
  ShowWindow(window, SW_SHOW);  // the game shows its window twice at start-up
  Pump();
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 1);

  desk_->Expose(window->native);  // the desktop's expose of the newly mapped window
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 1) << "the show's paint already answers the mapping";

  desk_->Expose(window->native);
  desk_->Expose(window->native);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 2) << "two exposes in one pass coalesce into one paint";

  Log().clear();
  desk_->ResizeByUser(window->native, 864, 628);
  Pump();
  const std::vector<Received> sizes = Only(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
  // The user resizes the whole native window, but the message reports the client area, without the
  // menu bar: 628 - 20 = 608 rows, packed in the high word above the width.
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(864, 628 - kMenuBarHeight));
  EXPECT_EQ(Count(WM_PAINT), 1);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 864);
  EXPECT_EQ(client.bottom, 608);
}

TEST_F(WindowTest, MinimisedWindowHasEmptyClientAndStretchScalesNothing) {
  HWND window = MakeWindow(false);
  ShowWindow(window, SW_SHOW);
  Pump();
  desk_->MinimizeByUser(window->native);
  Pump();
  // The log hasn't been cleared since the window was made, so this also proves that creating and
  // showing it sent no WM_SIZE.
  ASSERT_EQ(Only(WM_SIZE).size(), 1u);
  EXPECT_EQ(Only(WM_SIZE)[0].wParam, SIZE_MINIMIZED);
  EXPECT_TRUE(IsIconic(window));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(client.bottom, 0);

  BITMAPINFO info;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 1;
  const uint8_t bits[4] = {1, 1, 1, 1};
  const int before = desk_->Window(window->native)->presentCount;
  HDC dc = GetDC(window);
  // The result is the number of source lines drawn, so 0 here, and nothing may be presented for an
  // empty target.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 0, 0, 0, 4, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  ReleaseDC(window, dc);
  EXPECT_EQ(desk_->Window(window->native)->presentCount, before);

  desk_->RestoreByUser(window->native);
  // Restoring only queues the messages; they are delivered by the Pump below, so clearing the log
  // at this point loses none of them.
  Log().clear();
  Pump();
  EXPECT_EQ(Count(WM_SIZE), 1);
  EXPECT_EQ(Count(WM_PAINT), 1);
}

TEST_F(WindowTest, GeometryAndMetrics) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  // Frame and caption count as zero, so a window's outer size is its client area plus the menu
  // bar.
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 20);
  HWND window = MakeWindow(true, 104, 88);
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  EXPECT_EQ(outer.left, 104);
  EXPECT_EQ(outer.top, 88);
  // 304 client rows plus the 20 of the menu bar.
  EXPECT_EQ(outer.bottom - outer.top, 324);
  EXPECT_EQ(client.right, 432);
  EXPECT_EQ(client.bottom, 304);
  const headless::WindowRecord* native = desk_->Window(window->native);
  EXPECT_EQ(native->width, 432);
  EXPECT_EQ(native->height, 324);
  EXPECT_TRUE(native->params.resizable);

  SetWindowTextA(window, "Puffin Volley ( PAUSED! )");
  EXPECT_EQ(desk_->Window(window->native)->title, "Puffin Volley ( PAUSED! )");

  MoveWindow(window, 5, 6, 500, 400, TRUE);
  // No Pump comes before this check: MoveWindow must deliver WM_SIZE before it returns. Its height
  // 400 includes the bar, which leaves 380 for the client.
  ASSERT_EQ(Only(WM_SIZE).size(), 1u);
  EXPECT_EQ(Only(WM_SIZE)[0].lParam, MAKELPARAM(500, 380));
  EXPECT_EQ(desk_->Window(window->native)->x, 5);
}

TEST_F(WindowTest, KeyMessagesCarryWindowsPacking) {
  HWND window = MakeWindow(false);
  ShowWindow(window, SW_SHOW);
  Pump();
  struct Case {
    const char* what;
    bool press;
    uint8_t vk;
    uint16_t scan;
    bool extended;
    UINT message;
    WPARAM wParam;
    uint32_t lParam;
  };
  // The rows build on each other, as R must be down for its repeat and Alt must be held for the X.
  // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended
  // flag, bit 29 Alt held, bit 30 previously down and bit 31 released. Releasing R gives
  // 0x80000000 + 0x40000000 + 0x130000 + 1 = 0xC0130001. F10 is a system key even without Alt, so
  // its bit 29 stays clear.
  const Case cases[] = {
      {"press R", true, 'R', 0x13, false, WM_KEYDOWN, 'R', 0x00130001u},
      {"repeat R", true, 'R', 0x13, false, WM_KEYDOWN, 'R', 0x40130001u},
      {"release R", false, 'R', 0x13, false, WM_KEYUP, 'R', 0xC0130001u},
      {"keypad 8", true, VK_NUMPAD8, 0x48, false, WM_KEYDOWN, VK_NUMPAD8, 0x00480001u},
      {"up arrow", true, VK_UP, 0x48, true, WM_KEYDOWN, VK_UP, 0x01480001u},
      {"keypad Enter", true, VK_RETURN, 0x1C, true, WM_KEYDOWN, VK_RETURN, 0x011C0001u},
      {"left Alt", true, VK_LMENU, 0x38, false, WM_SYSKEYDOWN, VK_MENU, 0x20380001u},
      {"Alt held, X", true, 'X', 0x2D, false, WM_SYSKEYDOWN, 'X', 0x202D0001u},
      {"Alt up", false, VK_LMENU, 0x38, false, WM_SYSKEYUP, VK_MENU, 0xE0380001u},
      {"F10", true, VK_F10, 0x44, false, WM_SYSKEYDOWN, VK_F10, 0x00440001u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    if (c.press) {
      desk_->PressKey(c.vk, c.scan, c.extended);
    } else {
      desk_->ReleaseKey(c.vk, c.scan, c.extended);
    }
    Pump();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].window, window);
    EXPECT_EQ(Log()[0].message, c.message);
    EXPECT_EQ(Log()[0].wParam, c.wParam);
    // The cast keeps the low 32 bits, so a sign extended into a wider LPARAM for a release doesn't
    // spoil the comparison.
    EXPECT_EQ(static_cast<uint32_t>(Log()[0].lParam), c.lParam);
  }
}

TEST_F(WindowTest, MouseMessagesCarryClientCoordinatesAndHitTests) {
  HWND window = MakeWindow(true);
  ShowWindow(window, SW_SHOW);
  Pump();
  Log().clear();
  desk_->MoveMouse(window->native, 30, 60);
  desk_->MouseDown(window->native, 30, 60);
  Pump();
  const std::vector<Received> cursors = Only(WM_SETCURSOR);
  // The move and the press together yield a single WM_SETCURSOR, and it names the move.
  ASSERT_EQ(cursors.size(), 1u);
  EXPECT_EQ(LOWORD(cursors[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(cursors[0].lParam), WM_MOUSEMOVE);
  ASSERT_EQ(Only(WM_MOUSEMOVE).size(), 1u);
  // The desktop counts y from the top of the native window, the message from below the menu bar:
  // 60 - 20 = 40.
  EXPECT_EQ(Only(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(30, 40));
  ASSERT_EQ(Only(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Only(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(Only(WM_LBUTTONDOWN)[0].wParam & MK_LBUTTON, MK_LBUTTON);

  Log().clear();
  // At y = 5 the pointer is on the 20-row bar, so the cursor is still asked for, with the menu as
  // hit test, but no client mouse move is sent.
  desk_->MoveMouse(window->native, 30, 5);
  Pump();
  ASSERT_EQ(Only(WM_SETCURSOR).size(), 1u);
  EXPECT_EQ(LOWORD(Only(WM_SETCURSOR)[0].lParam), HTMENU);
  EXPECT_EQ(Count(WM_MOUSEMOVE), 0);
}

TEST_F(WindowTest, KeyStatesFollowRetrievedMessagesAndFocus) {
  HWND window = MakeWindow(false);
  ShowWindow(window, SW_SHOW);
  Pump();
  BYTE keys[256];
  desk_->PressKey('Z');
  desk_->PressKey(VK_NUMPAD4);
  // GetKeyboardState reflects the messages taken from the queue, not the physical key, which keeps
  // it in step with the key messages a program has handled.
  GetKeyboardState(keys);
  EXPECT_EQ(keys[static_cast<int>('Z')] & 0x80, 0) << "not down before its message is taken";
  Pump();
  GetKeyboardState(keys);
  EXPECT_EQ(keys[static_cast<int>('Z')] & 0x80, 0x80);
  EXPECT_EQ(keys[VK_NUMPAD4] & 0x80, 0x80);
  desk_->ReleaseKey('Z');
  Pump();
  GetKeyboardState(keys);
  EXPECT_EQ(keys[static_cast<int>('Z')] & 0x80, 0);
  EXPECT_EQ(keys[VK_NUMPAD4] & 0x80, 0x80);

  // The keypad key is still down. Its release may happen while another window has the focus and
  // would never be reported here, so without the reset the key would stay stuck.
  desk_->LoseFocus();
  Pump();
  EXPECT_EQ(GetFocus(), nullptr);
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_NUMPAD4] & 0x80, 0) << "every key counts as released without the focus";
  const std::vector<Received> activations = Only(WM_ACTIVATE);
  // Guards the call of back(), which is undefined on an empty vector.
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(LOWORD(activations.back().wParam), WA_INACTIVE);

  desk_->GiveFocus(window->native);
  Pump();
  EXPECT_EQ(GetFocus(), window);
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_NUMPAD4] & 0x80, 0) << "a key held elsewhere stays released";
}

LRESULT Nesting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each level adds its own depth to the result of the next send, so the sum is right only if
  // every send runs to its end before returning.
  if (message == WM_USER + 1) {
    // Sends to itself from inside its own procedure, down to depth 0.
    return wParam == 0 ? 1
                       : static_cast<LRESULT>(wParam) +
                             SendMessageA(window, WM_USER + 1, wParam - 1, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowTest, SendMessageIsSynchronousAndReentrant) {
  WNDCLASSA wc;
  wc.lpfnWndProc = Nesting;
  wc.lpszClassName = "Nesting";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0) << "a class name is registered once";
  // Registered as "Nesting" and created as "nesting": class names are matched without regard to
  // case.
  HWND window = CreateWindowExA(0, "nesting", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Depths 10 down to 1 add up to 55, and depth 0 returns 1, which makes 56.
  EXPECT_EQ(SendMessageA(window, WM_USER + 1, 10, 0), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1 + 1);
  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(window));
  // Sending to a destroyed window gives 0; had the procedure still run, depth 3 would have
  // returned 7.
  EXPECT_EQ(SendMessageA(window, WM_USER + 1, 3, 0), 0);
}

TEST_F(WindowTest, QuitEndsGetMessageAfterWaitingMessages) {
  HWND window = MakeWindow(false);
  PostMessageA(window, WM_USER + 5, 1, 2);
  PostQuitMessage(7);
  MSG msg;
  // GetMessageA returns FALSE just for WM_QUIT, so TRUE shows that the posted message came out
  // ahead of it.
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER + 5u);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);

  desk_->RequestQuit();  // SIGINT or SIGTERM
  // msg is reused and still holds exit code 7, so the zero below must have been written by this
  // second quit.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(WindowTest, CloseBoxSendsCloseAndTheDefaultDestroys) {
  HWND window = MakeWindow(false);
  ShowWindow(window, SW_SHOW);
  Pump();
  desk_->PressCloseBox(window->native);
  Pump();
  EXPECT_EQ(Count(WM_CLOSE), 1);
  EXPECT_EQ(Count(WM_DESTROY), 1);
  EXPECT_FALSE(IsWindow(window));
  // The native window must go too, not just the handle that the program sees.
  EXPECT_TRUE(desk_->Windows().empty());
}

// The timer callback receives no context pointer, so its calls are gathered in a global, which the
// test has to empty before it starts.
std::vector<std::pair<UINT_PTR, DWORD>> gTimerCalls;
void OnTimer(HWND, UINT message, UINT_PTR id, DWORD time) {
  EXPECT_EQ(message, WM_TIMER);
  gTimerCalls.push_back({id, time});
}

TEST_F(WindowTest, TimerProcedureRunsAtItsTimeAndWakesTheWait) {
  gTimerCalls.clear();
  HWND window = MakeWindow(false);
  desk_->SetClock(1000);
  // The clock stands at 1000, so the timer is first due at 1100. The 30 ms wait ends at 1030
  // without it, and the next one stops after another 70 ms rather than using up its 5000.
  ASSERT_EQ(SetTimer(window, 7, 100, OnTimer), 7u);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(timeGetTime(), 1030u);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(timeGetTime(), 1100u) << "the wait ends when the timer is due";
  // The wait only reports that the timer is due; the callback runs once its message is dispatched.
  Pump();
  ASSERT_EQ(gTimerCalls.size(), 1u);
  EXPECT_EQ(gTimerCalls[0], (std::pair<UINT_PTR, DWORD>{7, 1100}));
  Pump();
  EXPECT_EQ(gTimerCalls.size(), 1u) << "next due at 1200";
  MSG msg;
  // Nothing is waiting at 1100, so GetMessageA itself has to advance the clock to the next due
  // time, 1200.
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  DispatchMessageA(&msg);
  EXPECT_EQ(timeGetTime(), 1200u);
  ASSERT_EQ(gTimerCalls.size(), 2u);
  EXPECT_TRUE(KillTimer(window, 7));
  // This wait passes 1300, 1400 and later due times, so a timer that survived KillTimer would end
  // it early.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(gTimerCalls.size(), 2u);
}

TEST_F(WindowTest, WaitReturnsAtOnceForAWaitingEvent) {
  HWND window = MakeWindow(false);
  ShowWindow(window, SW_SHOW);
  Pump();
  const DWORD start = timeGetTime();
  desk_->PressKey('G');
  // The key press is already queued, so the wait must return without advancing the clock.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(timeGetTime(), start);
}

TEST_F(WindowTest, AnEventEndsTheWaitAsItsKindSays) {
  // The second argument selects the kind: FALSE makes an event that resets itself when a wait
  // returns for it, TRUE one that stays set until ResetEvent.
  const HANDLE once = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(once, nullptr);
  ASSERT_NE(kept, nullptr);
  // The order fixes the results below: index 0 is the manual-reset event, index 1 the auto-reset
  // one.
  const HANDLE both[] = {kept, once};
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
  // Set from another thread, as a socket's watch sets it.
  std::thread([once] { EXPECT_TRUE(SetEvent(once)); }).join();
  // The thread has been joined, so the event is set before the wait begins, and the signal must
  // not be lost for having come early.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT)
      << "the wait that returned for it cleared it";
  // A manual-reset event stays set, and the lowest set handle is the one told.
  SetEvent(once);
  SetEvent(kept);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(kept));
  // The other event was set all along, but the two waits above answered for index 0. A wait may
  // clear only the event it reports, so this one is still there to be found.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  // A waiting message comes before any event.
  HWND window = MakeWindow(false);
  SetEvent(once);
  PostMessageA(window, WM_USER, 0, 0);
  // A result equal to the first code plus the handle count means that a message is waiting, here 0
  // + 2.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
  Pump();
  // Closed, an event is no handle to wait on or set; nor was null ever one.
  EXPECT_TRUE(CloseHandle(once));
  // A single closed handle in the list fails the whole wait, although the other is still valid.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(once));
  EXPECT_FALSE(ResetEvent(once));
  EXPECT_FALSE(CloseHandle(once));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_TRUE(CloseHandle(kept));
}

TEST_F(WindowTest, JoysticksAnswerOnlyWhileConnected) {
  JOYINFOEX info;
  // The caller states the record's size, and a wrong one is refused, as the end of this test
  // shows.
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNALL | JOY_USEDEADZONE;
  JOYCAPSA caps;
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_UNPLUGGED);

  desk_->ConnectJoystick(1, 6);
  desk_->SetJoystickPosition(1, 65535, 100);
  desk_->SetJoystickButtons(1, 0b101);
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED) << "joystick 0 is still missing";
  ASSERT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.wXmin, 0u);
  EXPECT_EQ(caps.wXmax, 65535u);
  EXPECT_EQ(caps.wYmax, 65535u);
  EXPECT_EQ(caps.wNumButtons, 6u);
  ASSERT_EQ(joyGetPosEx(1, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 65535u);
  EXPECT_EQ(info.dwYpos, 100u);
  EXPECT_EQ(info.dwButtons, 0b101u);

  desk_->DisconnectJoystick(1);
  EXPECT_EQ(joyGetPosEx(1, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(info.dwXpos, 65535u) << "a failed query leaves the record alone";

  // Joystick 1 is unplugged by now, yet the answer is a parameter error, so the size is checked
  // before the connection.
  info.dwSize = 40;
  EXPECT_EQ(joyGetPosEx(1, &info), JOYERR_PARMS);
  EXPECT_EQ(joyGetPosEx(2, &info), JOYERR_PARMS);
  EXPECT_EQ(joyGetDevCapsA(0, &caps, 12), JOYERR_PARMS);
}

TEST_F(WindowTest, CapturedImageShowsMenuBarAndScaledPicture) {
  HWND window = MakeWindow(true);
  ShowWindow(window, SW_SHOW);
  // A 4 x 2 picture, indices 1 (red) on the top row, 2 (blue) below, stretched over the client.
  BITMAPINFO info;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 2;
  // Colour table entries are stored blue, green, red, so this one is red and the next blue.
  info.bmiColors[1] = {0, 0, 255, 0};
  info.bmiColors[2] = {255, 0, 0, 0};
  const uint8_t bits[8] = {2, 2, 2, 2, 1, 1, 1, 1};  // bottom-up
  HDC dc = GetDC(window);
  // Returns the 2 source lines, not the 304 rows they were spread over.
  ASSERT_EQ(StretchDIBits(dc, 0, 0, 432, 304, 0, 0, 4, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
  ReleaseDC(window, dc);
  const NativeWindowId native = window->native;
  EXPECT_EQ(desk_->Window(native)->presentCount, 1) << "each stretch presents once, at once";
  EXPECT_EQ(desk_->Window(native)->imageWidth, 432);
  EXPECT_EQ(desk_->Window(native)->imageHeight, 324);
  // The client starts below the bar at row 20, and each source line covers 304 / 2 = 152 rows: red
  // on rows 20 to 171 and blue on 172 to 323.
  EXPECT_EQ(desk_->PixelAt(native, 0, 20), 0xFF0000u);
  EXPECT_EQ(desk_->PixelAt(native, 431, 171), 0xFF0000u);
  EXPECT_EQ(desk_->PixelAt(native, 0, 172), 0x0000FFu);
  EXPECT_EQ(desk_->PixelAt(native, 431, 323), 0x0000FFu);
  // The bar: grey, with the titles' dark glyph pixels on it.
  EXPECT_EQ(desk_->PixelAt(native, 431, 0), kFaceColour);
  // Counts text pixels loosely, so that the test depends on there being titles, not on their exact
  // shapes.
  int dark = 0;
  for (int y = 0; y < kMenuBarHeight; ++y) {
    for (int x = 0; x < 200; ++x) {
      dark += desk_->PixelAt(native, x, y) == kTextColour ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 50);

  // A paint that stretches presents once; one that draws nothing still shows the bar once.
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 1);
  EXPECT_EQ(desk_->Window(native)->presentCount, 2);
}

TEST_F(WindowTest, VeilDimsThePresentedPictureAndDrawsItsWordsUntilLifted) {
  HWND window = MakeWindow(true);
  ShowWindow(window, SW_SHOW);
  // A court-sized picture: red above, light blue below.
  BITMAPINFO info;
  info.bmiHeader.biWidth = 432;
  info.bmiHeader.biHeight = 304;
  info.bmiColors[1] = {0, 0, 255, 0};
  info.bmiColors[2] = {255, 200, 100, 0};
  std::vector<uint8_t> bits(432 * 304, 2);  // bottom-up
  // Rows are stored from the bottom, so the second half of the buffer is the upper half of the
  // picture.
  std::fill(bits.begin() + 432 * 152, bits.end(), 1);
  auto stretch = [&] {
    HDC dc = GetDC(window);
    // An ASSERT inside this lambda leaves only the lambda; the test itself goes on after a
    // failure.
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 432, 304, 0, 0, 432, 304, bits.data(), &info, DIB_RGB_COLORS,
                            SRCCOPY),
              304);
    ReleaseDC(window, dc);
  };
  stretch();
  const NativeWindowId native = window->native;
  const std::vector<uint32_t> clear = desk_->Window(native)->image;

  ASSERT_TRUE(SetWindowVeil(window, "PAUSED"));
  EXPECT_EQ(desk_->PixelAt(native, 0, 20), 0x7F0000u) << "presented at once, at half brightness";
  // Each channel is halved on its own, rounding down: 0x64C8FF, which is 100, 200, 255, becomes
  // 50, 100, 127.
  EXPECT_EQ(desk_->PixelAt(native, 431, 323), 0x32647Fu);
  EXPECT_EQ(desk_->PixelAt(native, 431, 0), kFaceColour) << "the menu bar is not veiled";
  int words = 0, shadow = 0;
  for (int y = 20; y < 324; ++y) {
    for (int x = 0; x < 432; ++x) {
      // Neither halved colour is white or black, so white can only come from the words and black
      // only from their shadow.
      const uint32_t p = desk_->PixelAt(native, x, y);
      words += p == 0xFFFFFFu ? 1 : 0;
      shadow += p == 0u ? 1 : 0;
      if (p == 0xFFFFFFu) {
        // The allowed box is centred on the client area: x = 216 is half of 432, and y = 172 is
        // the bar's 20 rows plus half of 304.
        EXPECT_TRUE(x > 150 && x < 282 && y > 140 && y < 204) << x << "," << y << " off centre";
      }
    }
  }
  EXPECT_GT(words, 200) << "six letters twice the glyphs' size";
  EXPECT_GT(shadow, 100);
  EXPECT_EQ(window->clientPixels[0], 0xFF0000u) << "the picture stretched in stays as it was";

  // A new picture while veiled is veiled too; a veil with the same words changes nothing.
  info.bmiColors[1] = {0, 255, 0, 0};  // green
  stretch();
  EXPECT_EQ(desk_->PixelAt(native, 0, 20), 0x007F00u);
  // Setting the same words again must not even present, so the count is compared rather than the
  // pixels, which would look alike either way.
  const int presents = desk_->Window(native)->presentCount;
  ASSERT_TRUE(SetWindowVeil(window, "PAUSED"));
  EXPECT_EQ(desk_->Window(native)->presentCount, presents);

  ASSERT_TRUE(SetWindowVeil(window, nullptr));
  // No stretch has happened since the veil was lifted: the green must come from the undimmed
  // picture that the window keeps.
  EXPECT_EQ(desk_->PixelAt(native, 0, 20), 0x00FF00u);
  info.bmiColors[1] = {0, 0, 255, 0};
  stretch();
  EXPECT_EQ(desk_->Window(native)->image, clear) << "lifted: the picture exactly as before";

  EXPECT_FALSE(SetWindowVeil(nullptr, "PAUSED"));
  DestroyWindow(window);
  // A destroyed window is refused in the same way as a null one.
  EXPECT_FALSE(SetWindowVeil(window, "PAUSED"));
}

TEST_F(WindowTest, DamagedMenuResourceGivesNoMenu) {
  // The id isn't a number and the popup is never ended. The table entry leaves out the terminating
  // zero, as it is no part of the script. The icon below has 2 bytes, far short of its 40-byte
  // header.
  static const unsigned char kBroken[] = "POPUP \"&Game\"\n  ITEM x \"oops\"\n";
  static const unsigned char kIcon[] = {40, 0};
  const EmbeddedResource table[] = {
      {"MENU", 101, nullptr, kBroken, sizeof kBroken - 1},
      {"ICON", 102, nullptr, kIcon, sizeof kIcon},
  };
  SetResourceTableForTesting(table);
  EXPECT_EQ(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)), nullptr);
  // An id missing from the table gives null just as a damaged entry does.
  EXPECT_EQ(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)), nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102)), nullptr);
  SetResourceTableForTesting({});
}

TEST_F(WindowTest, IconResourceBecomesTheWindowIconWithIndexZeroSeeThrough) {
  // A 2 x 2 8-bit picture: bottom row indices 0 and 5, top row 5 and 0; colour 5 is red.
  std::vector<unsigned char> icon(40 + 256 * 4 + 2 * 4, 0);
  // Fills a little-endian bitmap header: header size at 0, width at 4, height at 8, planes at 12
  // and bits per pixel at 14. Each value fits one byte and the rest is already zero.
  icon[0] = 40;
  icon[4] = 2;
  icon[8] = 2;
  icon[12] = 1;
  icon[14] = 8;
  // The third byte of a colour entry is red, as the order is blue, green, red.
  icon[40 + 5 * 4 + 2] = 0xFF;
  const size_t pixels = 40 + 256 * 4;
  // Rows are padded to 4 bytes, so the top row starts at pixels + 4. These two writes set the
  // bottom right and the top left pixel.
  icon[pixels + 1] = 5;
  icon[pixels + 4] = 5;
  const EmbeddedResource table[] = {
      {"ICON", 102, nullptr, icon.data(), static_cast<uint32_t>(icon.size())},
      {"ICON", 103, nullptr, icon.data(), static_cast<uint32_t>(icon.size() - 1)},
  };
  SetResourceTableForTesting(table);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The byte missing here is mere padding of the last row, and the picture is refused all the
  // same.
  EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(103)), nullptr) << "a short picture";
  WNDCLASSA wc;
  wc.lpfnWndProc = RecordProc;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(102));
  wc.lpszClassName = "WithIcon";
  // Reset ahead of the first ASSERT, so that a failure below can't leave the test table installed
  // for later tests. The icon itself must remain usable after its resource has gone.
  SetResourceTableForTesting({});
  ASSERT_NE(wc.hIcon, nullptr);
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "WithIcon", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                nullptr, instance, nullptr);
  const headless::WindowRecord* native = desk_->Window(window->native);
  ASSERT_EQ(native->iconWidth, 2);
  // The result runs from the top row down as ARGB: index 0 becomes fully transparent, other
  // indices get alpha 0xFF.
  EXPECT_EQ(native->icon, (std::vector<uint32_t>{0xFFFF0000u, 0, 0, 0xFFFF0000u}));

  // The game's own icon: 64 x 64, see-through around the puffin.
  HICON game = LoadIconA(instance, MAKEINTRESOURCEA(102));
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game, LoadIconA(instance, MAKEINTRESOURCEA(102))) << "loaded once, shared";
  EXPECT_EQ(game->width, 64);
  EXPECT_EQ(game->height, 64);
  EXPECT_EQ(game->argb[0], 0u);
  EXPECT_GT(std::count_if(game->argb.begin(), game->argb.end(),
                          [](uint32_t p) { return (p >> 24) == 0xFF; }),
            500);
}

TEST_F(WindowTest, DamagedIconResourcesGiveNoIcon) {
  // Always allocates header, 256 colours and 64 pixels, 1128 bytes in all, whatever the header
  // claims. A case can thus contradict its data, as a width of 5000 does, and cut then takes bytes
  // off the end.
  auto picture = [](int32_t width, int32_t height, uint16_t bits, uint32_t colours, size_t cut) {
    std::vector<unsigned char> bytes(40 + 256 * 4 + 8 * 8, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    bytes[12] = 1;
    bytes[14] = static_cast<unsigned char>(bits);
    // Offset 32 holds the number of colours used; 0 stands for the full 256 of an 8-bit picture,
    // which is why the sound cases pass it.
    put32(32, colours);
    bytes.resize(bytes.size() - cut);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool loads;
  };
  // A negative height is valid and means that rows are stored from the top. The two loading cases
  // show that the builder makes acceptable pictures, so the refusals are due to the changed field.
  const Case cases[] = {
      {"sound 8 x 8", picture(8, 8, 8, 0, 0), true},
      {"top-down rows", picture(8, -8, 8, 0, 0), true},
      {"one byte short", picture(8, 8, 8, 0, 1), false},
      {"4-bit", picture(8, 8, 4, 0, 0), false},
      {"no width", picture(0, 8, 8, 0, 0), false},
      {"too wide for its bytes", picture(5000, 8, 8, 0, 0), false},
      {"more colours than 256", picture(8, 8, 8, 300, 0), false},
      {"header only", std::vector<unsigned char>(40, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EmbeddedResource table[] = {
        {"ICON", 102, nullptr, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())}};
    SetResourceTableForTesting(table);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102)) != nullptr, c.loads);
    SetResourceTableForTesting({});
    headless::Install();  // forgets the icons loaded from this table
  }
}

TEST_F(WindowTest, CursorsForHitTestsGoToTheBackend) {
  HWND window = MakeWindow(false);
  struct Case {
    int hit;
    CursorShape shape;
  };
  // The arrow comes last, so it must replace a sizing cursor and can't pass merely by being the
  // initial shape.
  const Case cases[] = {{HTLEFT, CursorShape::SizeWE},
                        {HTBOTTOM, CursorShape::SizeNS},
                        {HTTOPLEFT, CursorShape::SizeNWSE},
                        {HTTOPRIGHT, CursorShape::SizeNESW},
                        {HTCLIENT, CursorShape::Arrow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    // The low word carries the hit test and the high word the mouse message that caused the
    // request.
    SendMessageA(window, WM_SETCURSOR, 0, MAKELPARAM(static_cast<WORD>(c.hit), WM_MOUSEMOVE));
    EXPECT_EQ(desk_->Cursor(), c.shape);
  }
  // The predefined cursors are found with a null instance only; asking the program's own module
  // for the arrow gives null.
  EXPECT_NE(LoadCursorA(nullptr, IDC_SIZENESW), nullptr);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr);
}

}  // namespace
}  // namespace platform::testing
