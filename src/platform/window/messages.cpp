// SPDX-License-Identifier: GPL-3.0-or-later
// The message queue: backend events become window messages with Windows numbering and
// packing; posted messages, quit, paints and timers come out in the Windows order.
#include "platform/window/messages.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/backend.h"
#include "platform/window/window_system.h"

namespace platform {
namespace {

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  DWORD due = 0;
  TIMERPROC procedure = nullptr;
};

std::deque<MSG> gQueue;
bool gQuitPosted = false;
int gQuitCode = 0;
std::vector<Timer> gTimers;
UINT_PTR gNextTimerId = 1;
int32_t gMouseX = 0;  // last mouse position in screen coordinates
int32_t gMouseY = 0;
HWND gFocusLeaving = nullptr;  // lost the focus, and no window of ours has gained it yet

DWORD Now() {
  return CurrentBackend().Milliseconds();
}

bool Due(const Timer& timer, DWORD now) {
  return static_cast<int32_t>(now - timer.due) >= 0;
}

bool Matches(const MSG& msg, HWND window, UINT low, UINT high) {
  if (window != nullptr && msg.hwnd != window) {
    return false;
  }
  if (low == 0 && high == 0) {
    return true;
  }
  return msg.message >= low && msg.message <= high;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = Now();
  msg.pt = {gMouseX, gMouseY};
  gQueue.push_back(msg);
}

BYTE GenericKey(BYTE vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

void TranslateKey(HWND window, const BackendEvent& event) {
  if (window == nullptr || event.vk == 0) {
    return;
  }
  const BYTE vk = GenericKey(event.vk);
  const bool down = event.type == BackendEventType::KeyDown;
  const bool alt = (event.alt || vk == VK_MENU) && !event.control;
  // Alt, F10 and every key typed with Alt held are system keys, as the menu bar expects.
  const bool system = alt || vk == VK_F10;
  LPARAM lParam = 1 | (static_cast<LPARAM>(event.scanCode & 0xFF) << 16);
  if (event.extended || event.vk == VK_RMENU || event.vk == VK_RCONTROL) {
    lParam |= kKeyExtendedBit;
  }
  if (alt) {
    lParam |= kKeyAltBit;
  }
  if (!down) {
    lParam |= kKeyPreviousBit | kKeyTransitionBit;
  } else if (event.repeat) {
    lParam |= kKeyPreviousBit;
  }
  const UINT message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Post(window, message, vk, lParam);
}

WPARAM MouseKeys(const BackendEvent& event) {
  WPARAM keys = 0;
  if ((event.buttons & 1) != 0)
    keys |= MK_LBUTTON;
  if ((event.buttons & 2) != 0)
    keys |= MK_RBUTTON;
  if ((event.buttons & 4) != 0)
    keys |= MK_MBUTTON;
  if (event.shift)
    keys |= MK_SHIFT;
  if (event.control)
    keys |= MK_CONTROL;
  return keys;
}

WPARAM ButtonBit(int32_t button) {
  switch (button) {
    case 1:
      return MK_LBUTTON;
    case 2:
      return MK_MBUTTON;
    case 3:
      return MK_RBUTTON;
    default:
      return 0;
  }
}

// A button going down or up. On the menu bar only the left button counts, as a click on the
// bar; in the client area each button has its own pair of messages.
void PostButton(HWND window, int32_t button, bool down, WPARAM keys, bool onBar, LPARAM screen,
                LPARAM client) {
  if (onBar) {
    if (button == 1) {
      Post(window, down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, static_cast<WPARAM>(HTMENU), screen);
    }
    return;
  }
  struct Messages {
    UINT down, up;
  };
  const Messages messages = button == 1   ? Messages{WM_LBUTTONDOWN, WM_LBUTTONUP}
                            : button == 3 ? Messages{WM_RBUTTONDOWN, WM_RBUTTONUP}
                                          : Messages{WM_MBUTTONDOWN, WM_MBUTTONUP};
  Post(window, down ? messages.down : messages.up, keys, client);
}

void TranslateMouse(HWND window, const BackendEvent& event) {
  if (window == nullptr) {
    return;
  }
  gMouseX = window->x + event.x;
  gMouseY = window->y + event.y;
  if (event.type == BackendEventType::MouseMove) {
    TrackFullscreenBar(window, event.y);
  }
  const int32_t bar = MenuBarHeight(window);
  const bool onBar = MenuBarShown(window) && event.y < kMenuBarHeight;
  const LPARAM screen = MAKELPARAM(static_cast<WORD>(gMouseX), static_cast<WORD>(gMouseY));
  const LPARAM client = MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y - bar));
  WPARAM keys = MouseKeys(event);
  switch (event.type) {
    case BackendEventType::MouseMove: {
      const int hit = onBar ? HTMENU : HTCLIENT;
      SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                   MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
      const UINT message = onBar ? WM_NCMOUSEMOVE : WM_MOUSEMOVE;
      // Moves coalesce: only the latest position of a run of moves is kept.
      if (!gQueue.empty() && gQueue.back().hwnd == window && gQueue.back().message == message) {
        gQueue.pop_back();
      }
      Post(window, message, onBar ? static_cast<WPARAM>(HTMENU) : keys, onBar ? screen : client);
      break;
    }
    case BackendEventType::MouseDown: {
      // A click brings the keyboard focus with it, as a window manager's click-to-focus does;
      // without a window manager nothing else would move it.
      ActivateWindow(window, true);
      PostButton(window, event.button, true, keys | ButtonBit(event.button), onBar, screen, client);
      break;
    }
    case BackendEventType::MouseUp:
      PostButton(window, event.button, false, keys & ~ButtonBit(event.button), onBar, screen,
                 client);
      break;
    case BackendEventType::MouseWheel:
      Post(window, WM_MOUSEWHEEL,
           MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(event.wheel * 120)), screen);
      break;
    default:
      break;
  }
}

