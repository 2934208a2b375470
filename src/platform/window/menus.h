// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Menus as the game calls them: loaded from the MENU resource, with check marks and greyed
// items; the window system draws them as our menu bar above the client area.
#include "platform/wintypes.h"

namespace platform {

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_SYSMENU = 0x2000;
inline constexpr UINT MF_MOUSESELECT = 0x8000;

// From a MENU resource of the program (nullptr when it is missing or damaged).
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, int position);
// Returns the previous check state (MF_CHECKED or MF_UNCHECKED), or 0xFFFFFFFF when the item
// does not exist. Items are found in submenus too.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Returns the previous state (MF_ENABLED, MF_GRAYED or MF_DISABLED), or -1 when the item does
// not exist.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The item's MF_* bits, or 0xFFFFFFFF when it does not exist.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL DestroyMenu(HMENU menu);

}  // namespace platform
