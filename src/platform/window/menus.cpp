// SPDX-License-Identifier: GPL-3.0-or-later
// Menus: built from the MENU resource, check marks and greyed items, our classic menu bar above
// the client area, and the menu loop that runs while a dropdown or the bar is open.
#include "platform/window/menus.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "platform/resources/resources.h"
#include "platform/window/face.h"
#include "platform/window/templates.h"
#include "platform/window/text.h"
#include "platform/window/window_system.h"

namespace platform {
namespace {

// Keeps the menus built from MENU templates, draws the bar and the open dropdowns into the
// window's pixel buffers, and runs the modal loop that drives them. This vector owns each menu,
// submenus included, and an HMENU is a raw pointer to one. DestroyMenu only marks a menu, so a
// stale handle can still be recognised until ResetMenus frees them. RunMenuLoop makes a MenuLoop
// that takes messages off the queue itself, turns keys and mouse into a stack of panels plus the
// window's barHighlight, and sends the chosen command after the menu has closed.
std::vector<std::unique_ptr<HMENU__>> gMenus;

constexpr int32_t kBarPadding = 6;   // left and right of each bar text
constexpr int32_t kItemHeight = 20;  // one line of a dropdown
constexpr int32_t kSeparatorHeight = 9;
constexpr int32_t kBorder = 3;
constexpr int32_t kCheckColumn = 20;
constexpr int32_t kArrowColumn = 20;

// Searches by address and reads the menu only once it is found in gMenus, so an unknown pointer is
// never dereferenced.
bool IsLiveMenu(HMENU menu) {
  if (menu == nullptr) {
    return false;
  }
  for (const auto& m : gMenus) {
    if (m.get() == menu) {
      return !m->destroyed;
    }
  }
  return false;
}

HMENU Build(const std::vector<MenuTemplateItem>& items) {
  gMenus.push_back(std::make_unique<HMENU__>());
  // The recursive Build calls below may reallocate gMenus. That moves the unique_ptrs but not the
  // menus they own, so this raw pointer stays valid.
  HMENU menu = gMenus.back().get();
  for (const MenuTemplateItem& t : items) {
    HMENU__::Item item;
    item.text = t.text;
    item.id = t.id;
    item.separator = t.separator;
    item.state = (t.grayed ? MF_GRAYED : 0) | (t.checked ? MF_CHECKED : 0);
    if (t.popup) {
      item.popup = Build(t.items);
    }
    menu->items.push_back(std::move(item));
  }
  return menu;
}

// By position, this looks only in the given menu and counts separators and popup titles. By
// command, it searches depth first and the first match wins; popup titles and separators are never
// matched by id. The recursion passes MF_BYCOMMAND, and a destroyed submenu is passed over by the
// IsLiveMenu test.
HMENU__::Item* FindItem(HMENU menu, UINT item, UINT flags) {
  if (!IsLiveMenu(menu)) {
    return nullptr;
  }
  if ((flags & MF_BYPOSITION) != 0) {
    return item < menu->items.size() ? &menu->items[item] : nullptr;
  }
  for (HMENU__::Item& entry : menu->items) {
    if (entry.popup != nullptr) {
      if (HMENU__::Item* found = FindItem(entry.popup, item, MF_BYCOMMAND)) {
        return found;
      }
    } else if (!entry.separator && entry.id == item) {
      return &entry;
    }
  }
  return nullptr;
}

bool Grayed(const HMENU__::Item& item) {
  return (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
}

// Greyed items count as selectable: the highlight may rest on them, and Choose is what refuses
// them.
bool Selectable(const HMENU__::Item& item) {
  return !item.separator;
}

// Repaints every window whose bar shows `menu` at its top level.
void RefreshBarsShowing(HMENU menu) {
  // The callback is a capture-free lambda, so the menu travels through the user pointer. barDirty
  // must be set before PresentWindow, because RenderMenuBar keeps its old pixels otherwise.
  ForEachWindow(
      [](HWND window, void* user) {
        if (window->menu == static_cast<HMENU>(user)) {
          window->barDirty = true;
          PresentWindow(window);
        }
      },
      menu);
}

// Tells an item of this menu from one FindItem found in a submenu: items are stored contiguously,
// so an address inside the vector's storage belongs to this level.
bool IsTopLevelItem(HMENU menu, const HMENU__::Item* item) {
  return item >= menu->items.data() && item < menu->items.data() + menu->items.size();
}

// ---- Drawing ----------------------------------------------------------------------------------

pv::RgbImage ImageOf(std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
  // The image points into the vector's own storage, so the vector must not be resized while the
  // image is in use.
  return pv::RgbImage{pixels.data(), width, height, width};
}

// Seven rows each in kCheck and kArrow; the DrawShape calls in RenderPanel pass that 7 as a
// literal, so a change in the number of rows must be made there too.
const char* const kCheck[] = {"......X", ".....XX", "X...XXX", "XX.XXX.",
                              "XXXXX..", ".XXX...", "..X...."};
const char* const kArrow[] = {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};

void DrawLabel(const pv::RgbImage& image, int32_t x, int32_t y, const std::string& text,
               bool grayed, bool selected, const pv::Rect& clip) {
  // The light copy, one pixel down and right, has to go first so that the grey text covers it and
  // looks engraved. On the selection colour a greyed label is drawn once, without the light copy.
  if (grayed && !selected) {
    DrawText(image, x + 1, y + 1, text, kHighlightColour, clip, true);
    DrawText(image, x, y, text, kGrayTextColour, clip, true);
  } else {
    DrawText(image, x, y, text,
             grayed     ? kGrayTextColour
             : selected ? kSelectedTextColour
                        : kTextColour,
             clip, true);
  }
}

// ---- The loop's panels ------------------------------------------------------------------------

struct Panel {
  HMENU menu = nullptr;
  int32_t selected = -1;
  // In window coordinates with y = 0 at the top of the menu bar, not of the client area; Mouse
  // converts to the same space.
  pv::Rect rect;
  // Parallel to menu->items: RenderPanel and ItemAt index both with the same i.
  std::vector<int32_t> tops;  // item tops inside the panel
};

int32_t ItemHeight(const HMENU__::Item& item) {
  return item.separator ? kSeparatorHeight : kItemHeight;
}

// Stacks the items from the top border down and makes the panel as wide as its widest text. For an
// item, a separator and an item the tops are 3, 23 and 32, and the height is 52 + 3 = 55; a widest
// text of 60 gives a width of 3 + 20 + 60 + 20 + 3 = 106.
Panel LayoutPanel(HMENU menu, int32_t x, int32_t y) {
  Panel panel;
  panel.menu = menu;
  int32_t textWidth = 0;
  int32_t top = kBorder;
  for (const HMENU__::Item& item : menu->items) {
    panel.tops.push_back(top);
    top += ItemHeight(item);
    if (!item.separator) {
      textWidth = std::max(textWidth, TextWidth(item.text, true));
    }
  }
  panel.rect = {x, y, kBorder + kCheckColumn + textWidth + kArrowColumn + kBorder, top + kBorder};
  return panel;
}

void RenderPanel(const Panel& panel, OverlayPanel* out) {
  const int32_t w = panel.rect.width, h = panel.rect.height;
  out->rect = panel.rect;
  out->pixels.assign(static_cast<size_t>(w) * h, kFaceColour);
  ++out->version;
  const pv::RgbImage image = ImageOf(out->pixels, w, h);
  // The classic raised frame: light and white at the top left, black and grey at the bottom right.
  Frame(image, 0, 0, w, h, kFaceColour, kDarkColour);
  Frame(image, 1, 1, w - 2, h - 2, kHighlightColour, kShadowColour);
  const pv::Rect clip{0, 0, w, h};
  for (size_t i = 0; i < panel.menu->items.size(); ++i) {
    const HMENU__::Item& item = panel.menu->items[i];
    const int32_t top = panel.tops[i];
    if (item.separator) {
      // A dark line with a light one directly below reads as a groove, placed near the middle of
      // the 9-pixel row.
      Fill(image, kBorder, top + 3, w - 2 * kBorder, 1, kShadowColour);
      Fill(image, kBorder, top + 4, w - 2 * kBorder, 1, kHighlightColour);
      continue;
    }
    const bool selected = static_cast<int32_t>(i) == panel.selected;
    // The check mark and the arrow follow the label's colours: grey wins over selected.
    const uint32_t ink = Grayed(item) ? kGrayTextColour
                         : selected   ? kSelectedTextColour
                                      : kTextColour;
    if (selected) {
      Fill(image, kBorder, top, w - 2 * kBorder, kItemHeight, kSelectionColour);
    }
    if ((item.state & MF_CHECKED) != 0) {
      DrawShape(image, kBorder + 6, top + 6, kCheck, 7, ink);
    }
    DrawLabel(image, kBorder + kCheckColumn, top + 2, item.text, Grayed(item), selected, clip);
    if (item.popup != nullptr) {
      DrawShape(image, w - kBorder - 10, top + 6, kArrow, 7, ink);
    }
  }
}

struct BarItem {
  int32_t x = 0;
  int32_t width = 0;
};

// Titles lie edge to edge from x = 0, each as wide as its text plus 12. Texts of 20 and 30 give
// {0, 32} and {32, 42}. Drawing, hit testing and dropdown placement all use this layout, so they
// agree.
std::vector<BarItem> LayoutBar(HMENU menu) {
  std::vector<BarItem> items;
  int32_t x = 0;
  for (const HMENU__::Item& item : menu->items) {
    const int32_t width = TextWidth(item.text, true) + 2 * kBarPadding;
    items.push_back({x, width});
    x += width;
  }
  return items;
}

// Gives -1 for a menu that is empty or holds only separators; Select takes that as no highlight.
int32_t FirstSelectable(HMENU menu) {
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (Selectable(menu->items[i])) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// One menu session for one window. panels_ is a stack: the first entry is the dropdown under the
// bar, each later one a submenu of the panel before it, and an empty stack means only the bar is
// active. Input handlers change panels_, barHighlight, done_ and command_; Show then draws the
// result. The messages sent along the way run the window's procedure, which may destroy the window
// or the menu, hence the repeated Alive tests.
class MenuLoop {
 public:
  MenuLoop(HWND window, bool fromMouse) : window_(window), bar_(window->menu), mouse_(fromMouse) {}

  void Run(int32_t startItem, bool openDropdown) {
    // Set before the first message goes out, so that a handler calling RunMenuLoop for this window
    // returns at once instead of nesting a second loop.
    window_->inMenuLoop = true;
    SendMessageA(window_, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(window_, WM_INITMENU, reinterpret_cast<WPARAM>(bar_), 0);
    if (Alive()) {
      // A dropdown opened from the keyboard starts with its first item highlighted; one opened
      // with the mouse waits for the pointer.
      HighlightBar(startItem, openDropdown, !mouse_);
      Show();
      Loop();
    }
    Finish();
  }

 private:
  // The window is tested first because its menu field may be read only while it lives. The last
  // test ends the session when the window has been given another menu.
  bool Alive() const { return IsLiveWindow(window_) && IsLiveMenu(bar_) && window_->menu == bar_; }

  void Loop() {
    while (!done_) {
      if (!Alive() || FocusWindow() != window_ || window_->minimized) {
        return;  // the window went away or lost the keyboard: the menu closes
      }
      MSG msg;
      if (!TakeMessage(&msg)) {
        // The wait only looks at the queue and removes nothing, so the next round takes the
        // message after testing again that the menu may stay open.
        WaitForMessage(INFINITE);
        continue;
      }
      if (msg.message == WM_QUIT) {
        // Taking WM_QUIT cleared the posted flag. Posting it again lets the caller's own message
        // loop see it and end too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        Key(static_cast<BYTE>(msg.wParam), (msg.lParam & kKeyPreviousBit) != 0);
      } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
                 msg.message == WM_SYSCHAR) {
        // Taken by the menu; the key table has followed them.
      } else if (IsMouse(msg.message)) {
        Mouse(msg);
      } else {
        // Paints, timers and other windows' messages keep running while the menu is open. They
        // skip Show, since they are not menu input.
        DispatchMessageA(&msg);
        continue;
      }
      Show();
    }
  }

  void Finish() {
    // The keys the menu took are the menu's until they are let go: the Return that chose an
    // item is no power hit.
    WithholdHeldKeys();
    if (IsLiveWindow(window_)) {
      // Cleared before the closing messages are sent, so a handler of WM_EXITMENULOOP or
      // WM_COMMAND can start a new menu loop.
      window_->inMenuLoop = false;
      window_->barHighlight = -1;
      window_->barDirty = true;
      window_->panels.clear();
      PresentWindow(window_);
      // Flags of 0xFFFF with a null menu are the Windows sign that the menu has closed, so a
      // program can clear its help text.
      SendMessageA(window_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
      SendMessageA(window_, WM_EXITMENULOOP, FALSE, 0);
      // The command goes out once the menu has gone from the screen.
      if (command_ != 0 && IsLiveWindow(window_)) {
        // A high word of 0 marks the command as coming from a menu.
        SendMessageA(window_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command_), 0), 0);
      }
    }
  }

  static bool IsMouse(UINT message) {
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONDOWN ||
           message == WM_LBUTTONUP || message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONUP ||
           message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
           message == WM_MBUTTONUP || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
           message == WM_MOUSEWHEEL;
  }

  // ---- State changes

  void SelectBar(int32_t item, bool mouse) {
    window_->barHighlight = item;
    window_->barDirty = true;
    const HMENU__::Item& entry = bar_->items[static_cast<size_t>(item)];
    UINT flags = MF_HILITE | (entry.popup != nullptr ? MF_POPUP : 0) | entry.state;
    if (mouse) {
      flags |= MF_MOUSESELECT;
    }
    // A title with a popup is named by its position, one without by its id. An ungreyed popup
    // title at position 2 gives a low word of 2 and flags of 0x80 | 0x10 = 0x90, or 0x8090 when
    // the mouse did it.
    SendMessageA(window_, WM_MENUSELECT,
                 MAKEWPARAM(static_cast<WORD>(entry.popup != nullptr ? item : entry.id),
                            static_cast<WORD>(flags)),
                 reinterpret_cast<LPARAM>(bar_));
  }

  void HighlightBar(int32_t item, bool open, bool selectFirst) {
    if (bar_->items.empty()) {
      done_ = true;
      return;
    }
    // Out-of-range starts are pulled in: with three titles, 5 becomes 2 and -1 becomes 0.
    item = std::clamp(item, 0, static_cast<int32_t>(bar_->items.size()) - 1);
    panels_.clear();
    SelectBar(item, mouse_);
    if (open) {
      OpenDropdown(selectFirst);
    }
  }

  void OpenDropdown(bool selectFirst) {
    const int32_t item = window_->barHighlight;
    HMENU popup = bar_->items[static_cast<size_t>(item)].popup;
    // A title without a popup just stays highlighted.
    if (popup == nullptr) {
      return;
    }
    const std::vector<BarItem> layout = LayoutBar(bar_);
    Open(popup, item, layout[static_cast<size_t>(item)].x, kMenuBarHeight, selectFirst);
  }

  void Open(HMENU popup, int32_t index, int32_t x, int32_t y, bool selectFirst) {
    // Sent before the layout so that the program can check or grey items first. The handler may
    // also destroy the window or the popup, so both are tested again before either is used.
    SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                 MAKELPARAM(static_cast<WORD>(index), FALSE));
    if (!Alive() || !IsLiveMenu(popup)) {
      return;
    }
    Panel panel = LayoutPanel(popup, x, y);
    // Keep the panel inside the window: a submenu that would leave it opens to the left.
    if (panel.rect.x + panel.rect.width > window_->clientWidth && !panels_.empty()) {
      // With a window 300 wide, a parent at x = 150 that is 100 wide and a submenu of 106, the
      // submenu would start at 247 and end at 353; it goes to 150 - 106 + 3 = 47 instead.
      panel.rect.x = panels_.back().rect.x - panel.rect.width + kBorder;
    }
    // A first dropdown slides left just far enough: at x = 250 and 106 wide in a window of 300 it
    // moves to 194. A panel wider than the window starts at 0 and loses its right side.
    panel.rect.x = std::max(0, std::min(panel.rect.x, window_->clientWidth - panel.rect.width));
    panels_.push_back(panel);
    if (selectFirst) {
      Select(static_cast<int32_t>(panels_.size()) - 1, FirstSelectable(popup));
    }
  }

  void OpenSubmenu(int32_t level, int32_t item, bool selectFirst) {
    // Closes whatever was open below this level, so the new panel lands at level + 1.
    panels_.resize(static_cast<size_t>(level) + 1);
    // Open pushes onto panels_, which may move its elements, so everything needed from this
    // reference is read before that call.
    const Panel& parent = panels_[static_cast<size_t>(level)];
    HMENU popup = parent.menu->items[static_cast<size_t>(item)].popup;
    const int32_t x = parent.rect.x + parent.rect.width - kBorder;
    // A panel's first item starts kBorder below its top edge; subtracting kBorder lines it up with
    // the parent item.
    const int32_t y = parent.rect.y + parent.tops[static_cast<size_t>(item)] - kBorder;
    Open(popup, item, x, y, selectFirst);
  }

  void Select(int32_t level, int32_t item) {
    Panel& panel = panels_[static_cast<size_t>(level)];
    // Staying on the same item sends nothing, so pointer moves within one item do not repeat
    // WM_MENUSELECT.
    if (panel.selected == item) {
      return;
    }
    panel.selected = item;
    if (item < 0) {
      return;
    }
    const HMENU__::Item& entry = panel.menu->items[static_cast<size_t>(item)];
    UINT flags = MF_HILITE | (entry.popup != nullptr ? MF_POPUP : 0) | entry.state;
    if (mouse_) {
      flags |= MF_MOUSESELECT;
    }
    SendMessageA(window_, WM_MENUSELECT,
                 MAKEWPARAM(static_cast<WORD>(entry.popup != nullptr ? item : entry.id),
                            static_cast<WORD>(flags)),
                 reinterpret_cast<LPARAM>(panel.menu));
  }

  // Enter, a mnemonic or a click on an item.
  void Choose(int32_t level, int32_t item) {
    if (item < 0) {
      return;
    }
    const HMENU__::Item& entry =
        panels_[static_cast<size_t>(level)].menu->items[static_cast<size_t>(item)];
    if (entry.separator || Grayed(entry)) {
      return;  // a greyed item cannot be chosen
    }
    if (entry.popup != nullptr) {
      OpenSubmenu(level, item, true);
      return;
    }
    // Only recorded here; Finish sends it once the loop has ended.
    command_ = entry.id;
    done_ = true;
  }

  void MoveBar(int32_t step) {
    const int32_t count = static_cast<int32_t>(bar_->items.size());
    const bool open = !panels_.empty();
    // Adding count keeps the remainder from going negative: from title 0 of 3, a step of -1 gives
    // (0 - 1 + 3) % 3 = 2. A dropdown opens under the new title only if one was open before.
    HighlightBar((window_->barHighlight + step + count) % count, open, true);
  }

  void MoveInPanel(int32_t step) {
    Panel& panel = panels_.back();
    const int32_t count = static_cast<int32_t>(panel.menu->items.size());
    if (count == 0) {
      return;
    }
    int32_t item = panel.selected;
    // Skips separators and wraps round. With a separator at 1 of 4 items, Down from 0 lands on 2;
    // with nothing selected, Down starts at the first item and Up at the last. The limit on tries
    // ends the search when there are only separators.
    for (int32_t tries = 0; tries < count; ++tries) {
      item = item < 0 ? (step > 0 ? 0 : count - 1) : (item + step + count) % count;
      if (Selectable(panel.menu->items[static_cast<size_t>(item)])) {
        Select(static_cast<int32_t>(panels_.size()) - 1, item);
        return;
      }
    }
  }

  // ---- Keys

  void Key(BYTE vk, bool repeat) {
    mouse_ = false;
    const int32_t deepest = static_cast<int32_t>(panels_.size()) - 1;
    switch (vk) {
      case VK_ESCAPE:
        // One level at a time: a submenu, then the dropdown, then the bar.
        if (!panels_.empty()) {
          panels_.pop_back();
        } else {
          done_ = true;
        }
        return;
      case VK_MENU:
      case VK_F10:
        // Alt or F10 may still be held from opening the menu; its repeats must not close it again.
        if (!repeat) {
          done_ = true;
        }
        return;
      case VK_LEFT:
        if (panels_.size() > 1) {
          panels_.pop_back();
        } else {
          MoveBar(-1);
        }
        return;
      case VK_RIGHT:
        // Right opens the selected item's submenu if it has one that is not greyed. Otherwise it
        // goes on to the next bar title, even from inside a submenu.
        if (deepest >= 0) {
          const Panel& panel = panels_.back();
          if (panel.selected >= 0) {
            const HMENU__::Item& entry = panel.menu->items[static_cast<size_t>(panel.selected)];
            if (entry.popup != nullptr && !Grayed(entry)) {
              OpenSubmenu(deepest, panel.selected, true);
              return;
            }
          }
        }
        MoveBar(+1);
        return;
      case VK_UP:
      case VK_DOWN:
        if (deepest < 0) {
          OpenDropdown(true);
        } else {
          MoveInPanel(vk == VK_DOWN ? +1 : -1);
        }
        return;
      case VK_RETURN:
        if (deepest < 0) {
          OpenDropdown(true);
        } else {
          Choose(deepest, panels_.back().selected);
        }
        return;
      default:
        break;
    }
    const char letter = static_cast<char>(vk);
    // Letter and digit keys have their upper-case character codes, so the cast alone gives the
    // character to compare. The cast to unsigned char matters for codes such as 0xBA, which are
    // negative where char is signed and not valid for isalnum.
    if (!std::isalnum(static_cast<unsigned char>(letter))) {
      return;
    }
    if (deepest < 0) {
      const int32_t item = MenuBarItemForMnemonic(window_, letter);
      if (item >= 0) {
        HighlightBar(item, true, true);
      }
      return;
    }
    const HMENU menu = panels_.back().menu;
    for (size_t i = 0; i < menu->items.size(); ++i) {
      if (!menu->items[i].separator && MnemonicOf(menu->items[i].text) == letter) {
        // The highlight moves first, so a greyed match is still shown as selected although Choose
        // then refuses it. With duplicate mnemonics the first item wins.
        Select(deepest, static_cast<int32_t>(i));
        Choose(deepest, static_cast<int32_t>(i));
        return;
      }
    }
  }

  // ---- Mouse

  void Mouse(const MSG& msg) {
    const bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                      msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN ||
                      msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDBLCLK;
    const bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
    if (msg.hwnd != window_) {
      if (down) {
        done_ = true;  // a click in another window closes the menu
      }
      return;
    }
    if (msg.message == WM_MOUSEWHEEL) {
      return;
    }
    int32_t x = 0, y = 0;
    if (msg.message == WM_NCMOUSEMOVE || msg.message == WM_NCLBUTTONDOWN ||
        msg.message == WM_NCLBUTTONUP) {
      // Non-client messages carry screen coordinates and the others client ones; both become
      // window coordinates measured from the top of the bar. With a bar of 20, client (30, 5)
      // becomes (30, 25). The SHORT casts keep positions left of or above the origin negative:
      // 0xFFFF is -1.
      x = static_cast<SHORT>(LOWORD(msg.lParam)) - window_->x;
      y = static_cast<SHORT>(HIWORD(msg.lParam)) - window_->y;
    } else {
      x = static_cast<SHORT>(LOWORD(msg.lParam));
      y = static_cast<SHORT>(HIWORD(msg.lParam)) + MenuBarHeight(window_);
    }
    // Deepest panel first, because a submenu overlaps its parent's edge and is drawn over it.
    for (int32_t level = static_cast<int32_t>(panels_.size()) - 1; level >= 0; --level) {
      const Panel& panel = panels_[static_cast<size_t>(level)];
      const int32_t item = ItemAt(panel, x, y);
      if (item == -2) {
        continue;  // not on this panel
      }
      mouse_ = true;
      if (item >= 0) {
        PointAt(level, item);
        // Items are chosen on release, so pressing on the bar, dragging to an item and letting go
        // works. Items with a popup are left out, as PointAt has already handled their submenu.
        if (up &&
            panels_[static_cast<size_t>(level)].menu->items[static_cast<size_t>(item)].popup ==
                nullptr) {
          Choose(level, item);
        }
      }
      return;
    }
    const int32_t barItem = MenuBarItemAt(window_, x, y);
    if (barItem >= 0) {
      mouse_ = true;
      if (down && barItem == window_->barHighlight && !panels_.empty()) {
        done_ = true;  // a second click on the open title closes it
      } else if (barItem != window_->barHighlight || (down && panels_.empty())) {
        // Merely pointing at another title switches to it only while a dropdown is open; otherwise
        // a press is needed.
        if (down || !panels_.empty()) {
          HighlightBar(barItem, true, false);
        }
      }
      return;
    }
    if (down) {
      done_ = true;  // a click outside every menu closes it
    }
  }

  // -2 outside the panel, -1 on its frame or a separator, else the item.
  static int32_t ItemAt(const Panel& panel, int32_t x, int32_t y) {
    const pv::Rect& r = panel.rect;
    if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) {
      return -2;
    }
    const int32_t inside = y - r.y;
    for (size_t i = 0; i < panel.menu->items.size(); ++i) {
      const int32_t top = panel.tops[i];
      if (inside >= top && inside < top + ItemHeight(panel.menu->items[i])) {
        return panel.menu->items[i].separator ? -1 : static_cast<int32_t>(i);
      }
    }
    return -1;
  }

