// SPDX-License-Identifier: GPL-3.0-or-later
// Window classes and windows: creation, showing, geometry, captions, cursors, icons, the
// keyboard focus and the default window procedure.
#include "platform/window/window.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/CourtConstants.h"
#include "core/LittleEndian.h"
#include "platform/backend.h"
#include "platform/resources/resources.h"
#include "platform/window/window_system.h"

namespace platform {
namespace {

// Keeps the window state a program sees in step with the backend's native windows, behind the
// Windows calls. A class registered by name supplies the procedure, cursor, icon and background
// that CreateWindowExA copies into a new window before it sends WM_CREATE. Sizes travel both ways:
// SetGeometry pushes a request to the backend, SyncGeometry pulls in what the desktop did, and
// either can send WM_SIZE. A sent message runs program code that may destroy the window, hence the
// repeated IsLiveWindow tests. DefWindowProcA turns unhandled keys and menu-bar clicks into
// WM_SYSCOMMAND, which closes, shows or opens menus. Classes, icons and the current cursor are
// shared by all windows.
struct WindowClass {
  std::string name;
  WNDCLASSA data;
};

// Grows with each registration, so a pointer from FindClass holds only until the next
// RegisterClassA or ResetWindows.
std::vector<WindowClass> gClasses;

HCURSOR__ gArrow{CursorShape::Arrow};
HCURSOR__ gIBeam{CursorShape::IBeam};
HCURSOR__ gWait{CursorShape::Wait};
HCURSOR__ gSizeNWSE{CursorShape::SizeNWSE};
HCURSOR__ gSizeNESW{CursorShape::SizeNESW};
HCURSOR__ gSizeWE{CursorShape::SizeWE};
HCURSOR__ gSizeNS{CursorShape::SizeNS};
HCURSOR__ gSizeAll{CursorShape::SizeAll};
// What SetCursor last stored. It may be nullptr, which leaves the backend's shape as it was.
HCURSOR gCursor = &gArrow;
HICON__ gApplicationIcon;
// Icons loaded from resources, one per resource: loading the same one again gives the same icon.
std::vector<std::pair<HRSRC, std::unique_ptr<HICON__>>> gIcons;
// Indexed directly by the stock brush numbers, from WHITE_BRUSH (0) to BLACK_BRUSH (4), so the
// order must not change.
HBRUSH__ gBrushes[5] = {{0x00FFFFFF}, {0x00C0C0C0}, {0x00808080}, {0x00404040}, {0x00000000}};

// Looks a class up by name, ignoring case. A number in place of a name finds nothing, so the ATOM
// from RegisterClassA can't stand in for the name.
const WindowClass* FindClass(LPCSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name)) {
    return nullptr;
  }
  for (const WindowClass& c : gClasses) {
    if (strcasecmp(c.name.c_str(), name) == 0) {
      return &c;
    }
  }
  return nullptr;
}

// The numbers are those behind the IDC_ names; any other gives nullptr.
HCURSOR SystemCursor(uintptr_t id) {
  switch (id) {
    case 32512:
      return &gArrow;
    case 32513:
      return &gIBeam;
    case 32514:
      return &gWait;
    case 32642:
      return &gSizeNWSE;
    case 32643:
      return &gSizeNESW;
    case 32644:
      return &gSizeWE;
    case 32645:
      return &gSizeNS;
    case 32646:
      return &gSizeAll;
    default:
      return nullptr;
  }
}

