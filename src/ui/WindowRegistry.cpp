// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowRegistry.h"

namespace pv {
namespace {

// Keeps a fixed table that pairs window handles with their objects, and routes window messages and
// timer ticks through it. A null handle marks a free slot, so all functions taking a handle for
// the table refuse null. Objects are not owned: an entry must be removed before its object dies,
// or the next message would call into a dead one.
struct Slot {
  HWND handle = nullptr;
  Window* object = nullptr;
};

Slot gSlots[kWindowRegistrySlots];

}  // namespace

bool RegisterWindow(HWND handle, Window* object) {
  if (handle == nullptr) {
    return false;  // a slot holding no handle would count as free
  }
  for (Slot& slot : gSlots) {
    if (slot.handle == nullptr) {
      slot = {handle, object};
      return true;
    }
  }
  return false;
}

bool UnregisterWindow(HWND handle) {
  if (handle == nullptr) {
    return false;
  }
  for (Slot& slot : gSlots) {
    if (slot.handle == handle) {
      slot = {};
      return true;
    }
  }
  return false;
}

Window* FindWindowObject(HWND handle) {
  if (handle == nullptr) {
    return nullptr;
  }
  // With one handle in slots 3 and 7 this returns the object of slot 7, while UnregisterWindow
  // would clear slot 3.
  for (int32_t i = kWindowRegistrySlots - 1; i >= 0; --i) {
    if (gSlots[i].handle == handle) {
      return gSlots[i].object;
    }
  }
  return nullptr;
}

int32_t RegisteredWindowCount() {
  int32_t count = 0;
  for (const Slot& slot : gSlots) {
    count += slot.handle != nullptr;
  }
  return count;
}

LRESULT SharedWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Window* object = FindWindowObject(handle)) {
    return object->HandleMessage(handle, message, wParam, lParam);
  }
  return platform::DefWindowProcA(handle, message, wParam, lParam);
}

void SharedTimerProc(HWND handle, UINT message, UINT_PTR timerId, DWORD time) {
  if (Window* object = FindWindowObject(handle)) {
    object->HandleTimer(handle, message, timerId, time);
  }
}

}  // namespace pv
