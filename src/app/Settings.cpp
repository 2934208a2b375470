// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/FileIo.h"
#include "core/FrameSpeeds.h"
#include "core/Text.h"

namespace pv {

namespace {

// A settings file is a few hundred bytes; anything much larger is not one.
constexpr size_t kMaxSettingsFileSize = 64 * 1024;

// At most six digits, with a sign or without: every number a setting takes, and none that
// could overflow.
bool ParseInt(std::string_view word, int32_t* value) {
  size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
  if (i == word.size() || word.size() - i > 6) {
    return false;
  }
  int32_t result = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') {
      return false;
    }
    result = result * 10 + (word[i] - '0');
  }
  *value = word[0] == '-' ? -result : result;
  return true;
}

bool ParseVolume(std::string_view word, Volume* volume) {
  if (word == "off") {
    *volume = Volume::Off;
  } else if (word == "quiet") {
    *volume = Volume::Quiet;
  } else if (word == "normal") {
    *volume = Volume::Normal;
  } else {
    return false;
  }
  return true;
}

const char* VolumeName(Volume volume) {
  return volume == Volume::Off ? "off" : volume == Volume::Quiet ? "quiet" : "normal";
}

// "120 80 432 324": a window of sensible size anywhere a screen might be.
bool ParseWindow(std::string_view text, Rect* rect) {
  int32_t values[4] = {};
  for (int32_t& value : values) {
    text = TrimBlanks(text);
    const size_t end = text.find_first_of(" \t");
    if (!ParseInt(text.substr(0, end), &value)) {
      return false;
    }
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
  }
  if (!TrimBlanks(text).empty()) {
    return false;
  }
  constexpr int32_t kFar = 100000;
  if (values[0] < -kFar || values[0] > kFar || values[1] < -kFar || values[1] > kFar ||
      values[2] < 1 || values[2] > kFar || values[3] < 1 || values[3] > kFar) {
    return false;
  }
  *rect = Rect{values[0], values[1], values[2], values[3]};
  return true;
}

// The value of one line, or false for a value that is not one of the setting's.
bool TakeValue(std::string_view name, std::string_view value, Settings* out) {
  if (name == "speed") {
    if (value == "slow") {
      out->frameInterval = kSlowInterval;
    } else if (value == "medium") {
      out->frameInterval = kMediumInterval;
    } else if (value == "fast") {
      out->frameInterval = kFastInterval;
    } else {
      return false;
    }
  } else if (name == "points") {
    int32_t points = 0;
    if (!ParseInt(value, &points) || (points != 5 && points != 10 && points != 15)) {
      return false;
    }
    out->pointsToWin = points;
  } else if (name == "language") {
    if (value != "zh" && value != "en") {
      return false;
    }
    out->language = std::string(value);
  } else if (name == "fullscreen") {
    if (value != "yes" && value != "no") {
      return false;
    }
    out->fullscreen = value == "yes";
  } else if (name == "window") {
    Rect rect;
    if (!ParseWindow(value, &rect)) {
      return false;
    }
    out->window = rect;
  } else if (name == "computer") {
    ComputerLevel level = ComputerLevel::Normal;
    if (!ParseComputerLevel(value, &level)) {
      return false;
    }
    out->computer = level;
  } else if (name == "music" || name == "effects") {
    Volume volume = Volume::Normal;
    if (!ParseVolume(value, &volume)) {
      return false;
    }
    (name == "music" ? out->music : out->effects) = volume;
  } else {
    return false;
  }
  return true;
}

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// Makes the folders of `path` that are missing, as mkdir -p does.
bool MakeFolders(const std::string& path, int* error) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = errno;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseSettings(std::string_view text, Settings* out, std::string* error) {
  Settings settings = *out;
  std::string keyLines;
  bool hasKeys = false;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  int32_t number = 1;
  for (std::string_view rest = text;; ++number) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    const size_t comment = line.find('#');
    line = TrimBlanks(line.substr(0, comment));
    if (!line.empty()) {
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) {
        *error = "line " + std::to_string(number) + ": expected name = value";
        return false;
      }
      const std::string_view name = TrimBlanks(line.substr(0, equals));
      const std::string_view value = TrimBlanks(line.substr(equals + 1));
      if (name.find('.') != std::string_view::npos) {
        // The players' keys, read as a key file reads them; the other lines stand as blanks
        // there, so its line numbers are the file's.
        hasKeys = true;
        keyLines.append(line);
      } else if (!TakeValue(name, value, &settings)) {
        *error = "line " + std::to_string(number) + ": no setting " + std::string(name) + " = " +
                 std::string(value.substr(0, 40));
        // Bytes that would upset a terminal are not repeated.
        for (char& c : *error) {
          if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            c = '?';
          }
        }
        return false;
      }
    }
    keyLines += '\n';
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  if (hasKeys) {
    KeyAssignment keys = DefaultKeyAssignment();
    if (!ParseKeyFile(keyLines, &keys, error)) {
      return false;
    }
    settings.keys = keys;
  }
  *out = settings;
  return true;
}