void Translate(const BackendEvent& event) {
  HWND window = WindowFromNative(event.window);
  switch (event.type) {
    case BackendEventType::Quit:
      // SIGINT, SIGTERM and SIGHUP end the program as the quit message does.
      gQuitPosted = true;
      gQuitCode = 0;
      break;
    case BackendEventType::Close:
      if (window != nullptr) {
        Post(window, WM_CLOSE, 0, 0);
      }
      break;
    case BackendEventType::Resized:
    case BackendEventType::Minimized:
    case BackendEventType::Maximized:
    case BackendEventType::Restored:
    case BackendEventType::Moved:
      SyncGeometry(window);
      break;
    case BackendEventType::Exposed:
      if (window == nullptr || !window->visible || window->minimized) {
        break;
      }
      // The expose that follows mapping a window is already answered by the paint after the
      // first show, which paces the fades: it asks for no second one.
      if (window->awaitingMapExpose) {
        window->awaitingMapExpose = false;
        if (Now() - window->shownAt < 1000) {
          break;
        }
      }
      window->paintPending = true;
      break;
    case BackendEventType::FocusGained:
      if (window != nullptr) {
        gFocusLeaving = nullptr;
        ActivateWindow(window, false);
      }
      break;
    case BackendEventType::FocusLost:
      // Decided once the events at hand are read: the focus may only be moving to our other
      // window, which keeps the keys held.
      if (window != nullptr && FocusWindow() == window) {
        gFocusLeaving = window;
      }
      break;
    case BackendEventType::KeyDown:
    case BackendEventType::KeyUp:
      TranslateKey(window != nullptr ? window : FocusWindow(), event);
      break;
    case BackendEventType::MouseMove:
    case BackendEventType::MouseDown:
    case BackendEventType::MouseUp:
    case BackendEventType::MouseWheel:
      TranslateMouse(window, event);
      break;
    default:
      break;
  }
}

struct PaintSearch {
  HWND filter;
  HWND found;
};