  void PointAt(int32_t level, int32_t item) {
    // Must be worked out before Select changes the selection. It keeps a submenu open while the
    // pointer moves within its parent item, instead of closing and reopening it on each move.
    const bool submenuOpen = static_cast<int32_t>(panels_.size()) > level + 1 &&
                             panels_[static_cast<size_t>(level)].selected == item;
    if (!submenuOpen) {
      panels_.resize(static_cast<size_t>(level) + 1);
    }
    Select(level, item);
    const HMENU__::Item& entry =
        panels_[static_cast<size_t>(level)].menu->items[static_cast<size_t>(item)];
    if (entry.popup != nullptr && !Grayed(entry) && !submenuOpen) {
      OpenSubmenu(level, item, false);
    }
  }

  void Show() {
    if (!Alive()) {
      return;
    }
    // Resizing instead of clearing keeps the entries of the levels still open, so their version
    // numbers go on counting up.
    window_->panels.resize(panels_.size());
    for (size_t i = 0; i < panels_.size(); ++i) {
      RenderPanel(panels_[i], &window_->panels[i]);
    }
    window_->barDirty = true;
    PresentWindow(window_);
  }

  HWND window_;
  HMENU bar_;
  bool mouse_;
  std::vector<Panel> panels_;
  bool done_ = false;
  // 0 means nothing was chosen, so an item whose id is 0 sends no WM_COMMAND.
  UINT command_ = 0;
};

}  // namespace

