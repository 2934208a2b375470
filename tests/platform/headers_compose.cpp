// SPDX-License-Identifier: GPL-3.0-or-later
// Every public header of the platform layer in one file: compiling it shows that they compose
// (no name is defined twice).
#include "core/Utf8.h"
#include "platform/backend.h"
#include "platform/backends/headless/fake_network.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/backends/sdl/sdl_keys.h"
#include "platform/clock.h"
#include "platform/joystick.h"
#include "platform/net/link.h"
#include "platform/net/network.h"
#include "platform/net/posix_network.h"
#include "platform/platform.h"
#include "platform/resources/resource_table.h"
#include "platform/resources/resources.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/dsound.h"
#include "platform/sound/fluid_sink.h"
#include "platform/sound/midi.h"
#include "platform/sound/midi_sequencer.h"
#include "platform/sound/midi_sink.h"
#include "platform/sound/pcm.h"
#include "platform/sound/upsampler.h"
#include "platform/window/dialogs.h"
#include "platform/window/face.h"
#include "platform/window/key_names.h"
#include "platform/window/keyboard.h"
#include "platform/window/menus.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/stretch.h"
#include "platform/window/templates.h"
#include "platform/window/text.h"
#include "platform/window/window.h"
#include "platform/wintypes.h"

namespace platform {

// The result codes the MIDI and joystick services share are one set, with the Windows values.
static_assert(MMSYSERR_NOERROR == 0 && JOYERR_NOERROR == MMSYSERR_NOERROR);
static_assert(MMSYSERR_NODRIVER == 6 && MMSYSERR_INVALPARAM == 11);
static_assert(WM_MATCH_ACTIVE == WM_USER + 1);

}  // namespace platform