// Finds the next message; with `remove`, takes it off the queue.
bool FindMessage(MSG* msg, HWND window, UINT low, UINT high, bool remove) {
  PumpBackendEvents();
  for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
    if (Matches(*it, window, low, high)) {
      *msg = *it;
      if (remove) {
        gQueue.erase(it);
        UpdateKeyState(*msg);
      }
      return true;
    }
  }
  const DWORD now = Now();
  if (gQuitPosted && window == nullptr &&
      ((low == 0 && high == 0) || (WM_QUIT >= low && WM_QUIT <= high))) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(gQuitCode);
    msg->time = now;
    if (remove) {
      gQuitPosted = false;
    }
    return true;
  }
  if ((low == 0 && high == 0) || (WM_PAINT >= low && WM_PAINT <= high)) {
    PaintSearch search{window, nullptr};
    ForEachWindow(
        [](HWND w, void* user) {
          auto* s = static_cast<PaintSearch*>(user);
          if (s->found == nullptr && w->paintPending && w->visible && !w->isControl &&
              (s->filter == nullptr || s->filter == w)) {
            s->found = w;
          }
        },
        &search);
    if (search.found != nullptr) {
      *msg = MSG{};
      msg->hwnd = search.found;
      msg->message = WM_PAINT;
      msg->time = now;
      if (remove) {
        search.found->paintPending = false;
      }
      return true;
    }
  }
  if ((low == 0 && high == 0) || (WM_TIMER >= low && WM_TIMER <= high)) {
    for (Timer& timer : gTimers) {
      if (Due(timer, now) && (window == nullptr || timer.window == window)) {
        *msg = MSG{};
        msg->hwnd = timer.window;
        msg->message = WM_TIMER;
        msg->wParam = timer.id;
        msg->lParam = reinterpret_cast<LPARAM>(timer.procedure);
        msg->time = now;
        if (remove) {
          timer.due = now + timer.interval;
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void PumpBackendEvents() {
  Backend& backend = CurrentBackend();
  BackendEvent event;
  while (backend.PollEvent(&event)) {
    Translate(event);
  }
  if (gFocusLeaving != nullptr) {
    if (FocusWindow() == gFocusLeaving) {
      ActivateWindow(nullptr, false);
    }
    gFocusLeaving = nullptr;
  }
}

bool TakeMessage(MSG* msg) {
  return FindMessage(msg, nullptr, 0, 0, true);
}

uint32_t TimeToNextTimer() {
  const DWORD now = Now();
  uint32_t best = kWaitForever;
  for (const Timer& timer : gTimers) {
    const uint32_t left = Due(timer, now) ? 0 : timer.due - now;
    best = std::min(best, left);
  }
  return best;
}

void WaitForMessage(uint32_t timeoutMs) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
}

void RemoveMessagesFor(HWND window) {
  // Keys already typed go on to the window that has the focus now, so no key stays down in
  // the key table for want of its key-up.
  HWND focus = FocusWindow() != window ? FocusWindow() : nullptr;
  for (MSG& m : gQueue) {
    if (m.hwnd == window && m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP) {
      m.hwnd = focus;  // none: the key still reaches the key table
    }
  }
  std::erase_if(gQueue, [window](const MSG& m) { return m.hwnd == window; });
}

void RemoveTimersFor(HWND window) {
  std::erase_if(gTimers, [window](const Timer& t) { return t.window == window; });
}

void ResetMessages() {
  gQueue.clear();
  gQuitPosted = false;
  gQuitCode = 0;
  gTimers.clear();
  gNextTimerId = 1;
  gFocusLeaving = nullptr;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) {
    return 0;
  }
  if (window->isDialog) {
    return DialogWindowProcedure(window, message, wParam, lParam);
  }
  if (window->proc == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return window->proc(window, message, wParam, lParam);
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) {
    return FALSE;
  }
  return FindMessage(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE
                                                                                        : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || (window != nullptr && !IsLiveWindow(window))) {
    return -1;
  }
  while (!FindMessage(msg, window, filterMin, filterMax, true)) {
    CurrentBackend().WaitForEvent(TimeToNextTimer());
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  // Characters are not needed: the game reads keys by virtual-key code, and the menu bar takes
  // its mnemonics from the system key messages.
  return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE
                                                                                         : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) {
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    const auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    procedure(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (msg->hwnd == nullptr) {
    return 0;
  }
  return CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !IsLiveWindow(window)) {
    return FALSE;
  }
  if (message == WM_QUIT && window == nullptr) {
    gQuitPosted = true;
    gQuitCode = static_cast<int>(wParam);
    return TRUE;
  }
  Post(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  gQuitPosted = true;
  gQuitCode = exitCode;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcedure(window, message, wParam, lParam);
}

// ---- Events ---------------------------------------------------------------------------------

namespace {

struct EventObject {
  std::atomic<bool> set{false};
  bool manualReset = false;
};

// The live events. Other threads set them, so a handle is looked up under the lock and an
// event is freed only once no setter can still hold it.
std::mutex gEventsMutex;
std::vector<std::unique_ptr<EventObject>> gEvents;

EventObject* FindEvent(HANDLE handle) {
  for (const std::unique_ptr<EventObject>& event : gEvents) {
    if (event.get() == handle) {
      return event.get();
    }
  }
  return nullptr;
}

enum class Signal { Set, Clear, NoEvent };

// Whether the event is set, clearing an auto-reset one that is.
Signal TakeSignal(HANDLE handle) {
  const std::lock_guard lock(gEventsMutex);
  EventObject* event = FindEvent(handle);
  if (event == nullptr) {
    return Signal::NoEvent;
  }
  const bool set = event->manualReset ? event->set.load() : event->set.exchange(false);
  return set ? Signal::Set : Signal::Clear;
}

}  // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
  auto event = std::make_unique<EventObject>();
  event->manualReset = manualReset != FALSE;
  event->set = initialState != FALSE;
  const std::lock_guard lock(gEventsMutex);
  gEvents.push_back(std::move(event));
  return gEvents.back().get();
}

BOOL SetEvent(HANDLE handle) {
  {
    const std::lock_guard lock(gEventsMutex);
    EventObject* event = FindEvent(handle);
    if (event == nullptr) {
      return FALSE;
    }
    event->set = true;
  }
  if (HasBackend()) {
    CurrentBackend().WakeWaiter();
  }
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  const std::lock_guard lock(gEventsMutex);
  EventObject* event = FindEvent(handle);
  if (event == nullptr) {
    return FALSE;
  }
  event->set = false;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  const std::lock_guard lock(gEventsMutex);
  const auto found = std::find_if(gEvents.begin(), gEvents.end(),
                                  [handle](const auto& event) { return event.get() == handle; });
  if (found == gEvents.end()) {
    return FALSE;
  }
  gEvents.erase(found);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL, DWORD timeoutMs, DWORD) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count != 0 && handles == nullptr)) {
    return WAIT_FAILED;
  }
  Backend& backend = CurrentBackend();
  const DWORD start = backend.Milliseconds();
  MSG msg;
  for (;;) {
    if (FindMessage(&msg, nullptr, 0, 0, false)) {
      return WAIT_OBJECT_0 + count;
    }
    // Looked at after the backend's queue was read: a wake that came since is still queued
    // there, so the wait below ends at once.
    for (DWORD i = 0; i < count; ++i) {
      const Signal signal = TakeSignal(handles[i]);
      if (signal == Signal::NoEvent) {
        return WAIT_FAILED;
      }
      if (signal == Signal::Set) {
        return WAIT_OBJECT_0 + i;
      }
    }
    uint32_t wait = kWaitForever;
    if (timeoutMs != INFINITE) {
      const DWORD elapsed = backend.Milliseconds() - start;
      if (elapsed >= timeoutMs) {
        return WAIT_TIMEOUT;
      }
      wait = timeoutMs - elapsed;
    }
    backend.WaitForEvent(std::min(wait, TimeToNextTimer()));
  }
}

// ---- Timers ---------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
  if (window != nullptr && !IsLiveWindow(window)) {
    return 0;
  }
  // As on Windows, periods below 10 ms count as 10 ms.
  const UINT interval = std::max<UINT>(elapseMs, 10);
  const DWORD due = Now() + interval;
  if (window != nullptr) {
    for (Timer& timer : gTimers) {
      if (timer.window == window && timer.id == id) {
        timer.interval = interval;
        timer.due = due;
        timer.procedure = procedure;
        return id == 0 ? 1 : id;
      }
    }
  } else {
    id = gNextTimerId++;
  }
  gTimers.push_back({window, id, interval, due, procedure});
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  const auto before = gTimers.size();
  std::erase_if(gTimers, [&](const Timer& t) { return t.window == window && t.id == id; });
  // A timer message already waiting for it is dropped too.
  std::erase_if(gQueue, [&](const MSG& m) {
    return m.message == WM_TIMER && m.hwnd == window && m.wParam == id;
  });
  return gTimers.size() != before ? TRUE : FALSE;
}

}  // namespace platform
