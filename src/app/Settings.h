// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings that stay from one game to the next: speed, points to win, language,
// fullscreen, the window's place and size, the two volumes and the players' keys. They live in
// a small text file, settings.ini, read at start; whenever one of them changes, the file as it
// is then is read again, the change put in and the whole written back (a temporary file,
// flushed, renamed over the old one), so another copy's changes and the player's own stay:
//
//   # Puffin Volley settings
//   speed = fast          (slow, medium or fast)
//   points = 10           (5, 10 or 15)
//   language = en         (zh or en)
//   fullscreen = no       (yes or no)
//   window = 120 80 432 324   (x, y, width and height of the window)
//   music = quiet         (off, quiet or normal)
//   effects = normal
//   computer = easy       (beginner, easy, normal or hard)
//   left.jump = W         (keys as in a key file, for the actions that left their default)
//
// Anything the file leaves out keeps its default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ComputerLevel.h"
#include "core/Rect.h"
#include "input/KeyFile.h"

namespace pv {

enum class Volume : int32_t { Off = 0, Quiet = 1, Normal = 2 };

struct Settings {
  std::optional<uint32_t> frameInterval;  // 50, 40 or 33 ms: slow, medium, fast
  std::optional<int32_t> pointsToWin;     // 5, 10 or 15
  std::optional<std::string> language;    // "zh" or "en"
  std::optional<bool> fullscreen;
  std::optional<Rect> window;  // the outer rectangle of the window, as the desktop placed it
  std::optional<Volume> music;
  std::optional<Volume> effects;
  std::optional<ComputerLevel> computer;  // the level the computer plays at
  std::optional<KeyAssignment> keys;

  bool operator==(const Settings&) const = default;
};

// False with `error` ("line N: why", one line) for a file that is not a settings file; `out`
// is then left as it was.
bool ParseSettings(std::string_view text, Settings* out, std::string* error);
// The file's text: every setting that is set, keys only for the actions that differ from the
// default ones. ParseSettings of it gives `settings` back.
std::string FormatSettings(const Settings& settings);

// $XDG_CONFIG_HOME/puffin-volley/settings.ini, or ~/.config/... when XDG_CONFIG_HOME is unset
// or not an absolute path; empty when neither can be had.
std::string DefaultSettingsPath();

// The settings that `changes` sets put over those of `into`.
void MergeSettings(const Settings& changes, Settings* into);

// Reads `path` into `out`. A missing file is no settings and no line. A file that cannot be
// used leaves the defaults and gives one line in `line`: a damaged one (binary, too large, not
// settings) is moved aside to settings.ini.bad (.bad.2, .bad.3 ... when that is taken);
// anything else (a folder, a pipe, a file that cannot be read) stays as it is. False when the
// game must not write `path` in this run, so what stands there is never lost. A link is followed
// to its file, and what killed games left beside it is cleared.
bool LoadSettings(const std::string& path, Settings* out, std::string* line);
// Puts the settings that `changes` sets into the file as it is now and writes it atomically
// (through a link, to its file), making its folder when needed; false with one line in
// `error`, the file untouched.
bool SaveSettings(const std::string& path, const Settings& changes, std::string* error);

// The language of the desktop's locale (LC_ALL, then LC_MESSAGES, then LANG, the first that is
// set and not empty): "zh" for a Chinese locale, for C and POSIX and when none is set; "en"
// for any other.
std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace pv
