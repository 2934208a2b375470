// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/KeyFile.h"

#include <algorithm>
#include <vector>

#include "core/FileIo.h"

#include "core/Text.h"
#include "core/Utf8.h"
#include "input/InputDevice.h"
#include "platform/window/key_names.h"
#include "platform/window/keyboard.h"

namespace pv {
namespace {

// A key file is a few lines; anything larger is not one.
constexpr size_t kMaxKeyFileSize = 64 * 1024;
constexpr int32_t kActionCount = 6;

// The actions in the order of a layout's entries: entry i sets flag bit i.
constexpr const char* kActionNames[kActionCount] = {"jump",  "down",  "left",
                                                    "right", "power", "second"};
static_assert(INPUT_UP == 1u << 0 && INPUT_DOWN == 1u << 1 && INPUT_LEFT == 1u << 2 &&
              INPUT_RIGHT == 1u << 3 && INPUT_POWER == 1u << 4 && INPUT_BUTTON2 == 1u << 5);

// A word from the file, quoted for the error line as it was written: the player's own letters
// stay, bytes that would upset a terminal (controls, broken UTF-8) become '?', and a long word
// is cut.
std::string Quoted(std::string_view word) {
  constexpr size_t kShown = 40;
  std::string shown = "\"";
  size_t i = 0;
  for (size_t count = 0; i < word.size() && count < kShown; ++count) {
    const size_t start = i;
    char32_t c = 0;
    const bool valid = DecodeUtf8(word, &i, &c);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (valid && !control) {
      shown.append(word.substr(start, i - start));
    } else {
      shown += '?';
    }
  }
  if (i < word.size()) {
    shown += "...";
  }
  return shown + "\"";
}

std::string ActionName(int32_t side, int32_t action) {
  return std::string(side == 0 ? "left." : "right.") + kActionNames[action];
}

int32_t SideIndex(std::string_view word) {
  if (platform::SameName(word, "left")) {
    return 0;
  }
  if (platform::SameName(word, "right")) {
    return 1;
  }
  return -1;
}

int32_t ActionIndex(std::string_view word) {
  for (int32_t i = 0; i < kActionCount; ++i) {
    if (platform::SameName(word, kActionNames[i])) {
      return i;
    }
  }
  return -1;
}

// The keys the window keeps for itself: a player holding one would pause the game or open the
// menu.
const char* WindowKeyUse(uint8_t vk) {
  switch (vk) {
    case platform::VK_ESCAPE:
      return "pauses the game";
    case platform::VK_MENU:
    case platform::VK_F10:
      return "opens the menu";
    case platform::VK_F11:
      return "switches fullscreen";
    default:
      return nullptr;
  }
}

class KeyFileParser {
 public:
  explicit KeyFileParser(const KeyAssignment& start) : keys_(start) {}

  // False with `error_` set for a bad line.
  bool Line(std::string_view line) {
    const size_t comment = line.find('#');
    if (comment != std::string_view::npos) {
      line = line.substr(0, comment);
    }
    line = TrimBlanks(line);
    if (line.empty()) {
      return true;
    }
    const size_t equals = line.find('=');
    const std::string_view target = TrimBlanks(line.substr(0, equals));
    const size_t dot = target.find('.');
    if (equals == std::string_view::npos || dot == std::string_view::npos) {
      return Fail("expected side.action = key, as in \"left.jump = R\"");
    }
    const std::string_view sideWord = TrimBlanks(target.substr(0, dot));
    const std::string_view actionWord = TrimBlanks(target.substr(dot + 1));
    const int32_t side = SideIndex(sideWord);
    if (side < 0) {
      return Fail("unknown side " + Quoted(sideWord) + " (left or right)");
    }
    const int32_t action = ActionIndex(actionWord);
    if (action < 0) {
      return Fail("unknown action " + Quoted(actionWord) +
                  " (left, right, jump, down, power or second)");
    }
    const std::string_view keyWord = TrimBlanks(line.substr(equals + 1));
    if (keyWord.empty()) {
      return Fail("no key after \"=\"");
    }
    uint8_t vk = 0;
    if (!platform::SameName(keyWord, "none")) {
      vk = platform::VirtualKeyFromName(keyWord);
      if (vk == 0) {
        return Fail("unknown key " + Quoted(keyWord));
      }
      if (const char* use = WindowKeyUse(vk)) {
        return Fail(Quoted(keyWord) + " " + use + " and cannot be a player's key");
      }
    }
    if (!Give(side, action, vk)) {
      return false;
    }
    if (vk != 0) {
      givenKeys_.push_back({side, action, vk, line_, std::string(keyWord)});
    }
    return true;
  }

