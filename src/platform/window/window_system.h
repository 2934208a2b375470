#pragma once
// Inside the window system: what windows, menus, device contexts, cursors and icons are, and
// the calls its source files make of one another. Nothing outside src/platform includes this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/RgbImage.h"
#include "platform/backend.h"
#include "platform/window/dialogs.h"
#include "platform/window/keyboard.h"
#include "platform/window/menus.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/templates.h"
#include "platform/window/window.h"

struct platform::HDC__ {
  enum class Kind { Image, Window };
  Kind kind = Kind::Image;
  pv::RgbImage image;     // Kind::Image: the caller's picture
  HWND window = nullptr;  // Kind::Window: the window whose client area is drawn
  bool fromBeginPaint = false;
};

struct platform::HCURSOR__ {
  CursorShape shape = CursorShape::Arrow;
};

struct platform::HICON__ {
  std::vector<uint32_t> argb;  // empty for the system icon
  int32_t width = 0;
  int32_t height = 0;
};

struct platform::HBRUSH__ {
  uint32_t colour = 0x00FFFFFF;
};

struct platform::HMENU__ {
  struct Item {
    std::string text;
    UINT id = 0;
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED
    bool separator = false;
    HMENU popup = nullptr;
  };
  std::vector<Item> items;
  bool destroyed = false;
};

namespace platform {

// A picture laid over the window: an open dropdown or submenu.
struct OverlayPanel {
  std::vector<uint32_t> pixels;
  pv::Rect rect;  // window-content coordinates
  uint64_t version = 0;
};

}  // namespace platform

struct platform::HWND__ {
  // What the window is.
  std::string className;
  WNDPROC proc = nullptr;
  DLGPROC dialogProc = nullptr;
  bool isDialog = false;
  bool isControl = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND owner = nullptr;
  HMENU menu = nullptr;
  HCURSOR classCursor = nullptr;
  HICON icon = nullptr;
  uint32_t background = 0x00FFFFFF;
  NativeWindowId native = 0;

  // Where it is: the content's top-left on the screen, the client size below our menu bar.
  int32_t x = 0;
  int32_t y = 0;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  bool visible = false;
  bool shownOnce = false;
  // The desktop's own expose of a window it has just mapped is the first show's paint.
  bool awaitingMapExpose = false;
  uint32_t shownAt = 0;
  bool minimized = false;
  bool maximized = false;
  // Desktop fullscreen, and the place, outer size and state the window goes back to.
  bool fullscreen = false;
  pv::Rect windowedRect;
  bool windowedMaximized = false;
  // In fullscreen: the mouse at the top edge has brought the menu bar out.
  bool barRevealed = false;
  bool destroying = false;
  bool destroyed = false;

  // Painting.
  bool paintPending = false;
  bool inPaint = false;
  bool presentedInPaint = false;
  HDC__ windowDC;
  HDC__ paintDC;
  std::vector<uint32_t> clientPixels;  // the last picture stretched in, at its own size
  int32_t layerWidth = 0;
  int32_t layerHeight = 0;
  pv::Rect layerTarget;  // client coordinates
  uint64_t layerVersion = 0;
  // The veil over the presented picture (SetWindowVeil): its words, and the dimmed picture
  // with them, made again whenever a new picture comes in.
  std::string veilText;
  std::vector<uint32_t> veilPixels;
  uint64_t veilMadeFor = 0;  // the layerVersion veilPixels show; 0: none made
  uint64_t veilVersion = 0;
  std::vector<uint32_t> barPixels;
  uint64_t barVersion = 0;
  bool barDirty = true;
  std::vector<OverlayPanel> panels;
  std::vector<PixelLayer> layers;  // reused by every present

  // Dialogs and their controls.
  std::vector<HWND> controls;
  std::vector<uint32_t> dialogPixels;  // the dialog's own face, drawn by the window system
  uint64_t dialogVersion = 0;
  INT_PTR dialogResult = 0;
  bool dialogEnded = false;
  HWND focusControl = nullptr;
  int32_t controlId = 0;
  DialogControlKind controlKind = DialogControlKind::Text;
  RECT controlRect;  // in the dialog's client coordinates
  bool pressed = false;
  bool tracking = false;

