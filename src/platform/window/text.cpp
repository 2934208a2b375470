// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/text.h"

#include <algorithm>

#include "core/LittleEndian.h"
#include "core/Utf8.h"
#include "platform/resources/resources.h"

// The glyph resource (GLYPHS 1, made by tools/make_glyphs), all numbers little-endian:
//   bytes 0-3  "PVGL"
//   bytes 4-7  glyph count N
//   N records of 40 bytes in strictly ascending code point order: uint32 code point,
//   uint16 width (8 or 16), uint16 zero, 16 uint16 rows from the top, bit 15 the leftmost pixel.
// A resource that breaks any of these rules is not used at all: every character then draws as
// a box.

namespace platform {
namespace {

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kRecordSize = 40;
constexpr int32_t kUnderlineRow = 14;
constexpr char32_t kReplacement = 0xFFFD;

struct GlyphTable {
  const unsigned char* records = nullptr;
  uint32_t count = 0;
};

GlyphTable Validate(const unsigned char* data, uint32_t size) {
  if (data == nullptr || size < kHeaderSize || data[0] != 'P' || data[1] != 'V' || data[2] != 'G' ||
      data[3] != 'L') {
    return {};
  }
  const uint32_t count = pv::ReadLe32(data + 4);
  if (static_cast<uint64_t>(size) != kHeaderSize + static_cast<uint64_t>(count) * kRecordSize) {
    return {};
  }
  const unsigned char* records = data + kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* r = records + static_cast<size_t>(i) * kRecordSize;
    const uint32_t width = pv::ReadLe16(r + 4);
    if ((width != 8 && width != 16) ||
        (i > 0 && pv::ReadLe32(r) <= pv::ReadLe32(r - kRecordSize))) {
      return {};
    }
  }
  return {records, count};
}

// The resource is checked once; a different resource block (tests swap the table) is checked
// afresh.
const GlyphTable& Glyphs() {
  static const unsigned char* cachedData = nullptr;
  static uint32_t cachedSize = 0;
  static bool checked = false;
  static GlyphTable table;
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kGlyphResource), "GLYPHS");
  const unsigned char* data =
      found ? static_cast<const unsigned char*>(LockResource(LoadResource(module, found)))
            : nullptr;
  const uint32_t size = found ? SizeofResource(module, found) : 0;
  if (!checked || data != cachedData || size != cachedSize) {
    table = Validate(data, size);
    cachedData = data;
    cachedSize = size;
    checked = true;
  }
  return table;
}

const unsigned char* FindGlyph(const GlyphTable& table, char32_t c) {
  uint32_t low = 0;
  uint32_t high = table.count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const unsigned char* r = table.records + static_cast<size_t>(mid) * kRecordSize;
    const uint32_t cp = pv::ReadLe32(r);
    if (cp == c) {
      return r;
    }
    if (cp < c) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return nullptr;
}

// Decodes one character at *i and moves past it; a byte that starts no valid sequence is one
// replacement character.
char32_t NextChar(std::string_view s, size_t* i) {
  char32_t c = 0;
  pv::DecodeUtf8(s, i, &c);
  return c;
}

// Width of one character: its glyph's, or the box that stands in for a missing one (wide for
// the CJK ranges). Control characters take no room.
int32_t CharWidth(const GlyphTable& table, char32_t c) {
  if (c < 0x20 || c == 0x7F) {
    return 0;
  }
  if (const unsigned char* g = FindGlyph(table, c)) {
    return static_cast<int32_t>(pv::ReadLe16(g + 4));
  }
  return c >= 0x2E80 && c != kReplacement ? 16 : 8;
}

// Calls fn(character, underlined) for each character shown; with mnemonics "&x" is x underlined,
// "&&" one "&", and a lone "&" at the end shows nothing.
template <typename Fn>
void ForEachShown(std::string_view text, bool mnemonics, Fn fn) {
  size_t i = 0;
  while (i < text.size()) {
    bool underline = false;
    if (mnemonics && text[i] == '&') {
      ++i;
      if (i == text.size()) {
        return;
      }
      underline = text[i] != '&';
    }
    fn(NextChar(text, &i), underline);
  }
}

struct Clip {
  int32_t left, top, right, bottom;  // right and bottom exclusive
  bool Contains(int64_t x, int64_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

void Plot(const pv::RgbImage& image, const Clip& clip, int64_t x, int64_t y, uint32_t colour) {
  if (clip.Contains(x, y)) {
    image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.stride) +
                 static_cast<size_t>(x)] = colour;
  }
}

void DrawBox(const pv::RgbImage& image, const Clip& clip, int64_t x, int64_t y, int32_t width,
             uint32_t colour) {
  for (int32_t col = 1; col < width - 1; ++col) {
    Plot(image, clip, x + col, y + 2, colour);
    Plot(image, clip, x + col, y + 13, colour);
  }
  for (int32_t row = 2; row <= 13; ++row) {
    Plot(image, clip, x + 1, y + row, colour);
    Plot(image, clip, x + width - 2, y + row, colour);
  }
}

bool IsSpace(char32_t c) {
  return c == U' ' || c == 0x3000;
}

// Chinese punctuation keeps to the character before it (or after it, for the opening marks).
bool NoBreakBefore(char32_t c) {
  return std::u32string_view(U"，。、；：！？）」』》〉”’,.;:!?)").find(c) !=
         std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
  return std::u32string_view(U"（「『《〈“‘(").find(c) != std::u32string_view::npos;
}

