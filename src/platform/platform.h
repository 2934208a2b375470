#pragma once
// The public surface of our stand-in for the Windows services: everything the game calls.
// Handles are opaque, constants keep their Windows values, and the functions keep the names the
// game's logic uses. Nothing outside src/platform includes SDL.
#include "platform/clock.h"
#include "platform/dsound.h"
#include "platform/gdi.h"
#include "platform/joystick.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "platform/wintypes.h"