// Returns only when the menu has closed and its command, if there is one, has been handled.
void RunMenuLoop(HWND window, int32_t startItem, bool openDropdown, bool fromMouse) {
  if (!IsLiveWindow(window) || !IsLiveMenu(window->menu) || window->inMenuLoop) {
    return;
  }
  MenuLoop loop(window, fromMouse);
  loop.Run(startItem, openDropdown);
}

int32_t MenuBarItemAt(HWND window, int32_t x, int32_t y) {
  if (!IsLiveWindow(window) || !IsLiveMenu(window->menu) || y < 0 || y >= kMenuBarHeight) {
    return -1;
  }
  const std::vector<BarItem> layout = LayoutBar(window->menu);
  for (size_t i = 0; i < layout.size(); ++i) {
    // The right edge is exclusive, so neighbouring titles never both claim a pixel.
    if (x >= layout[i].x && x < layout[i].x + layout[i].width) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MenuBarItemForMnemonic(HWND window, char letter) {
  if (!IsLiveWindow(window) || !IsLiveMenu(window->menu)) {
    return -1;
  }
  const auto& items = window->menu->items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (MnemonicOf(items[i].text) == letter) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void RenderMenuBar(HWND window) {
  const int32_t width = window->clientWidth;
  const size_t size = static_cast<size_t>(width) * kMenuBarHeight;
  // The pixels are reused until something sets barDirty or the window's width changes their
  // number.
  if (!window->barDirty && window->barPixels.size() == size) {
    return;
  }
  window->barDirty = false;
  window->barPixels.assign(size, kFaceColour);
  ++window->barVersion;
  // Tested after the fill, so a window without a live menu gets a plain bar and no remains of old
  // titles.
  if (!IsLiveMenu(window->menu) || width <= 0) {
    return;
  }
  const pv::RgbImage image = ImageOf(window->barPixels, width, kMenuBarHeight);
  const pv::Rect clip{0, 0, width, kMenuBarHeight};
  const std::vector<BarItem> layout = LayoutBar(window->menu);
  for (size_t i = 0; i < layout.size(); ++i) {
    const HMENU__::Item& item = window->menu->items[i];
    const bool selected = static_cast<int32_t>(i) == window->barHighlight;
    if (selected) {
      Fill(image, layout[i].x, 1, layout[i].width, kMenuBarHeight - 2, kSelectionColour);
    }
    DrawLabel(image, layout[i].x + kBarPadding, 2, item.text, Grayed(item), selected, clip);
  }
}

void MarkMenuChanged(HMENU menu) {
  RefreshBarsShowing(menu);
}

void ResetMenus() {
  gMenus.clear();
}

// ---- The menu services ------------------------------------------------------------------------

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  HRSRC resource = FindResourceA(instance, name, RT_MENU);
  if (resource == nullptr) {
    return nullptr;
  }
  const auto* data = static_cast<const char*>(LockResource(LoadResource(instance, resource)));
  const DWORD size = SizeofResource(instance, resource);
  std::vector<MenuTemplateItem> items;
  // The whole template is parsed before Build runs, so a damaged resource adds nothing to gMenus.
  if (data == nullptr || !ParseMenuTemplate(std::string_view(data, size), &items)) {
    return nullptr;
  }
  return Build(items);
}

HMENU GetMenu(HWND window) {
  return IsLiveWindow(window) ? window->menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsLiveMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) {
    return nullptr;
  }
  return menu->items[static_cast<size_t>(position)].popup;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  // One argument carries both the way to look the item up and the new state: MF_BYPOSITION |
  // MF_CHECKED, 0x408, checks the item at that position. No repaint is asked for, as an open panel
  // is drawn afresh at each Show.
  HMENU__::Item* entry = FindItem(menu, item, check);
  if (entry == nullptr) {
    return 0xFFFFFFFFu;
  }
  const DWORD previous = entry->state & MF_CHECKED;
  entry->state = (entry->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  HMENU__::Item* entry = FindItem(menu, item, enable);
  if (entry == nullptr) {
    return -1;
  }
  const BOOL previous = static_cast<BOOL>(entry->state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. An unchanged state
  // skips the repaint.
  const UINT wanted = enable & (MF_GRAYED | MF_DISABLED);
  if ((entry->state & (MF_GRAYED | MF_DISABLED)) != wanted) {
    entry->state = (entry->state & ~(MF_GRAYED | MF_DISABLED)) | wanted;
    if (IsTopLevelItem(menu, entry)) {
      MarkMenuChanged(menu);  // greyed bar titles show at once
    }
  }
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const HMENU__::Item* entry = FindItem(menu, item, flags);
  if (entry == nullptr) {
    return 0xFFFFFFFFu;
  }
  UINT state = entry->state;
  if (entry->separator) {
    state |= MF_SEPARATOR;
  }
  if (entry->popup != nullptr) {
    // The number of items goes in from bit 8 up: an ungreyed, unchecked popup with 5 items gives
    // 0x510.
    state |= MF_POPUP | (static_cast<UINT>(entry->popup->items.size()) << 8);
  }
  return state;
}

BOOL DestroyMenu(HMENU menu) {
  if (!IsLiveMenu(menu)) {
    return FALSE;
  }
  // Submenus are marked along with their parent, so handles got from GetSubMenu stop being live
  // too.
  for (HMENU__::Item& item : menu->items) {
    if (item.popup != nullptr) {
      DestroyMenu(item.popup);
    }
  }
  menu->destroyed = true;
  return TRUE;
}

}  // namespace platform