struct Shown {
  size_t begin, end;  // byte range in the text
  char32_t c;
  int32_t width;
};

bool CanBreakBefore(const std::vector<Shown>& chars, size_t j) {
  const Shown& before = chars[j - 1];
  const Shown& at = chars[j];
  if (IsSpace(at.c)) {
    return true;
  }
  if (IsSpace(before.c)) {
    return true;
  }
  return (before.width > 8 || at.width > 8) && !NoBreakBefore(at.c) && !NoBreakAfter(before.c);
}

void WrapParagraph(std::string_view text, int32_t width, std::vector<std::string>* lines) {
  const GlyphTable& table = Glyphs();
  std::vector<Shown> chars;
  for (size_t i = 0; i < text.size();) {
    const size_t begin = i;
    const char32_t c = NextChar(text, &i);
    chars.push_back({begin, i, c, CharWidth(table, c)});
  }
  const auto emit = [&](size_t from, size_t to) {
    while (to > from && IsSpace(chars[to - 1].c)) {
      --to;
    }
    lines->emplace_back(
        from == to
            ? std::string()
            : std::string(text.substr(chars[from].begin, chars[to - 1].end - chars[from].begin)));
  };
  const auto skipSpaces = [&](size_t from) {
    while (from < chars.size() && IsSpace(chars[from].c)) {
      ++from;
    }
    return from;
  };
  if (chars.empty()) {
    lines->emplace_back();
    return;
  }
  size_t start = 0;
  while (start < chars.size()) {
    int64_t used = 0;
    size_t lastBreak = start;
    size_t j = start;
    for (; j < chars.size(); ++j) {
      if (j > start && CanBreakBefore(chars, j)) {
        lastBreak = j;
      }
      if (j > start && used + chars[j].width > width) {
        break;
      }
      used += chars[j].width;
    }
    if (j == chars.size()) {
      emit(start, j);
      return;
    }
    const size_t end = lastBreak > start ? lastBreak : j;
    emit(start, end);
    start = skipSpaces(end);
  }
}

}  // namespace

int32_t TextWidth(std::string_view utf8, bool mnemonics) {
  const GlyphTable& table = Glyphs();
  int64_t width = 0;
  ForEachShown(utf8, mnemonics, [&](char32_t c, bool) { width += CharWidth(table, c); });
  return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

void DrawText(const pv::RgbImage& image, int32_t x, int32_t y, std::string_view utf8,
              uint32_t colour, const pv::Rect& clip, bool mnemonics) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
      image.stride < image.width) {
    return;
  }
  const int64_t clipRight = static_cast<int64_t>(clip.x) + std::max(clip.width, 0);
  const int64_t clipBottom = static_cast<int64_t>(clip.y) + std::max(clip.height, 0);
  const Clip bounds{std::max(clip.x, 0), std::max(clip.y, 0),
                    static_cast<int32_t>(std::min<int64_t>(clipRight, image.width)),
                    static_cast<int32_t>(std::min<int64_t>(clipBottom, image.height))};
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) {
    return;
  }
  const GlyphTable& table = Glyphs();
  int64_t penX = x;
  ForEachShown(utf8, mnemonics, [&](char32_t c, bool underline) {
    const int32_t width = CharWidth(table, c);
    // Only characters that reach into the clip cost any drawing.
    if (width == 0 || penX >= bounds.right || penX + width <= bounds.left) {
      penX += width;
      return;
    }
    if (const unsigned char* g = FindGlyph(table, c)) {
      for (int32_t row = 0; row < kGlyphHeight; ++row) {
        const uint32_t bits = pv::ReadLe16(g + 8 + 2 * row);
        for (int32_t col = 0; bits != 0 && col < width; ++col) {
          if ((bits >> (15 - col)) & 1) {
            Plot(image, bounds, penX + col, static_cast<int64_t>(y) + row, colour);
          }
        }
      }
    } else {
      DrawBox(image, bounds, penX, y, width, colour);
    }
    if (underline) {
      for (int32_t col = 0; col < width; ++col) {
        Plot(image, bounds, penX + col, static_cast<int64_t>(y) + kUnderlineRow, colour);
      }
    }
    penX += width;
  });
}

char MnemonicOf(std::string_view utf8) {
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (utf8[i] != '&') {
      continue;
    }
    const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
    if (next == '&') {
      ++i;
      continue;
    }
    if (next >= 0x80) {
      return 0;
    }
    return static_cast<char>(next >= 'a' && next <= 'z' ? next - 'a' + 'A' : next);
  }
  return 0;
}

std::vector<std::string> WrapText(std::string_view utf8, int32_t width) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (true) {
    const size_t newline = utf8.find('\n', from);
    std::string_view paragraph = utf8.substr(
        from, newline == std::string_view::npos ? std::string_view::npos : newline - from);
    if (!paragraph.empty() && paragraph.back() == '\r') {
      paragraph.remove_suffix(1);
    }
    WrapParagraph(paragraph, width, &lines);
    if (newline == std::string_view::npos) {
      break;
    }
    from = newline + 1;
  }
  return lines;
}

bool HasGlyphs(std::string_view utf8) {
  const GlyphTable& table = Glyphs();
  bool all = true;
  ForEachShown(utf8, false, [&](char32_t c, bool) {
    if (c >= 0x20 && c != 0x7F && FindGlyph(table, c) == nullptr) {
      all = false;
    }
  });
  return all;
}

}  // namespace platform
