// SPDX-License-Identifier: GPL-3.0-or-later
// Message decoding and the registry, without any window: Dispatch needs none, and the registry
// only keeps handles.
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/WindowRegistry.h"

namespace {

using namespace platform;
using pv::Window;

// Writes down every handler call with its decoded arguments.
class Recorder final : public Window {
 public:
  ~Recorder() = default;
  // One string for each handler call, in call order: the handler's name, then its arguments
  // separated by spaces.
  std::vector<std::string> calls;
  // What OnCommand returns; a test clears it to see whether the answer changes the dispatch
  // result.
  bool commandAnswer = true;

  void Note(const std::string& call) { calls.push_back(call); }
  // N prints a value as unsigned and S as signed. The choice matters for 0xFFFF: a scroll position
  // goes through S and reads -1, while a mouse coordinate goes through N and reads 65535.
  static std::string N(uintptr_t v) { return std::to_string(v); }
  static std::string S(intptr_t v) { return std::to_string(v); }

  // The comma operator makes the note first and then yields true as the return value.
  bool OnCreate(LPARAM data) override { return Note("Create " + S(data)), true; }
  void OnShowWindow(WPARAM shown, LPARAM reason) override {
    Note("ShowWindow " + N(shown) + " " + S(reason));
  }
  void OnClose() override { Note("Close"); }
  void OnDestroy() override { Note("Destroy"); }
  void OnPaint() override { Note("Paint"); }
  void OnSetCursor(HWND w, UINT hit, UINT mouse) override {
    // The handle is printed as a number, so the table below can expect the wParam it put in, 32,
    // in the text.
    Note("SetCursor " + N(reinterpret_cast<uintptr_t>(w)) + " " + N(hit) + " " + N(mouse));
  }
  void OnMouseMove(WPARAM k, UINT x, UINT y) override { Mouse("MouseMove", k, x, y); }
  void OnLButtonDblClk(WPARAM k, UINT x, UINT y) override { Mouse("LButtonDblClk", k, x, y); }
  void OnLButtonDown(WPARAM k, UINT x, UINT y) override { Mouse("LButtonDown", k, x, y); }
  void OnLButtonUp(WPARAM k, UINT x, UINT y) override { Mouse("LButtonUp", k, x, y); }
  void OnRButtonDblClk(WPARAM k, UINT x, UINT y) override { Mouse("RButtonDblClk", k, x, y); }
  void OnRButtonDown(WPARAM k, UINT x, UINT y) override { Mouse("RButtonDown", k, x, y); }
  void OnRButtonUp(WPARAM k, UINT x, UINT y) override { Mouse("RButtonUp", k, x, y); }
  void OnSize(WPARAM type, UINT w, UINT h) override {
    Note("Size " + N(type) + " " + N(w) + " " + N(h));
  }
  void OnKeyDown(WPARAM vk, LPARAM data) override { Note("KeyDown " + N(vk) + " " + S(data)); }
  void OnKeyUp(WPARAM vk, LPARAM data) override { Note("KeyUp " + N(vk) + " " + S(data)); }
  bool OnCommand(UINT code, WPARAM command, LPARAM control) override {
    // The command is the undivided wParam, so MAKEWPARAM(1002, 1) is noted as code 1 and command
    // 65536 + 1002 = 66538.
    Note("Command " + N(code) + " " + N(command) + " " + S(control));
    return commandAnswer;
  }
  void OnTimer(UINT_PTR id) override { Note("Timer " + N(id)); }
  bool OnMciNotify(LPARAM device, WPARAM code) override {
    // The device comes from lParam and the code from wParam, so wParam 1 with lParam 9 reads
    // "MciNotify 9 1".
    return Note("MciNotify " + S(device) + " " + N(code)), true;
  }
  void OnHScroll(UINT request, int32_t pos, LPARAM bar) override {
    Note("HScroll " + N(request) + " " + S(pos) + " " + S(bar));
  }
  void OnVScroll(UINT request, int32_t pos, LPARAM bar) override {
    Note("VScroll " + N(request) + " " + S(pos) + " " + S(bar));
  }
  void OnActivate(UINT state, LPARAM other, UINT minimized) override {
    Note("Activate " + N(state) + " " + S(other) + " " + N(minimized));
  }
  void OnMenuSelect(UINT item, UINT flags, LPARAM menu) override {
    Note("MenuSelect " + N(item) + " " + N(flags) + " " + S(menu));
  }
  void Draw(HDC) override { Note("Draw"); }
  bool OnIdle() override { return Note("Idle"), true; }