// An icon resource is an 8-bit picture (a BITMAP resource's bytes) whose index 0 is see-through.
std::unique_ptr<HICON__> IconFromPicture(const uint8_t* data, uint32_t size) {
  // The fields read below reach up to byte 36, so a picture shorter than the 40-byte header is
  // refused before any of them is touched.
  if (data == nullptr || size < 40) {
    return nullptr;
  }
  const uint32_t headerSize = pv::ReadLe32(data);
  const int32_t width = static_cast<int32_t>(pv::ReadLe32(data + 4));
  const int32_t rawHeight = static_cast<int32_t>(pv::ReadLe32(data + 8));
  const uint16_t bits = pv::ReadLe16(data + 14);
  const uint32_t compression = pv::ReadLe32(data + 16);
  uint32_t colours = pv::ReadLe32(data + 32);
  // In a BITMAPINFOHEADER a colour count of 0 means the full table, which is 256 entries at 8
  // bits.
  if (colours == 0) {
    colours = 256;
  }
  // Only uncompressed 8-bit pictures up to 1024 pixels a side pass. These limits also keep the
  // negation of rawHeight and the sums below from overflowing.
  if (headerSize < 40 || headerSize > size || bits != 8 || compression != 0 || width <= 0 ||
      width > 1024 || rawHeight == 0 || rawHeight < -1024 || rawHeight > 1024 || colours > 256) {
    return nullptr;
  }
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  // Rows are padded to a multiple of 4 bytes: a width of 64 stays 64, a width of 65 takes 68.
  const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
  const uint64_t pixelsAt = uint64_t{headerSize} + uint64_t{colours} * 4;
  // The last row must end inside the resource. A 64 x 64 picture with a 40-byte header and 256
  // colours has its pixels at 40 + 1024 = 1064 and needs 1064 + 4096 = 5160 bytes.
  if (pixelsAt + stride * static_cast<uint64_t>(height) > size) {
    return nullptr;
  }
  auto icon = std::make_unique<HICON__>();
  icon->width = width;
  icon->height = height;
  icon->argb.resize(static_cast<size_t>(width) * height);
  const uint8_t* table = data + headerSize;
  for (int32_t y = 0; y < height; ++y) {
    // A positive height means the rows are stored bottom-up, so with 64 rows the top line of the
    // icon comes from row 63. A negative height means top-down.
    const int32_t row = rawHeight > 0 ? height - 1 - y : y;
    const uint8_t* src = data + pixelsAt + stride * static_cast<uint64_t>(row);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t index = src[x];
      uint32_t argb = 0;
      // An index beyond the colour table is left see-through like index 0, which also keeps the
      // lookup inside the table.
      if (index != 0 && index < colours) {
        const uint8_t* c = table + index * 4;
        // Table entries are stored blue, green, red, unused: the bytes 10 20 30 00 (hex) become
        // 0xFF302010.
        argb = 0xFF000000u | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0];
      }
      icon->argb[static_cast<size_t>(y) * width + x] = argb;
    }
  }
  return icon;
}

// Reduces a show command to what the backend can do. The commands that differ only in activation
// fall together here; Activates tells them apart.
NativeShow NativeShowFor(int command) {
  switch (command) {
    case SW_HIDE:
      return NativeShow::Hide;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      return NativeShow::Minimize;
    case SW_SHOWMAXIMIZED:
      return NativeShow::Maximize;
    case SW_RESTORE:
      return NativeShow::Restore;
    default:
      return NativeShow::Show;
  }
}

// Whether a show command also gives the window the focus. SW_SHOWMINIMIZED does, while SW_MINIMIZE
// and SW_SHOWMINNOACTIVE don't, though all three minimize.
bool Activates(int command) {
  return command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
         command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
}