  // The menu loop running for this window's bar, if any.
  bool inMenuLoop = false;
  int32_t barHighlight = -1;
};

namespace platform {

// window_system.cpp: the list of windows, the keyboard focus and the set-up every window shares.
bool IsLiveWindow(HWND window);
HWND WindowFromNative(NativeWindowId native);
// The room our menu bar takes above the client area: none for a window without a menu, and
// none in fullscreen, where the bar is drawn over the client area while it is shown.
int32_t MenuBarHeight(HWND window);
// Whether the menu bar is drawn and answers the mouse: always for a window with a menu, and in
// fullscreen only while the menu is in use or the mouse has brought it out.
bool MenuBarShown(HWND window);
// A new window of ours with its device contexts wired up, not yet in the list.
std::unique_ptr<HWND__> NewWindow();
// What the desktop's frame around a native window offers.
struct NativeFrame {
  bool resizable = false;
  bool minimizable = false;
  bool maximizable = false;
};
// Makes the native window for `window` from its place, size, caption and owner, gives it the
// window's icon and takes the window into the list; nullptr when the backend cannot make one.
HWND OpenNativeWindow(std::unique_ptr<HWND__> window, const NativeFrame& frame);
// Takes a window that has no native window of its own (a dialog control) into the list.
HWND AdoptWindow(std::unique_ptr<HWND__> window);
void MarkDestroyed(HWND window);
void ForEachWindow(void (*visit)(HWND window, void* user), void* user);
// The live windows, in creation order.
std::vector<HWND> LiveWindows();
// Makes the window the one with the keyboard focus (nullptr: none of ours has it).
void ActivateWindow(HWND window, bool tellBackend);
HWND FocusWindow();
void ResetWindowList();

// window.cpp
// Reads the native window's size and state and sends WM_SIZE (and asks for a paint) when they
// changed.
void SyncGeometry(HWND window);
void ResetWindows();

// messages.cpp
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PumpBackendEvents();
void RemoveMessagesFor(HWND window);
void RemoveTimersFor(HWND window);
void ResetMessages();
// The time until the next timer is due (0 when one is due), kWaitForever with none.
uint32_t TimeToNextTimer();
// Takes the next message as PeekMessageA would with PM_REMOVE, without waiting.
bool TakeMessage(MSG* msg);
// Waits up to timeoutMs for a message to be waiting (timers included).
void WaitForMessage(uint32_t timeoutMs);

// keyboard.cpp
void UpdateKeyState(const MSG& msg);
void ClearKeyState();
// Every key down now reads as up in GetKeyboardState until it is released: the key that chose a
// menu item (or any other the menu had) must not go on into the game.
void WithholdHeldKeys();
// True when the Alt key went down and up with no other key or click in between.
bool AltPressedAlone();
void ResetKeyboard();

// paint.cpp
void PresentWindow(HWND window);

// fullscreen.cpp
// A mouse move at content row `y`: in fullscreen, the top edge brings the menu bar out and
// leaving the bar puts it away again.
void TrackFullscreenBar(HWND window, int32_t y);

// menus.cpp
void RenderMenuBar(HWND window);
void MarkMenuChanged(HMENU menu);
// The menu loop: runs until the menu closes. `startItem` is the bar item to open (-1: the bar
// is only highlighted, for Alt or F10), `fromMouse` when a click on the bar opened it.
void RunMenuLoop(HWND window, int32_t startItem, bool openDropdown, bool fromMouse);
int32_t MenuBarItemAt(HWND window, int32_t x, int32_t y);
int32_t MenuBarItemForMnemonic(HWND window, char letter);
void ResetMenus();

// dialogs.cpp
LRESULT DialogWindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void RenderDialog(HWND dialog);

// Forgets every window, menu, timer, queued message and key state: a new backend starts afresh.
void ResetWindowSystem();

}  // namespace platform