 private:
  void Mouse(const char* name, WPARAM k, UINT x, UINT y) {
    Note(std::string(name) + " " + N(k) + " " + N(x) + " " + N(y));
  }
};

// Makes a distinct handle value for each number without creating a window. Zero gives the null
// handle, so usable numbers start at 1.
HWND FakeHandle(uintptr_t n) {
  return reinterpret_cast<HWND>(n * 16);
}

TEST(WindowDispatch, DecodesEachKnownMessageIntoOneHandlerCall) {
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* call;
  };
  // Packed words are split low word first: WM_SETCURSOR gives hit test 17 and mouse message 512.
  // WM_ACTIVATE puts lParam between its two halves, and the WM_MENUSELECT flags are 128 + 32768 =
  // 32896.
  const Case cases[] = {
      {WM_CREATE, 0, 77, "Create 77"},
      {WM_SHOWWINDOW, 1, 3, "ShowWindow 1 3"},
      {WM_CLOSE, 0, 0, "Close"},
      {WM_DESTROY, 0, 0, "Destroy"},
      {WM_PAINT, 0, 0, "Paint"},
      {WM_SETCURSOR, 32, MAKELPARAM(HTBOTTOMRIGHT, WM_MOUSEMOVE), "SetCursor 32 17 512"},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(431, 303), "MouseMove 1 431 303"},
      {WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 2), "LButtonDblClk 0 1 2"},
      {WM_LBUTTONDOWN, 0, MAKELPARAM(0xFFFF, 2), "LButtonDown 0 65535 2"},
      {WM_LBUTTONUP, 0, MAKELPARAM(3, 4), "LButtonUp 0 3 4"},
      {WM_RBUTTONDBLCLK, 0, MAKELPARAM(5, 6), "RButtonDblClk 0 5 6"},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8), "RButtonDown 2 7 8"},
      {WM_RBUTTONUP, 0, MAKELPARAM(9, 10), "RButtonUp 0 9 10"},
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1920, 1060), "Size 2 1920 1060"},
      {WM_KEYDOWN, VK_ESCAPE, 0x40010001, "KeyDown 27 1073807361"},
      {WM_KEYUP, 'Z', static_cast<LPARAM>(0xC02C0001u), "KeyUp 90 3224109057"},
      {WM_COMMAND, MAKEWPARAM(40013, 0), 0, "Command 0 40013 0"},
      {WM_COMMAND, MAKEWPARAM(1002, 1), 48, "Command 1 66538 48"},
      {MM_MCINOTIFY, 1, 9, "MciNotify 9 1"},
      {WM_HSCROLL, MAKEWPARAM(5, 0xFFFF), 12, "HScroll 5 -1 12"},
      {WM_VSCROLL, MAKEWPARAM(4, 0x7FFF), 0, "VScroll 4 32767 0"},
      {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 64, "Activate 2 64 1"},
      {WM_MENUSELECT, MAKEWPARAM(40004, MF_HILITE | MF_MOUSESELECT), 80,
       "MenuSelect 40004 32896 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A new recorder for each case, so exactly one entry means that this message called one
    // handler and no other.
    Recorder window;
    EXPECT_EQ(window.Dispatch(FakeHandle(1), c.message, c.wParam, c.lParam), 1);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0], c.call);
  }
}

TEST(WindowDispatch, CommandIsHandledWhateverOnCommandAnswers) {
  Recorder window;
  window.commandAnswer = false;
  // The result says that the message was decoded, not what the handler thought of it, so a false
  // answer does not turn into 0.
  EXPECT_EQ(window.Dispatch(FakeHandle(1), WM_COMMAND, 12345, 0), 1);
  EXPECT_EQ(window.HandleMessage(FakeHandle(1), WM_COMMAND, 12345, 0), 1);
  EXPECT_EQ(window.calls.size(), 2u);
}

TEST(WindowDispatch, OtherMessagesCallNothingAndReturnZero) {
  // WM_TIMER belongs here because timers do not go through Dispatch; they reach the object through
  // SharedTimerProc or HandleTimer.
  for (const UINT message : {WM_NULL, WM_MOVE, WM_TIMER, WM_CHAR, WM_SYSCOMMAND, WM_SYSKEYDOWN,
                             WM_MOUSEWHEEL, WM_ERASEBKGND, WM_INITDIALOG, WM_USER + 1}) {
    SCOPED_TRACE(message);
    Recorder window;
    EXPECT_EQ(window.Dispatch(FakeHandle(1), message, 1, 2), 0);
    EXPECT_EQ(window.HandleMessage(FakeHandle(1), message, 1, 2), 0);
    EXPECT_TRUE(window.calls.empty());
  }
}