// Applies a requested place, size or both. Width and height include the menu bar, while the window
// stores its client area without it: 640 x 500 with a 20-pixel bar gives a client area of 640 x
// 480.
void SetGeometry(HWND window, int x, int y, int width, int height, bool move, bool size,
                 bool repaint) {
  if (window->fullscreen) {
    // The screen stays the window's; the place and size are the ones it goes back to.
    if (move) {
      window->windowedRect.x = x;
      window->windowedRect.y = y;
    }
    if (size) {
      window->windowedRect.width = std::max(0, width);
      window->windowedRect.height = std::max(0, height);
      // An explicit size replaces the maximized state the window would otherwise go back to.
      window->windowedMaximized = false;
    }
    return;
  }
  // A move alone still hands the backend a full rectangle, so the size starts from the current one
  // with the bar added back.
  int32_t contentWidth = window->clientWidth;
  int32_t contentHeight = window->clientHeight + MenuBarHeight(window);
  if (move) {
    window->x = x;
    window->y = y;
  }
  if (size) {
    contentWidth = std::max(0, width);
    contentHeight = std::max(0, height);
  }
  if (window->native != 0) {
    CurrentBackend().SetNativeWindowRect(window->native, window->x, window->y, contentWidth,
                                         contentHeight);
  }
  const int32_t clientHeight = std::max(0, contentHeight - MenuBarHeight(window));
  // The new size is stored before WM_SIZE goes out, so a handler that asks for the client area
  // gets the new one.
  if (contentWidth != window->clientWidth || clientHeight != window->clientHeight) {
    window->clientWidth = contentWidth;
    window->clientHeight = clientHeight;
    window->barDirty = true;
    // While minimized the size is only stored. SyncGeometry counts leaving the minimized state as
    // a change and sends WM_SIZE then.
    if (!window->minimized) {
      SendMessageA(window, WM_SIZE, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(static_cast<WORD>(contentWidth), static_cast<WORD>(clientHeight)));
    }
    // A changed size needs a new picture even when the caller asked for no repaint.
    repaint = true;
  }
  // The WM_SIZE handler may have destroyed the window, so it is tested again before a paint is
  // asked for.
  if (repaint && window->visible && IsLiveWindow(window)) {
    window->paintPending = true;
  }
}

}  // namespace

// Takes over place, size and state from the native window, sending WM_SIZE only when size or state
// changed; a move alone sends nothing.
void SyncGeometry(HWND window) {
  if (!IsLiveWindow(window) || window->native == 0) {
    return;
  }
  Backend& backend = CurrentBackend();
  int32_t x = 0, y = 0, width = 0, height = 0;
  backend.GetNativeWindowRect(window->native, &x, &y, &width, &height);
  window->x = x;
  window->y = y;
  const bool minimized = backend.IsNativeWindowMinimized(window->native);
  const bool maximized = !minimized && backend.IsNativeWindowMaximized(window->native);
  // Minimizing is reported once. The client size is left alone, so the last normal size survives
  // until the window comes back.
  if (minimized) {
    if (!window->minimized) {
      window->minimized = true;
      SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    }
    return;
  }
  const int32_t clientHeight = std::max(0, height - MenuBarHeight(window));
  // Must be worked out before the two flags below are overwritten. The old minimized flag counts,
  // so restoring to the same size still sends WM_SIZE.
  const bool changed = window->minimized || maximized != window->maximized ||
                       width != window->clientWidth || clientHeight != window->clientHeight;
  window->minimized = false;
  window->maximized = maximized;
  if (!changed) {
    return;
  }
  window->clientWidth = std::max(0, width);
  window->clientHeight = clientHeight;
  window->barDirty = true;
  SendMessageA(
      window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
      MAKELPARAM(static_cast<WORD>(window->clientWidth), static_cast<WORD>(window->clientHeight)));
  if (IsLiveWindow(window) && window->visible) {
    window->paintPending = true;
  }
}

// Ends every icon handle LoadIconA made from a resource, since gIcons owns them. Existing windows
// keep their procedure and class name, which were copied at creation, and the backend isn't told
// about the cursor.
void ResetWindows() {
  gIcons.clear();
  gClasses.clear();
  gCursor = &gArrow;
}

