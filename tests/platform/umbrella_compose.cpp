// SPDX-License-Identifier: GPL-3.0-or-later
// Only the umbrella header: compiling this shows that it reaches every service.
#include "platform/platform.h"

namespace platform {

using Clock = decltype(&timeGetTime);
using Joysticks = decltype(&joyGetPosEx);
using Resources = decltype(&FindResourceA);
using Sound = decltype(&DirectSoundCreate);
using Midi = decltype(&midiStreamOpen);
using Windows = decltype(&CreateWindowExA);
using Messages = decltype(&PeekMessageA);
using Keyboard = decltype(&GetKeyboardState);
using Menus = decltype(&CheckMenuItem);
using Dialogs = decltype(&CreateDialogParamA);
using Painting = decltype(&StretchDIBits);

}  // namespace platform
