// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide table from window handles to their Window objects (100 slots, not owning),
// and the window and timer procedures that route the window system's calls through it.
#include <cstdint>

#include "platform/platform.h"
#include "ui/Window.h"

namespace pv {

inline constexpr int32_t kWindowRegistrySlots = 100;

// Takes the lowest free slot; false when all are taken (or there is no handle).
bool RegisterWindow(HWND handle, Window* object);
// Frees the lowest slot holding the handle; false when none holds it.
bool UnregisterWindow(HWND handle);
// Searches every slot; should a handle be held twice, the higher slot wins.
Window* FindWindowObject(HWND handle);
// How many slots are taken.
int32_t RegisteredWindowCount();

// The window procedure of every class the framework registers and the dialog procedure of every
// dialog: the object's HandleMessage, or the window system's default for unknown handles.
LRESULT SharedWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// The timer procedure of StartTimer: the object's HandleTimer; dropped for unknown handles.
void SharedTimerProc(HWND handle, UINT message, UINT_PTR timerId, DWORD time);

}  // namespace pv