// ---- Classes and windows ------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  // Refuses a missing, numeric or empty name and one already taken in any letter case; 0 means
  // failure.
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0' ||
      FindClass(windowClass->lpszClassName) != nullptr) {
    return 0;
  }
  // The name is copied into the entry first, so clearing the pointers next loses nothing that
  // FindClass needs.
  gClasses.push_back({windowClass->lpszClassName, *windowClass});
  gClasses.back().data.lpszClassName = nullptr;  // the caller's string may not live on
  gClasses.back().data.lpszMenuName = nullptr;
  // The first class gets 0xC001, the second 0xC002, so a success is never 0.
  return static_cast<ATOM>(0xC000 + gClasses.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE, LPVOID param) {
  const WindowClass* windowClass = FindClass(className);
  // Controls aren't made through this call, so a child style is refused as an unknown class is.
  if (windowClass == nullptr || (style & WS_CHILD) != 0) {
    return nullptr;
  }
  if (parent != nullptr && !IsLiveWindow(parent)) {
    return nullptr;
  }
  // The raw handle is kept because ownership moves into OpenNativeWindow below. Everything set up
  // to there is in place before the native window opens.
  auto owned = NewWindow();
  HWND window = owned.get();
  window->className = windowClass->name;
  window->proc = windowClass->data.lpfnWndProc;
  window->style = style;
  window->exStyle = exStyle;
  window->text = windowName != nullptr ? windowName : "";
  window->owner = parent;
  window->menu = menu;
  window->classCursor = windowClass->data.hCursor;
  window->icon = windowClass->data.hIcon;
  if (windowClass->data.hbrBackground != nullptr) {
    window->background = windowClass->data.hbrBackground->colour;
  }

  // The default place and size: the court's, centred on the screen.
  int32_t screenWidth = 0, screenHeight = 0;
  CurrentBackend().GetScreenSize(&screenWidth, &screenHeight);
  // A default width also replaces the height, whatever was passed, and below a default x also
  // replaces y. The bar is added so that the client area comes out at exactly the court's size.
  if (width == CW_USEDEFAULT) {
    width = pv::kCourtWidth;
    height = pv::kCourtHeight + MenuBarHeight(window);
  }
  if (x == CW_USEDEFAULT) {
    x = screenWidth / 2 - pv::kCourtWidth / 2;
    y = screenHeight / 2 - pv::kCourtHeight / 2;
  }
  window->x = x;
  window->y = y;
  window->clientWidth = std::max(0, width);
  window->clientHeight = std::max(0, height - MenuBarHeight(window));

  NativeFrame frame;
  frame.resizable = (style & WS_THICKFRAME) != 0;
  // The minimize and maximize boxes count only together with a system menu, as on Windows.
  frame.minimizable = (style & WS_MINIMIZEBOX) != 0 && (style & WS_SYSMENU) != 0;
  frame.maximizable = (style & WS_MAXIMIZEBOX) != 0 && (style & WS_SYSMENU) != 0;
  if (OpenNativeWindow(std::move(owned), frame) == nullptr) {
    return nullptr;
  }

  CREATESTRUCTA create;
  create.lpCreateParams = param;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  // A procedure refuses the window by answering -1. DestroyWindow then also sends WM_DESTROY and
  // destroys the menu that was passed in.
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  // The handler can destroy the window and still answer 0, so the handle is tested before it is
  // used or returned.
  if (!IsLiveWindow(window)) {
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) {
    // CREATESTRUCTA above still carried this bit. From here window->visible holds the state, and
    // ShowWindow sets it after sending WM_SHOWWINDOW.
    window->style &= ~WS_VISIBLE;
    ShowWindow(window, SW_SHOW);
  }
  return window;
}

BOOL IsWindow(HWND window) {
  return IsLiveWindow(window) ? TRUE : FALSE;
}

