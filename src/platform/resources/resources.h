// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding, loading and locking the program's own resources by type and number or name.
#include "platform/wintypes.h"

namespace platform {

// Standard resource types, given as numbers.
inline const LPCSTR RT_BITMAP = MAKEINTRESOURCEA(2);
inline const LPCSTR RT_ICON = MAKEINTRESOURCEA(3);
inline const LPCSTR RT_MENU = MAKEINTRESOURCEA(4);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCEA(5);
inline const LPCSTR RT_GROUP_ICON = MAKEINTRESOURCEA(14);

// The program's instance handle. Only one module exists: any name, or none, gives it.
HMODULE GetModuleHandleA(LPCSTR moduleName);

// `name` and `type` are numbers (MAKEINTRESOURCEA) or strings; strings are matched without
// regard to case. Returns nullptr when there is no such resource.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

}  // namespace platform