std::string FormatSettings(const Settings& settings) {
  std::string text = "# Puffin Volley settings, written by the game\n";
  if (settings.frameInterval.has_value()) {
    const uint32_t interval = *settings.frameInterval;
    text += std::string("speed = ") +
            (interval == kSlowInterval   ? "slow"
             : interval == kFastInterval ? "fast"
                                         : "medium") +
            "\n";
  }
  if (settings.pointsToWin.has_value()) {
    text += "points = " + std::to_string(*settings.pointsToWin) + "\n";
  }
  if (settings.language.has_value()) {
    text += "language = " + *settings.language + "\n";
  }
  if (settings.fullscreen.has_value()) {
    text += std::string("fullscreen = ") + (*settings.fullscreen ? "yes" : "no") + "\n";
  }
  if (settings.window.has_value()) {
    const Rect& w = *settings.window;
    text += "window = " + std::to_string(w.x) + " " + std::to_string(w.y) + " " +
            std::to_string(w.width) + " " + std::to_string(w.height) + "\n";
  }
  if (settings.music.has_value()) {
    text += std::string("music = ") + VolumeName(*settings.music) + "\n";
  }
  if (settings.effects.has_value()) {
    text += std::string("effects = ") + VolumeName(*settings.effects) + "\n";
  }
  if (settings.computer.has_value()) {
    text += std::string("computer = ") + ComputerLevelName(*settings.computer) + "\n";
  }
  if (settings.keys.has_value()) {
    text += KeyFileLines(*settings.keys);
  }
  return text;
}

std::string DefaultSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return {};
    }
    folder = std::string(home) + "/.config";
  }
  return folder + "/puffin-volley/settings.ini";
}