// Takes a window down in a fixed order: owned windows, focus, WM_DESTROY, then queue, native
// window, menu and pictures. The object itself remains, so its fields can still be read through an
// old handle.
BOOL DestroyWindow(HWND window) {
  if (!IsLiveWindow(window) || window->destroying) {
    return FALSE;
  }
  // Set before any message goes out, so a second DestroyWindow from a handler returns FALSE
  // instead of starting over.
  window->destroying = true;
  // Owned windows go first, as their owner's end takes them with it.
  const std::vector<HWND> others = LiveWindows();
  // Walks a copy of the list, as each call changes which windows are live. One destroyed along
  // with an earlier one is passed over by the IsLiveWindow test.
  for (HWND other : others) {
    if (other->owner == window && !other->isControl && IsLiveWindow(other)) {
      DestroyWindow(other);
    }
  }
  // The focus moves on while this window is still live: to its owner if that is visible, otherwise
  // to no window.
  if (FocusWindow() == window) {
    HWND next = IsLiveWindow(window->owner) && window->owner->visible ? window->owner : nullptr;
    ActivateWindow(next, true);
  }
  SendMessageA(window, WM_DESTROY, 0, 0);
  // Comes after WM_DESTROY, so the handler can still use calls that need a live window. From here
  // they all refuse this handle.
  MarkDestroyed(window);
  window->visible = false;
  // Done after the handler has run, so that messages and timers it added for this window go as
  // well.
  RemoveMessagesFor(window);
  RemoveTimersFor(window);
  for (HWND control : window->controls) {
    MarkDestroyed(control);
  }
  if (window->native != 0) {
    CurrentBackend().DestroyNativeWindow(window->native);
    window->native = 0;
  }
  if (window->menu != nullptr) {
    DestroyMenu(window->menu);  // a window's menu ends with it
    window->menu = nullptr;
  }
  // The handle stays known (never reused, so IsWindow stays false); its pictures go.
  std::vector<uint32_t>().swap(window->clientPixels);
  std::vector<uint32_t>().swap(window->barPixels);
  std::vector<uint32_t>().swap(window->dialogPixels);
  std::vector<OverlayPanel>().swap(window->panels);
  std::vector<PixelLayer>().swap(window->layers);
  return TRUE;
}

// Sends WM_SHOWWINDOW only when visibility really changes, then passes the command to the backend
// and the focus where it is due.
BOOL ShowWindow(HWND window, int command) {
  if (!IsLiveWindow(window) || window->isControl) {
    return FALSE;
  }
  const BOOL wasVisible = window->visible ? TRUE : FALSE;
  Backend& backend = CurrentBackend();
  if (command == SW_HIDE) {
    // Hiding a hidden window sends nothing and leaves the focus alone.
    if (!window->visible) {
      return FALSE;
    }
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    window->visible = false;
    backend.ShowNativeWindow(window->native, NativeShow::Hide);
    if (FocusWindow() == window) {
      HWND next = IsLiveWindow(window->owner) && window->owner->visible ? window->owner : nullptr;
      ActivateWindow(next, true);
    }
    return wasVisible;
  }
  if (!window->visible) {
    SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
    if (!IsLiveWindow(window)) {
      return FALSE;
    }
    window->visible = true;
  }
  const NativeShow how = NativeShowFor(command);
  backend.ShowNativeWindow(window->native, how);
  // Later shows skip this block, so they ask for no paint here by themselves.
  if (!window->shownOnce) {
    // The one paint after a window first appears.
    window->shownOnce = true;
    window->paintPending = true;
    window->awaitingMapExpose = true;
    window->shownAt = backend.Milliseconds();
  }
  // Minimizing, maximizing and restoring let the desktop choose the size, so it is read back here,
  // which may send WM_SIZE. A plain show leaves the size as it is.
  if (how != NativeShow::Show) {
    SyncGeometry(window);
  }
  if (Activates(command)) {
    ActivateWindow(window, true);
  }
  return wasVisible;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!IsLiveWindow(window) || window->isControl) {
    return FALSE;
  }
  SetGeometry(window, x, y, width, height, true, true, repaint != FALSE);
  return TRUE;
}

// The window to insert after is ignored, so the stacking order never changes here. If both the
// show and hide flags are given, showing wins.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  if (!IsLiveWindow(window) || window->isControl) {
    return FALSE;
  }
  // With both flags set there is nothing to apply. With SWP_NOSIZE alone the window moves and
  // width and height are ignored. Passing false for repaint still lets a real size change ask for
  // a paint.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    SetGeometry(window, x, y, width, height, (flags & SWP_NOMOVE) == 0, (flags & SWP_NOSIZE) == 0,
                false);
  }
  if ((flags & SWP_SHOWWINDOW) != 0) {
    ShowWindow(window, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
  } else if ((flags & SWP_HIDEWINDOW) != 0) {
    ShowWindow(window, SW_HIDE);
  }
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!IsLiveWindow(window) || rect == nullptr) {
    return FALSE;
  }
  *rect = RECT{};
  // A control answers with the size of its place in the dialog. A minimized window answers TRUE
  // with an empty rectangle, though its stored size is kept.
  if (window->isControl) {
    rect->right = window->controlRect.right - window->controlRect.left;
    rect->bottom = window->controlRect.bottom - window->controlRect.top;
  } else if (!window->minimized) {
    rect->right = window->clientWidth;
    rect->bottom = window->clientHeight;
  }
  return TRUE;
}

