// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Menu and dialog templates: the text form of the MENU and DIALOG resources (the format is
// described at the top of resources/menu/101.txt and resources/dialog/117.txt) read into items
// and controls the window system builds its menus and dialogs from.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  bool popup = false;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuTemplateItem> items;
};

// Parses the text of a MENU resource into its top-level items; false on any error.
bool ParseMenuTemplate(std::string_view text, std::vector<MenuTemplateItem>* items);

enum class DialogControlKind { Text, CenteredText, PushButton, DefaultPushButton };

struct DialogTemplateControl {
  DialogControlKind kind = DialogControlKind::Text;
  std::string text;
  int32_t id = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // dialog units
};

struct DialogTemplate {
  std::string caption;
  int32_t x = 0, y = 0, width = 0, height = 0;  // dialog units
  DWORD style = 0;
  std::vector<DialogTemplateControl> controls;
};

// Parses the text of a DIALOG resource; false on any error.
bool ParseDialogTemplate(std::string_view text, DialogTemplate* dialog);

}  // namespace platform