namespace {

// Moves a damaged file aside for the player to look at: settings.ini.bad, or the first of
// settings.ini.bad.2, .bad.3 ... not taken, so an older damaged file is never written over.
// The name it took, or empty.
std::string KeepAside(const std::string& path) {
  for (int32_t number = 1; number <= 99; ++number) {
    std::string bad = path + ".bad" + (number == 1 ? "" : "." + std::to_string(number));
    // A second name fails when the name is taken, so an older damaged file is never replaced.
    if (link(path.c_str(), bad.c_str()) == 0) {
      unlink(path.c_str());
      return bad;
    }
    if (errno == EEXIST) {
      continue;
    }
    // A file system without hard links: the name is looked at, then taken.
    struct stat st {};
    if (lstat(bad.c_str(), &st) == 0) {
      continue;
    }
    return std::rename(path.c_str(), bad.c_str()) == 0 ? bad : std::string();
  }
  return {};
}

enum class FileState { Missing, Read, Damaged, Unusable };

// What stands at `path` now: `out` and Read for a settings file; Damaged with `error` for a file
// that holds no settings; Unusable with `error` for anything that must be left as it is.
FileState ReadSettingsFile(const std::string& path, Settings* out, std::string* error) {
  std::vector<uint8_t> bytes;
  int readError = 0;
  const ReadResult read = ReadRegularFile(path, kMaxSettingsFileSize, &bytes, &readError);
  if (read == ReadResult::Missing) {
    return FileState::Missing;
  }
  if (read == ReadResult::TooLarge) {
    *error = "too large";
    return FileState::Damaged;
  }
  if (read != ReadResult::Ok) {
    *error = ReadFailureText(read, readError);
    return FileState::Unusable;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.find('\0') != std::string_view::npos) {
    *error = "not a text file";
    return FileState::Damaged;
  }
  Settings settings;
  if (!ParseSettings(text, &settings, error)) {
    return FileState::Damaged;
  }
  *out = settings;
  return FileState::Read;
}

// Holds the settings folder locked while a copy of the game reads, merges and writes the file,
// so two copies saving at once both keep their change.
class FolderLock {
 public:
  explicit FolderLock(const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) {
      close(fd_);  // and the lock with it
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

void MergeSettings(const Settings& changes, Settings* into) {
  const auto take = [](const auto& change, auto* field) {
    if (change.has_value()) {
      *field = change;
    }
  };
  take(changes.frameInterval, &into->frameInterval);
  take(changes.pointsToWin, &into->pointsToWin);
  take(changes.language, &into->language);
  take(changes.fullscreen, &into->fullscreen);
  take(changes.window, &into->window);
  take(changes.music, &into->music);
  take(changes.effects, &into->effects);
  take(changes.keys, &into->keys);
  take(changes.computer, &into->computer);
}

bool LoadSettings(const std::string& path, Settings* out, std::string* line) {
  line->clear();
  // A linked settings file (a dotfiles folder) is read, kept aside and written where it is.
  const std::string file = FollowLinks(path);
  RemoveStaleTemporaryFiles(file);
  const std::string defaults = "; the game starts with the default settings";
  std::string error;
  const FileState state = ReadSettingsFile(file, out, &error);
  if (state == FileState::Missing || state == FileState::Read) {
    return true;
  }
  if (state == FileState::Unusable) {
    // Whatever stands there (a folder, a pipe, a file we may not read) is left alone, and
    // nothing is written over it this time.
    *line = "cannot read the settings " + path + ": " + error + defaults;
    return false;
  }
  // Kept for the player to look at; the next change writes a good file in its place.
  const std::string bad = KeepAside(file);
  if (bad.empty()) {
    *line = "the settings " + path + " are damaged (" + error + ")" + defaults;
    return false;
  }
  *line = "the settings " + path + " are damaged (" + error + "), kept as " + bad + defaults;
  return true;
}

bool SaveSettings(const std::string& path, const Settings& changes, std::string* error) {
  const std::string file = FollowLinks(path);
  int failure = 0;
  if (!MakeFolders(file, &failure)) {
    *error = "cannot write the settings " + path + ": " + ErrnoText(failure);
    return false;
  }
  const FolderLock lock(file);
  // What the file holds now, another copy's changes and the player's own edits included.
  Settings settings;
  std::string why;
  const FileState state = ReadSettingsFile(file, &settings, &why);
  if (state == FileState::Damaged || state == FileState::Unusable) {
    *error = "cannot write the settings " + path + " over what it holds now (" + why + ")";
    return false;
  }
  MergeSettings(changes, &settings);
  const std::string text = FormatSettings(settings);
  if (!WriteFileAtomically(file, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                           &failure)) {
    *error = "cannot write the settings " + path + ": " + ErrnoText(failure);
    return false;
  }
  return true;
}

std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  const char* locale = nullptr;
  for (const char* candidate : {lcAll, lcMessages, lang}) {
    if (candidate != nullptr && candidate[0] != '\0') {
      locale = candidate;
      break;
    }
  }
  if (locale == nullptr) {
    return "zh";
  }
  const std::string_view name(locale);
  if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("zh", 0) == 0) {
    return "zh";
  }
  return "en";
}

}  // namespace pv