// Adds the menu bar back to the client area: at (100, 50) with a 640 x 480 client area and a
// 20-pixel bar the result is (100, 50, 740, 550).
BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!IsLiveWindow(window) || rect == nullptr || window->isControl) {
    return FALSE;
  }
  rect->left = window->x;
  rect->top = window->y;
  rect->right = window->x + window->clientWidth;
  rect->bottom = window->y + MenuBarHeight(window) + window->clientHeight;
  return TRUE;
}

BOOL IsZoomed(HWND window) {
  return IsLiveWindow(window) && window->maximized ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  return IsLiveWindow(window) && window->minimized ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR utf8) {
  if (!IsLiveWindow(window)) {
    return FALSE;
  }
  window->text = utf8 != nullptr ? utf8 : "";
  // A control's text is part of its dialog's picture, so the dialog is drawn and presented again;
  // other windows pass the text on as their native title.
  if (window->isControl) {
    HWND dialog = window->owner;
    if (IsLiveWindow(dialog)) {
      RenderDialog(dialog);
      PresentWindow(dialog);
    }
  } else if (window->native != 0) {
    CurrentBackend().SetNativeWindowTitle(window->native, window->text);
  }
  return TRUE;
}

std::string GetWindowTextUtf8(HWND window) {
  return IsLiveWindow(window) ? window->text : std::string();
}

// ---- Metrics, cursors, icons, brushes -------------------------------------------------------

int GetSystemMetrics(int index) {
  int32_t width = 0, height = 0;
  switch (index) {
    case SM_CXSCREEN:
      CurrentBackend().GetScreenSize(&width, &height);
      return width;
    case SM_CYSCREEN:
      CurrentBackend().GetScreenSize(&width, &height);
      return height;
    case SM_CYMENU:
      return kMenuBarHeight;
    case SM_CXICON:
    case SM_CYICON:
      return 64;
    case SM_MAXIMUMTOUCHES:
      return CurrentBackend().TouchPoints();
    default:
      return 0;  // frame and caption belong to the desktop
  }
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance != nullptr || name == nullptr || !IS_INTRESOURCE(name)) {
    return nullptr;  // the program carries no cursor resources
  }
  return SystemCursor(ResourceNumber(name));
}

// The backend is called only for a real change of shape. nullptr is stored without a call, so the
// next cursor set after it reaches the backend even if it has the old shape.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = gCursor;
  if (cursor != nullptr && cursor != gCursor) {
    CurrentBackend().SetCursorShape(cursor->shape);
  }
  gCursor = cursor;
  return previous;
}

// Without a module only the application icon exists. With one, the icon is found by resource, and
// a hit in gIcons returns the same handle as before.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) {
    return nullptr;
  }
  if (instance == nullptr) {
    return IS_INTRESOURCE(name) && ResourceNumber(name) == 32512 ? &gApplicationIcon : nullptr;
  }
  HRSRC resource = FindResourceA(instance, name, RT_ICON);
  if (resource == nullptr) {
    return nullptr;
  }
  for (const auto& [known, icon] : gIcons) {
    if (known == resource) {
      return icon.get();
    }
  }
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
  std::unique_ptr<HICON__> icon = IconFromPicture(data, SizeofResource(instance, resource));
  // A failed picture isn't remembered, so a later call tries it again.
  if (icon == nullptr) {
    return nullptr;
  }
  gIcons.emplace_back(resource, std::move(icon));
  // The handle points at the icon itself, not into the vector, so it stays valid as gIcons grows.
  return gIcons.back().second.get();
}

