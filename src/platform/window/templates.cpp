// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/templates.h"

#include <optional>

#include "core/Utf8.h"

// Both template forms are line based: a keyword, then numbers, quoted texts and names separated
// by blanks. Anything unexpected makes the whole template invalid, so a damaged resource gives
// no menu or no dialog rather than half of one.

namespace platform {
namespace {

constexpr size_t kMaxMenuDepth = 8;

struct Token {
  enum Kind { Word, Number, Text } kind;
  std::string value;  // the word, or the decoded text
  int64_t number = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool ReadText(std::string_view line, size_t* i, std::string* out) {
  ++*i;  // the opening quote
  while (*i < line.size()) {
    const char c = line[(*i)++];
    if (c == '"') {
      return pv::IsValidUtf8(*out);
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (*i == line.size()) {
      return false;
    }
    const char escaped = line[(*i)++];
    if (escaped == 'n') {
      out->push_back('\n');
    } else if (escaped == '"' || escaped == '\\') {
      out->push_back(escaped);
    } else {
      return false;
    }
  }
  return false;  // no closing quote
}

bool ReadNumber(std::string_view word, int64_t* value) {
  size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size() || word.size() - i > 10) {
    return false;
  }
  int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') {
      return false;
    }
    v = v * 10 + (word[i] - '0');
  }
  *value = word[0] == '-' ? -v : v;
  return *value >= INT32_MIN && *value <= INT32_MAX;
}

// Splits one line into tokens; false when a text or number is malformed.
bool Tokenize(std::string_view line, std::vector<Token>* tokens) {
  tokens->clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) {
      ++i;
    }
    if (i == line.size()) {
      return true;
    }
    if (line[i] == '"') {
      Token t{Token::Text, {}};
      if (!ReadText(line, &i, &t.value)) {
        return false;
      }
      if (i < line.size() && !IsBlank(line[i])) {
        return false;
      }
      tokens->push_back(std::move(t));
      continue;
    }
    const size_t begin = i;
    while (i < line.size() && !IsBlank(line[i]) && line[i] != '"') {
      ++i;
    }
    const std::string_view word = line.substr(begin, i - begin);
    const char first = word[0];
    if (first == '-' || (first >= '0' && first <= '9')) {
      Token t{Token::Number, {}};
      if (!ReadNumber(word, &t.number)) {
        return false;
      }
      tokens->push_back(std::move(t));
    } else {
      tokens->push_back({Token::Word, std::string(word)});
    }
  }
}

// Calls fn(tokens) for each line that is neither blank nor a comment; stops and returns false
// as soon as a line is malformed or fn refuses it.
template <typename Fn>
bool ForEachStatement(std::string_view text, Fn fn) {
  std::vector<Token> tokens;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    from = end + 1;
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) {
      ++first;
    }
    if (first == line.size() || line[first] == '#') {
      continue;
    }
    if (!Tokenize(line, &tokens) || !fn(tokens)) {
      return false;
    }
  }
  return true;
}

bool IsWord(const Token& t, const char* word) {
  return t.kind == Token::Word && t.value == word;
}

// GRAYED and CHECKED, each at most once, from tokens[from] on.
bool ReadMenuFlags(const std::vector<Token>& tokens, size_t from, MenuTemplateItem* item) {
  for (size_t i = from; i < tokens.size(); ++i) {
    if (IsWord(tokens[i], "GRAYED") && !item->grayed) {
      item->grayed = true;
    } else if (IsWord(tokens[i], "CHECKED") && !item->checked) {
      item->checked = true;
    } else {
      return false;
    }
  }
  return true;
}

struct StyleName {
  const char* name;
  DWORD value;
};

constexpr StyleName kStyles[] = {
    {"WS_POPUP", 0x80000000},       {"WS_CHILD", 0x40000000},      {"WS_VISIBLE", 0x10000000},
    {"WS_CAPTION", 0x00C00000},     {"WS_BORDER", 0x00800000},     {"WS_DLGFRAME", 0x00400000},
    {"WS_SYSMENU", 0x00080000},     {"WS_THICKFRAME", 0x00040000}, {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000}, {"DS_SETFONT", 0x00000040},    {"DS_MODALFRAME", 0x00000080},
    {"DS_CENTER", 0x00000800},
};

std::optional<DWORD> StyleValue(const Token& t) {
  if (t.kind != Token::Word) {
    return std::nullopt;
  }
  for (const StyleName& s : kStyles) {
    if (t.value == s.name) {
      return s.value;
    }
  }
  return std::nullopt;
}

std::optional<DialogControlKind> ControlKind(const Token& t) {
  if (IsWord(t, "LTEXT")) {
    return DialogControlKind::Text;
  }
  if (IsWord(t, "CTEXT")) {
    return DialogControlKind::CenteredText;
  }
  if (IsWord(t, "PUSHBUTTON")) {
    return DialogControlKind::PushButton;
  }
  if (IsWord(t, "DEFPUSHBUTTON")) {
    return DialogControlKind::DefaultPushButton;
  }
  return std::nullopt;
}

