// SPDX-License-Identifier: GPL-3.0-or-later
// Menu and dialog templates, UI text and the glyph resource, from arbitrary bytes: parsing,
// wrapping and drawing must never read or write out of bounds, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/resources/resource_table.h"
#include "platform/window/templates.h"
#include "platform/window/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<platform::MenuTemplateItem> menu;
  platform::ParseMenuTemplate(text, &menu);
  platform::DialogTemplate dialog;
  platform::ParseDialogTemplate(text, &dialog);

  std::vector<uint32_t> pixels(40 * 20, 0);
  const pv::RgbImage image{pixels.data(), 40, 20, 40};
  const int32_t width = size > 0 ? data[0] % 64 : 0;
  const std::vector<std::string> lines = platform::WrapText(text, width);
  for (size_t i = 0; i < lines.size() && i < 4; ++i) {
    platform::DrawText(image, -3, static_cast<int32_t>(i) * 6 - 4, lines[i], 0xFFFFFF,
                       {0, 0, 40, 20}, true);
  }
  platform::TextWidth(text, true);
  platform::MnemonicOf(text);

  // The same bytes as the glyph resource.
  const platform::EmbeddedResource table[] = {
      {"GLYPHS", 1, nullptr, data, static_cast<uint32_t>(size)}};
  platform::SetResourceTableForTesting(table);
  platform::DrawText(image, 0, 0, "A文&x", 0xFFFFFF, {0, 0, 40, 20}, true);
  platform::SetResourceTableForTesting({});
  return 0;
}