// Accepts 0 to 4, the range of gBrushes. 3 has no named constant in the header but gives the
// 0x00404040 brush.
HGDIOBJ GetStockObject(int object) {
  if (object < 0 || object > BLACK_BRUSH) {
    return nullptr;
  }
  return reinterpret_cast<HGDIOBJ>(&gBrushes[object]);
}

// ---- Focus ----------------------------------------------------------------------------------

HWND GetFocus() {
  return FocusWindow();
}

// ---- The default window procedure -----------------------------------------------------------

namespace {

// Opposite edges and corners share a two-headed arrow. The class cursor applies only over the
// client area.
HCURSOR CursorForHit(HWND window, int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return &gSizeWE;
    case HTTOP:
    case HTBOTTOM:
      return &gSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return &gSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return &gSizeNESW;
    case HTCLIENT:
      return window->classCursor != nullptr ? window->classCursor : &gArrow;
    default:
      return &gArrow;
  }
}

// Virtual key codes for digits and letters equal their upper-case ASCII codes. Lower-case ranges
// must stay out: 's' is 0x73, the code of VK_F4.
bool IsMnemonicKey(WPARAM vk) {
  return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
}

void SystemCommand(HWND window, WPARAM command, LPARAM lParam) {
  // Windows keeps the low four bits of the command for its own use, so they are masked off: 0xF063
  // counts as SC_CLOSE (0xF060).
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      SendMessageA(window, WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE:
      ShowWindow(window, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(window, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(window, SW_RESTORE);
      break;
    case SC_KEYMENU: {
      // A menu loop must not start inside another one of the same window.
      if (window->menu == nullptr || window->inMenuLoop) {
        break;
      }
      if (lParam == 0) {
        RunMenuLoop(window, 0, false, false);
        break;
      }
      // DefWindowProcA sends Alt+G as 'g', which is turned back into 'G' here. The cast to
      // unsigned char keeps toupper within its allowed range, and a negative item means no menu
      // has that letter.
      const int32_t item = MenuBarItemForMnemonic(
          window, static_cast<char>(std::toupper(static_cast<unsigned char>(lParam & 0xFF))));
      if (item >= 0) {
        RunMenuLoop(window, item, true, false);
      }
      break;
    }
    case SC_MOUSEMENU: {
      if (window->menu == nullptr || window->inMenuLoop) {
        break;
      }
      // The point is in screen coordinates and can be negative left of or above the main screen,
      // hence the signed cast: 0xFFF6 is -10, and with the window at x = -100 that is 90 from its
      // left edge.
      const int32_t x = static_cast<SHORT>(LOWORD(lParam)) - window->x;
      const int32_t y = static_cast<SHORT>(HIWORD(lParam)) - window->y;
      const int32_t item = MenuBarItemAt(window, x, y);
      if (item >= 0) {
        RunMenuLoop(window, item, true, true);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Key and menu actions are sent back to the window as WM_SYSCOMMAND rather than done here, so its
// own procedure can catch them first.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) {
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero tells the sender that the background needs no further erasing.
      return 1;
    case WM_SETCURSOR:
      // The low word holds the hit code, which is signed, as some Windows hit codes are negative.
      SetCursor(CursorForHit(window, static_cast<SHORT>(LOWORD(lParam))));
      return TRUE;
    case WM_SYSCOMMAND:
      SystemCommand(window, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // F10 also arrives as a system key without Alt, so the Alt bit is checked. Alt+F4 needs no
      // menu; a mnemonic does.
      if ((lParam & kKeyAltBit) != 0 && wParam == VK_F4) {
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if ((lParam & kKeyAltBit) != 0 && window->menu != nullptr && IsMnemonicKey(wParam)) {
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, std::tolower(static_cast<int>(wParam)));
      }
      return 0;
    case WM_SYSKEYUP:
      // The bar opens on release, because on the press of Alt it isn't known yet whether a letter
      // will follow. An lParam of 0 makes SystemCommand start at the first item.
      if (window->menu != nullptr &&
          ((wParam == VK_MENU && AltPressedAlone()) || wParam == VK_F10)) {
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTMENU)) {
        SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace platform
