// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our own addition to the window services: desktop fullscreen for a frame window, and the
// whole-multiple fit that keeps a picture's shape on a screen of any size.
#include <cstdint>

#include "core/Rect.h"
#include "platform/wintypes.h"

namespace platform {

// The largest whole multiple of a picture that fits the area, centred in it. A picture larger
// than the area keeps its own size, centred, its edges cut.
pv::Rect FitWholeMultiple(int32_t areaWidth, int32_t areaHeight, int32_t pictureWidth,
                          int32_t pictureHeight);

// Puts a window into desktop fullscreen, or back to the place, size and state it had before.
// In fullscreen the client area is the whole screen, shown black where nothing is drawn, and
// the menu bar takes no room: it is drawn over the top of the client area only while the menu
// is in use (Alt, F10, a mnemonic) or while the mouse is at the top edge. Moving or sizing the
// window meanwhile changes where it goes back to. The window gets WM_SIZE as after any resize.
// FALSE for a window that is not one of ours on the screen.
BOOL SetWindowFullscreen(HWND window, BOOL fullscreen);
BOOL IsWindowFullscreen(HWND window);

}  // namespace platform
