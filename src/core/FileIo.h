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

// Creates the temporary file beside `path` and removes it again, so a path that cannot be written
// is known before the game starts without leaving a file there while it runs; false with errno
// in `*error`.
bool CanWriteBeside(const std::string& path, int* error);

// Whether `path` (its links followed) is a regular file or nothing at all: the only things the
// game writes over.
bool IsRegularFileOrAbsent(const std::string& path);

// `path` with the links it names followed to what they point at, so a linked file is written
// where it really is; `path` itself when it is no link, a dangling link's target when it is one.
std::string FollowLinks(const std::string& path);

// Removes the temporary files that WriteFileAtomically left beside `path` in processes that no
// longer run (killed in the middle of a write): its own naming alone, never a running game's.
void RemoveStaleTemporaryFiles(const std::string& path);

// Writes `bytes` to the temporary name, flushes it to disk and renames it over `path`, so
// `path` holds the old file or the whole new one. False with errno in `*error`, the temporary
// file removed and the old file untouched; EEXIST when what stands at `path` is not a regular
// file (a folder, a device, a pipe), which is never replaced.
bool WriteFileAtomically(const std::string& path, const uint8_t* bytes, size_t size, int* error);

// A file-size limit (ulimit -f) then makes a write fail with EFBIG instead of killing the game.
void IgnoreFileSizeSignal();

}  // namespace pv
