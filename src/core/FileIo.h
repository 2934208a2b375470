// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the few files the game keeps: only regular files are read, never a pipe
// or a device that could stall the start, and a file is replaced whole or not at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pv {

enum class ReadResult {
  Ok,
  Missing,     // no such file
  NotAFile,    // a directory, a pipe, a device, a socket
  TooLarge,    // more than the caller takes
  Unreadable,  // any other error; `error` holds errno
};

// Opens `path` without blocking and reads it whole into `bytes` when it is a regular file of at
// most `maxBytes`. On Unreadable, `*error` is errno.
ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes,
                           int* error);

// The reason of a failed read in a few words: "not a regular file", "too large", strerror.
std::string ReadFailureText(ReadResult result, int error);

// The temporary name beside `path` that WriteFileAtomically writes before it renames.
std::string TemporaryPathFor(const std::string& path);

// Creates the temporary file beside `path` now, empty, so a path that cannot be written is known
// before the game starts; false with errno in `*error`. WriteFileAtomically fills it later.
bool ReserveFile(const std::string& path, int* error);
// Removes a reserved temporary file that will not be written.
void ReleaseFile(const std::string& path);

// Writes `bytes` to the temporary name, flushes it to disk and renames it over `path`, so
// `path` holds the old file or the whole new one. False with errno in `*error`, the temporary
// file removed and the old file untouched.
bool WriteFileAtomically(const std::string& path, const uint8_t* bytes, size_t size, int* error);

// A file-size limit (ulimit -f) then makes a write fail with EFBIG instead of killing the game.
void IgnoreFileSizeSignal();

}  // namespace pv
