// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's way into a page's game: a module (meeting_module.cpp, GStreamer's webrtcbin
// with libnice, the meeting service's WebSocket through libsoup) that meets a page through the
// meeting service and opens the same data channel a page does, unordered and without
// retransmits. It is loaded only when a meeting is asked for (meeting_network.h), so the
// program's start and memory stay as they are. Plain C entries, looked up by name.
#include <cstdint>

extern "C" {

// The meeting's states, as MeetingStateFn reports them.
enum : int32_t {
  kMeetingConnecting = 0,  // at the service, or the channel not yet open
  kMeetingWaiting = 1,     // a host with its code, waiting for the other player
  kMeetingOpen = 2,        // the channel is open
  kMeetingFailed = 3,      // over: `text` says why
};

// Meets at the service `url` ("ws://HOST:PORT/"): as host (`code` unused) or joiner of `code`.
// Never waits; null only when nothing can start.
using MeetingOpenFn = void* (*)(const char* url, int32_t host, const char* code);
// The state now; `text` (NUL-ended, cut to `capacity`) gets the host's code or the reason it
// failed, and the path ("direct" or "relay") once open.
using MeetingStateFn = int32_t (*)(void* meeting, char* text, int32_t capacity);
// One datagram out over the channel; 0 when it cannot go (like any datagram, it is then lost).
using MeetingSendFn = int32_t (*)(void* meeting, const uint8_t* data, int32_t size);
// The next datagram that came: its size (at most `capacity` bytes copied), or -1 when none.
using MeetingReceiveFn = int32_t (*)(void* meeting, uint8_t* buffer, int32_t capacity);
using MeetingCloseFn = void (*)(void* meeting);
using MeetingVersionFn = int32_t (*)();

inline constexpr int32_t kMeetingModuleVersion = 1;
inline constexpr const char kMeetingModuleFile[] = "meeting.so";
inline constexpr const char kMeetingOpenEntry[] = "pv_meeting_open";
inline constexpr const char kMeetingStateEntry[] = "pv_meeting_state";
inline constexpr const char kMeetingSendEntry[] = "pv_meeting_send";
inline constexpr const char kMeetingReceiveEntry[] = "pv_meeting_receive";
inline constexpr const char kMeetingCloseEntry[] = "pv_meeting_close";
inline constexpr const char kMeetingVersionEntry[] = "pv_meeting_version";
}
