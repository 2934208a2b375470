// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The basic vocabulary of our stand-in for the Windows services: integer types, handles, packing
// helpers, the structures and the result codes several services share. Names, values and layouts
// are those the game's logic was written against; the handles are opaque types of our own.
#include <cstdint>

namespace platform {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using SHORT = int16_t;
using BOOL = int32_t;
using ATOM = uint16_t;
using HRESULT = int32_t;
using MMRESULT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using HANDLE = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Opaque handles. Each is a pointer to a type that only the platform layer defines.
// NOLINTBEGIN(bugprone-macro-parentheses): `name` is pasted into declarations, not an expression.
#define PLATFORM_DECLARE_HANDLE(name) \
  struct name##__;                    \
  using name = name##__*
// NOLINTEND(bugprone-macro-parentheses)
PLATFORM_DECLARE_HANDLE(HWND);
PLATFORM_DECLARE_HANDLE(HINSTANCE);
PLATFORM_DECLARE_HANDLE(HMENU);
PLATFORM_DECLARE_HANDLE(HDC);
PLATFORM_DECLARE_HANDLE(HCURSOR);
PLATFORM_DECLARE_HANDLE(HICON);
PLATFORM_DECLARE_HANDLE(HBRUSH);
PLATFORM_DECLARE_HANDLE(HGDIOBJ);
PLATFORM_DECLARE_HANDLE(HRSRC);
PLATFORM_DECLARE_HANDLE(HGLOBAL);
PLATFORM_DECLARE_HANDLE(HBITMAP);
PLATFORM_DECLARE_HANDLE(HPALETTE);
PLATFORM_DECLARE_HANDLE(HMIDISTRM);
PLATFORM_DECLARE_HANDLE(HMIDIOUT);
#undef PLATFORM_DECLARE_HANDLE
using HMODULE = HINSTANCE;

// A resource name that is really a number, and the test for one. A number is an address inside
// a block kept for them alone, so no real name can ever pass for one: in WebAssembly the
// program's strings sit at low addresses, where "below 65536" would take a string for a number.
inline char gResourceNumbers[0x10000];
inline LPCSTR MAKEINTRESOURCEA(uintptr_t id) {
  return gResourceNumbers + static_cast<WORD>(id);
}
inline bool IS_INTRESOURCE(LPCSTR name) {
  return reinterpret_cast<uintptr_t>(name) - reinterpret_cast<uintptr_t>(gResourceNumbers) <
         sizeof gResourceNumbers;
}
// The number of a name that IS_INTRESOURCE accepts.
inline WORD ResourceNumber(LPCSTR name) {
  return static_cast<WORD>(reinterpret_cast<uintptr_t>(name) -
                           reinterpret_cast<uintptr_t>(gResourceNumbers));
}

inline constexpr WORD LOWORD(uintptr_t v) {
  return static_cast<WORD>(v & 0xFFFF);
}
inline constexpr WORD HIWORD(uintptr_t v) {
  return static_cast<WORD>((v >> 16) & 0xFFFF);
}
inline constexpr DWORD MAKELONG(WORD low, WORD high) {
  return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return MAKELONG(low, high);
}
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(MAKELONG(low, high));
}

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

// Right and bottom are exclusive.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// The 40-byte header of an 8-bit picture, as a BITMAP resource and a DIB start with it.
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: rows stored bottom-up
  WORD biPlanes = 1;
  WORD biBitCount = 8;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// Our header always carries the full 256-entry colour table of an 8-bit picture.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};
static_assert(sizeof(BITMAPINFO) == 1064);

inline constexpr DWORD BI_RGB = 0;

// Results of the multimedia services (MIDI and joysticks) that are not their own.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

}  // namespace platform
