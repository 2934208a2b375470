// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIDI stream output and the long-message output the background tune is played through:
// one stream on the MIDI mapper whose queued buffers of timed events a sequencer plays into the
// synthesizer (or the backend's recorder), reporting each finished buffer from a notification
// thread of its own.
#include <cstdint>

#include "platform/wintypes.h"

namespace platform {

inline constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;

// Opening flags: how finished buffers are reported.
inline constexpr DWORD CALLBACK_NULL = 0x00000000;
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Results of the MIDI services' own; the shared ones are in wintypes.h.
inline constexpr MMRESULT MIDIERR_UNPREPARED = 64;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// Notification message: a buffer has been played.
inline constexpr UINT MOM_DONE = 0x3C9;

// Header flags.
inline constexpr DWORD MHDR_DONE = 0x00000001;
inline constexpr DWORD MHDR_PREPARED = 0x00000002;
inline constexpr DWORD MHDR_INQUEUE = 0x00000004;
inline constexpr DWORD MHDR_ISSTRM = 0x00000008;

// Stream events: delta time, stream id, event word, then (long events) the parameter block.
// The event word's top byte is the type, its low 24 bits the parameter.
inline constexpr DWORD MEVT_F_LONG = 0x80000000;
inline constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
inline constexpr BYTE MEVT_SHORTMSG = 0x00;
inline constexpr BYTE MEVT_TEMPO = 0x01;
inline constexpr BYTE MEVT_NOP = 0x02;
inline constexpr BYTE MEVT_LONGMSG = 0x80;
inline constexpr BYTE MEVT_COMMENT = 0x82;
inline constexpr BYTE MEVT_VERSION = 0x84;
inline constexpr BYTE MEVT_EVENTTYPE(DWORD event) {
  return static_cast<BYTE>(event >> 24);
}
inline constexpr DWORD MEVT_EVENTPARM(DWORD event) {
  return event & 0x00FFFFFF;
}

// Stream properties.
inline constexpr DWORD MIDIPROP_SET = 0x80000000;
inline constexpr DWORD MIDIPROP_TIMEDIV = 0x00000001;

struct MIDIPROPTIMEDIV {
  DWORD cbStruct = sizeof(MIDIPROPTIMEDIV);
  DWORD dwTimeDiv = 0;  // ticks per quarter note; bit 15 would mean SMPTE, which we refuse
};
static_assert(sizeof(MIDIPROPTIMEDIV) == 8);

// A buffer of stream events or one long message. Our header is laid out like the one the game
// was written against (64 bytes with 64-bit pointers, 36 with the 32-bit ones of WebAssembly);
// the reserved words belong to the output while the buffer is queued.
struct MIDIHDR {
  LPSTR lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  DWORD_PTR dwUser = 0;
  DWORD dwFlags = 0;
  MIDIHDR* lpNext = nullptr;
  DWORD_PTR reserved = 0;
  DWORD dwOffset = 0;
  DWORD_PTR dwReserved[1] = {};
};
static_assert(sizeof(MIDIHDR) == (sizeof(void*) == 8 ? 64 : 36));
using LPMIDIHDR = MIDIHDR*;

// The notification: (handle, message, instance value, first parameter: the header, 0).
using MIDICALLBACK = void (*)(HMIDIOUT handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                              DWORD_PTR param2);

// Starts loading the soundfont and creating the synthesizer on a thread of their own, so the
// first match does not wait for them. Returns at once; calling it again does nothing.
void PreloadMidiSynth();

// One stream at a time, on the MIDI mapper (or device 0, which it maps to). The stream opens
// paused; `callback` is a MIDICALLBACK given as a number when `open` is CALLBACK_FUNCTION.
MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD outputs, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD open);
MMRESULT midiStreamProperty(HMIDISTRM stream, BYTE* data, DWORD property);
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiStreamRestart(HMIDISTRM stream);
// Ends playing and hands every queued buffer back; returns once each has been reported.
MMRESULT midiStreamStop(HMIDISTRM stream);
// Hands queued buffers back and drops the stream even when it answers with an error, so no
// buffer stays with the output once it returns.
MMRESULT midiStreamClose(HMIDISTRM stream);

// A plain output for single long messages; opened without notification.
MMRESULT midiOutOpen(HMIDIOUT* out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD open);
MMRESULT midiOutLongMsg(HMIDIOUT out, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutClose(HMIDIOUT out);

// These take either kind of handle (a stream handle given as an HMIDIOUT).
MMRESULT midiOutPrepareHeader(HMIDIOUT out, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT out, MIDIHDR* header, UINT headerSize);
// Silences every note; on a stream it also hands every queued buffer back.
MMRESULT midiOutReset(HMIDIOUT out);

// ---- Our own, for tests, tools and backends

// Buffers queued on the open stream and not yet handed back; 0 when no stream is open.
uint32_t MidiQueuedBuffers();

// The rate of the open stream's output, 0 when none is open.
int32_t MidiStreamRate();

class MidiSink;

// A backend's recorder is going away: the output stops sending to it (the stream, if one is
// open, plays on silently until it is closed).
void ForgetMidiSink(MidiSink* sink);

}  // namespace platform