TEST(WindowRegistry, FillsTheLowestFreeSlotAndTheHigherDoubleWins) {
  // The slot numbers used below hold only if the registry starts empty, so earlier tests must have
  // unregistered their windows.
  ASSERT_EQ(pv::RegisteredWindowCount(), 0);
  // Two objects more than there are slots. The vector is never resized, so the pointers given to
  // the registry stay valid for the whole test.
  std::vector<Recorder> objects(pv::kWindowRegistrySlots + 2);
  for (int32_t i = 0; i < pv::kWindowRegistrySlots; ++i) {
    // Slot i holds handle i + 1, because handle 0 would be null and refused. That is why handles
    // 38 and 61 stand for slots 37 and 60.
    ASSERT_TRUE(pv::RegisterWindow(FakeHandle(i + 1), &objects[i])) << i;
  }
  Recorder& late = objects[pv::kWindowRegistrySlots];
  Recorder& other = objects[pv::kWindowRegistrySlots + 1];
  EXPECT_FALSE(pv::RegisterWindow(FakeHandle(500), &late));  // the 101st
  EXPECT_EQ(pv::FindWindowObject(FakeHandle(500)), nullptr);

  // Free slots 37 and 60; the next two registrations take them in that order.
  ASSERT_TRUE(pv::UnregisterWindow(FakeHandle(38)));
  ASSERT_TRUE(pv::UnregisterWindow(FakeHandle(61)));
  // The first call removed the entry, so a second one finds nothing and says so.
  EXPECT_FALSE(pv::UnregisterWindow(FakeHandle(38)));
  ASSERT_TRUE(pv::RegisterWindow(FakeHandle(500), &late));   // slot 37
  ASSERT_TRUE(pv::RegisterWindow(FakeHandle(500), &other));  // slot 60, the same handle
  // Both freed slots are taken again, so the registry is full once more.
  EXPECT_FALSE(pv::RegisterWindow(FakeHandle(501), &late));
  // A handle may be registered twice. The lookup then gives the object in the higher slot, 60,
  // rather than the one in slot 37.
  EXPECT_EQ(pv::FindWindowObject(FakeHandle(500)), &other);
  // Unregistering frees the lower slot only; the higher entry still answers.
  ASSERT_TRUE(pv::UnregisterWindow(FakeHandle(500)));
  EXPECT_EQ(pv::FindWindowObject(FakeHandle(500)), &other);
  ASSERT_TRUE(pv::RegisterWindow(FakeHandle(502), &late));  // slot 37 again
  EXPECT_EQ(pv::FindWindowObject(FakeHandle(502)), &late);

  // All three calls turn a null handle down, so it can be neither stored nor found.
  EXPECT_FALSE(pv::RegisterWindow(nullptr, &late));
  EXPECT_FALSE(pv::UnregisterWindow(nullptr));
  EXPECT_EQ(pv::FindWindowObject(nullptr), nullptr);

  // Clears every handle used above before the objects go out of scope, so that no slot points at a
  // destroyed one. One call for handle 500 is enough, since its lower entry is already gone.
  for (int32_t i = 0; i < 600; ++i) {
    pv::UnregisterWindow(FakeHandle(i));
  }
  EXPECT_EQ(pv::RegisteredWindowCount(), 0);
}

TEST(WindowRegistry, TimerEventsReachTheRegisteredObjectOnly) {
  Recorder window;
  ASSERT_TRUE(pv::RegisterWindow(FakeHandle(7), &window));
  pv::SharedTimerProc(FakeHandle(7), WM_TIMER, 42, 1000);
  pv::SharedTimerProc(FakeHandle(8), WM_TIMER, 43, 1000);  // nobody's: dropped
  // HandleTimer is called on the object itself and needs no lookup. It passes the third argument,
  // the timer id, to OnTimer.
  EXPECT_EQ(window.HandleTimer(FakeHandle(7), WM_TIMER, 44, 0), 1);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"Timer 42", "Timer 44"}));
  // The procedure hands decoded messages to the object.
  EXPECT_EQ(pv::SharedWindowProc(FakeHandle(7), WM_KEYDOWN, VK_ESCAPE, 1), 1);
  EXPECT_EQ(window.calls.back(), "KeyDown 27 1");
  // The recorder is a local object, so its entry has to go before the test returns.
  ASSERT_TRUE(pv::UnregisterWindow(FakeHandle(7)));
}

}  // namespace
