// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pv {

namespace {

// Reads whole files under a size limit and replaces files in one step by writing a temporary file
// beside the target and renaming it. The temporary name ends in the process id, which lets the
// cleanup tell leftovers of ended processes from files still being written. System errors travel
// back as errno values through `error`. Here a write that makes no progress counts as EIO, so the
// loop cannot spin.
bool WriteAll(int fd, const uint8_t* bytes, size_t size, int* error) {
  size_t done = 0;
  while (done < size) {
    const ssize_t wrote = write(fd, bytes + done, size - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      *error = wrote < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

}  // namespace

ReadResult ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes,
                           int* error) {
  *error = 0;
  // Without O_NONBLOCK, opening a pipe that has no writer would hang. The type is then checked on
  // the open descriptor, so what was checked is what gets read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
  }
  struct stat st {};
  ReadResult result = ReadResult::Ok;
  if (fstat(fd, &st) != 0) {
    *error = errno;
    result = ReadResult::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    // This result and TooLarge leave `error` at 0; ReadFailureText has its own words for them.
    result = ReadResult::NotAFile;
  } else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
    result = ReadResult::TooLarge;
  }
  bytes->clear();
  if (result == ReadResult::Ok) {
    // Read to the end rather than to the size seen: a file that grows past the limit is refused.
    uint8_t chunk[65536];
    while (true) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got == 0) {
        break;
      }
      if (got < 0) {
        if (errno == EINTR) {
          continue;
        }
        *error = errno;
        result = ReadResult::Unreadable;
        break;
      }
      // The bytes held never exceed the limit, so the subtraction cannot wrap: with a limit of
      // 100000 and 65536 held, a chunk of up to 34464 still fits.
      if (static_cast<size_t>(got) > maxBytes - bytes->size()) {
        result = ReadResult::TooLarge;
        break;
      }
      bytes->insert(bytes->end(), chunk, chunk + got);
    }
  }
  close(fd);
  // A partly read file is not handed out.
  if (result != ReadResult::Ok) {
    bytes->clear();
  }
  return result;
}

std::string ReadFailureText(ReadResult result, int error) {
  switch (result) {
    case ReadResult::Ok:
      return "read";
    case ReadResult::Missing:
      return std::strerror(ENOENT);
    case ReadResult::NotAFile:
      return "not a regular file";
    case ReadResult::TooLarge:
      return "too large";
    case ReadResult::Unreadable:
      break;
  }
  return std::strerror(error);
}

// The same folder means the same file system, which a rename needs.
std::string TemporaryPathFor(const std::string& path) {
  return path + ".tmp-" + std::to_string(getpid());
}

bool CanWriteBeside(const std::string& path, int* error) {
  const std::string temporary = TemporaryPathFor(path);
  // O_EXCL makes an existing file of that name a failure, so the unlink below removes only what
  // this call created.
  const int fd = open(temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  close(fd);
  unlink(temporary.c_str());
  return true;
}

// Follows links, so a link to nothing counts as absent. Failures other than ENOENT give false.
bool IsRegularFileOrAbsent(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return errno == ENOENT;
  }
  return S_ISREG(st.st_mode);
}

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  // As many as the system itself follows; a loop ends here and fails where it is opened.
  for (int32_t hops = 0; hops < 40; ++hops) {
    char target[4096];
    const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
    // Not a link, or nothing there: the path reached so far is the answer.
    if (length <= 0) {
      break;
    }
    const std::string next(target, static_cast<size_t>(length));
    // A relative target counts from the link's own folder: "a/b" pointing to "c" becomes "a/c",
    // while "/c" replaces the whole path.
    const size_t slash = current.rfind('/');
    current =
        next[0] == '/' || slash == std::string::npos ? next : current.substr(0, slash + 1) + next;
  }
  return current;
}

void RemoveStaleTemporaryFiles(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    // At most nine digits are taken, so the number fits a 32-bit process id; the first test
    // ensures there is at least one.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix ||
        name.size() - prefix.size() > 9) {
      continue;
    }
    const std::string_view digits = name.substr(prefix.size());
    // A process id is written without leading zeros, so such a name did not come from
    // TemporaryPathFor.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos || digits[0] == '0') {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::strtol(std::string(digits).c_str(), nullptr, 10));
    // Only a writer that is gone: a live one (or one we may not signal) is left to finish.
    if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

bool WriteFileAtomically(const std::string& path, const uint8_t* bytes, size_t size, int* error) {
  const std::string temporary = TemporaryPathFor(path);
  // O_TRUNC lets a leftover with this process's own id be reused, and O_NOFOLLOW refuses a link in
  // its place.
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  bool ok = WriteAll(fd, bytes, size, error);
  // On disk before the rename, so a crash right after leaves the whole file or none.
  if (ok && fsync(fd) != 0) {
    *error = errno;
    ok = false;
  }
  // Closing can report a late write error. An earlier error is kept, as it names the first cause.
  if (close(fd) != 0 && ok) {
    *error = errno;
    ok = false;
  }
  // A rename would replace a pipe or device with a plain file, so these are refused.
  if (ok && !IsRegularFileOrAbsent(path)) {
    *error = EEXIST;
    ok = false;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    *error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
  }
  return ok;
}

// A write beyond the file size limit then fails with EFBIG, which WriteAll reports, instead of
// ending the process.
void IgnoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace pv