  // After the last line: a key the file gives plays one action of one side, or two puffins
  // (or one puffin's two moves) would answer the same key. False with the line of the key.
  bool CheckShared(int32_t* line) {
    for (const GivenKey& given : givenKeys_) {
      for (int32_t side = 0; side < 2; ++side) {
        for (int32_t action = 0; action < kActionCount; ++action) {
          if (side == given.side && action == given.action) {
            continue;
          }
          for (const KeyLayout& layout : keys_[side]) {
            if (layout[action] == given.vk) {
              *line = given.line;
              return Fail("key " + Quoted(given.word) + " is given to both " +
                          ActionName(given.side, given.action) + " and " +
                          ActionName(side, action));
            }
          }
        }
      }
    }
    return true;
  }

  void SetLine(int32_t line) { line_ = line; }

  const KeyAssignment& Keys() const { return keys_; }
  const std::string& Error() const { return error_; }

 private:
  bool Give(int32_t side, int32_t action, uint8_t vk) {
    int32_t& given = given_[side][action];
    if (given < 0) {
      // The first line for an action replaces its default keys.
      for (KeyLayout& layout : keys_[side]) {
        layout[action] = 0;
      }
      given = 0;
    }
    if (vk == 0) {
      return true;
    }
    if (given == KeyLayouts::kLayoutCount) {
      return Fail(ActionName(side, action) + " has more than 8 keys");
    }
    keys_[side][given++][action] = vk;
    return true;
  }

  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  struct GivenKey {
    int32_t side;
    int32_t action;
    uint8_t vk;
    int32_t line;
    std::string word;  // as the file wrote it
  };

  KeyAssignment keys_;
  std::vector<GivenKey> givenKeys_;
  int32_t line_ = 0;
  std::array<std::array<int32_t, kActionCount>, 2> given_{
      {{-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}}};
  std::string error_;
};

}  // namespace

KeyAssignment DefaultKeyAssignment() {
  KeyAssignment keys{};
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t layout = 0; layout < 2; ++layout) {
      keys[side][layout] = KeyLayouts::GameLayout(side, layout);
    }
  }
  return keys;
}

bool ParseKeyFile(std::string_view text, KeyAssignment* keys, std::string* error) {
  KeyFileParser parser(*keys);
  // An editor's byte-order mark is no part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  int32_t number = 1;
  while (true) {
    const size_t end = text.find('\n');
    parser.SetLine(number);
    if (!parser.Line(text.substr(0, end))) {
      *error = "line " + std::to_string(number) + ": " + parser.Error();
      return false;
    }
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
    ++number;
  }
  if (!parser.CheckShared(&number)) {
    *error = "line " + std::to_string(number) + ": " + parser.Error();
    return false;
  }
  *keys = parser.Keys();
  return true;
}

std::vector<uint8_t> ActionKeys(const KeyAssignment& keys, int32_t side, int32_t action) {
  std::vector<uint8_t> codes;
  for (const KeyLayout& layout : keys[side]) {
    const uint8_t vk = layout[action];
    if (vk != 0 && std::find(codes.begin(), codes.end(), vk) == codes.end()) {
      codes.push_back(vk);
    }
  }
  return codes;
}

std::string ActionKeyNames(const KeyAssignment& keys, int32_t side, int32_t action) {
  std::string names;
  for (const uint8_t vk : ActionKeys(keys, side, action)) {
    const char* name = platform::NameOfVirtualKey(vk);
    names += (names.empty() ? "" : "/") + std::string(name != nullptr ? name : "?");
  }
  return names;
}

std::string KeyFileLines(const KeyAssignment& keys) {
  const KeyAssignment defaults = DefaultKeyAssignment();
  std::string text;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t action = 0; action < kActionCount; ++action) {
      const std::vector<uint8_t> codes = ActionKeys(keys, side, action);
      if (codes == ActionKeys(defaults, side, action)) {
        continue;
      }
      const std::string target = ActionName(side, action);
      if (codes.empty()) {
        text += target + " = none\n";
      }
      for (const uint8_t vk : codes) {
        const char* name = platform::NameOfVirtualKey(vk);
        text += target + " = " + (name != nullptr ? name : "none") + "\n";
      }
    }
  }
  return text;
}

bool ReadKeyFile(const std::string& path, KeyAssignment* keys, std::string* error) {
  std::vector<uint8_t> bytes;
  int readError = 0;
  const ReadResult read = ReadRegularFile(path, kMaxKeyFileSize, &bytes, &readError);
  if (read == ReadResult::TooLarge) {
    *error = path + " is too large for a key file";
    return false;
  }
  if (read != ReadResult::Ok) {
    *error = "cannot read " + path + ": " + ReadFailureText(read, readError);
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!ParseKeyFile(text, keys, error)) {
    *error = path + " " + *error;
    return false;
  }
  return true;
}

}  // namespace pv
