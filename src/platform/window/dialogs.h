// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modeless dialogs from DIALOG resources, with their static texts and push buttons.
#include "platform/wintypes.h"

namespace platform {

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr WORD BN_CLICKED = 0;

// A modeless dialog from a DIALOG resource, owned by `owner` and kept above it. The procedure
// gets WM_INITDIALOG with `initParam`, then every message of the dialog; its answer 0 leaves
// the message to the dialog's own default handling. Returns nullptr when the resource is
// missing or damaged.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam);
// Hides a modeless dialog and records the result; destroying its window is left to the owner
// of the dialog (DestroyWindow).
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);

}  // namespace platform