// Checks the kinds of tokens[1..]: 'n' a number, 't' a text.
bool Shape(const std::vector<Token>& tokens, std::string_view shape) {
  if (tokens.size() != shape.size() + 1) {
    return false;
  }
  for (size_t i = 0; i < shape.size(); ++i) {
    const Token::Kind want = shape[i] == 'n' ? Token::Number : Token::Text;
    if (tokens[i + 1].kind != want) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseMenuTemplate(std::string_view text, std::vector<MenuTemplateItem>* items) {
  std::vector<MenuTemplateItem> root;
  // The lists being filled: the top level, then each open POPUP. Only the innermost one grows
  // while it is open, so the pointers stay valid.
  std::vector<std::vector<MenuTemplateItem>*> open = {&root};
  const bool parsed = ForEachStatement(text, [&](const std::vector<Token>& tokens) {
    std::vector<MenuTemplateItem>* list = open.back();
    if (IsWord(tokens[0], "POPUP")) {
      MenuTemplateItem item;
      item.popup = true;
      if (tokens.size() < 2 || tokens[1].kind != Token::Text || open.size() > kMaxMenuDepth ||
          !ReadMenuFlags(tokens, 2, &item)) {
        return false;
      }
      item.text = tokens[1].value;
      list->push_back(std::move(item));
      open.push_back(&list->back().items);
      return true;
    }
    if (IsWord(tokens[0], "END")) {
      if (tokens.size() != 1 || open.size() == 1 || list->empty()) {
        return false;
      }
      open.pop_back();
      return true;
    }
    if (IsWord(tokens[0], "ITEM")) {
      MenuTemplateItem item;
      if (tokens.size() < 3 || tokens[1].kind != Token::Number || tokens[1].number < 1 ||
          tokens[1].number > 0xFFFF || tokens[2].kind != Token::Text ||
          !ReadMenuFlags(tokens, 3, &item)) {
        return false;
      }
      item.id = static_cast<UINT>(tokens[1].number);
      item.text = tokens[2].value;
      list->push_back(std::move(item));
      return true;
    }
    if (IsWord(tokens[0], "SEPARATOR") && tokens.size() == 1) {
      MenuTemplateItem item;
      item.separator = true;
      list->push_back(std::move(item));
      return true;
    }
    return false;
  });
  if (!parsed || open.size() != 1 || root.empty()) {
    return false;
  }
  *items = std::move(root);
  return true;
}

bool ParseDialogTemplate(std::string_view text, DialogTemplate* dialog) {
  DialogTemplate result;
  bool sized = false;
  bool styled = false;
  bool captioned = false;
  bool fonted = false;
  const bool parsed = ForEachStatement(text, [&](const std::vector<Token>& tokens) {
    if (!sized) {
      // The size comes first, so everything after it belongs to a known dialog.
      if (!IsWord(tokens[0], "DIALOG") || !Shape(tokens, "nnnn") || tokens[3].number <= 0 ||
          tokens[4].number <= 0) {
        return false;
      }
      result.x = static_cast<int32_t>(tokens[1].number);
      result.y = static_cast<int32_t>(tokens[2].number);
      result.width = static_cast<int32_t>(tokens[3].number);
      result.height = static_cast<int32_t>(tokens[4].number);
      sized = true;
      return true;
    }
    if (IsWord(tokens[0], "STYLE")) {
      if (styled || tokens.size() < 2) {
        return false;
      }
      for (size_t i = 1; i < tokens.size(); ++i) {
        const std::optional<DWORD> bit = StyleValue(tokens[i]);
        if (!bit) {
          return false;
        }
        result.style |= *bit;
      }
      styled = true;
      return true;
    }
    if (IsWord(tokens[0], "CAPTION")) {
      if (captioned || !Shape(tokens, "t")) {
        return false;
      }
      result.caption = tokens[1].value;
      captioned = true;
      return true;
    }
    if (IsWord(tokens[0], "FONT")) {
      // The dialog is measured in our UI glyphs' units whatever the face; the line is checked
      // and kept only as the template's record of its font.
      if (fonted || !Shape(tokens, "nt") || tokens[1].number <= 0) {
        return false;
      }
      fonted = true;
      return true;
    }
    const std::optional<DialogControlKind> kind = ControlKind(tokens[0]);
    if (!kind || !Shape(tokens, "nnnnnt") || tokens[1].number < -1 || tokens[1].number > 0xFFFF ||
        tokens[4].number <= 0 || tokens[5].number <= 0) {
      return false;
    }
    DialogTemplateControl control;
    control.kind = *kind;
    control.id = static_cast<int32_t>(tokens[1].number);
    control.x = static_cast<int32_t>(tokens[2].number);
    control.y = static_cast<int32_t>(tokens[3].number);
    control.width = static_cast<int32_t>(tokens[4].number);
    control.height = static_cast<int32_t>(tokens[5].number);
    control.text = tokens[6].value;
    result.controls.push_back(std::move(control));
    return true;
  });
  if (!parsed || !sized) {
    return false;
  }
  *dialog = std::move(result);
  return true;
}

}  // namespace platform
