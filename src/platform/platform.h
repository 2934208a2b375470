// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The public surface of our stand-in for the Windows services: everything the game calls, each
// service in its own header. Handles are opaque, constants keep their Windows values, and the
// functions keep the names the game's logic uses. Only src/platform/backends/sdl includes SDL.
#include "platform/clock.h"
#include "platform/joystick.h"
#include "platform/resources/resources.h"
#include "platform/sound/dsound.h"
#include "platform/sound/midi.h"
#include "platform/window/dialogs.h"
#include "platform/window/fullscreen.h"
#include "platform/window/key_names.h"
#include "platform/window/keyboard.h"
#include "platform/window/menus.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/wintypes.h"
