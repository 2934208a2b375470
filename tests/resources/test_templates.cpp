// SPDX-License-Identifier: GPL-3.0-or-later
// The menu and key-help templates of both languages as the program embeds them: the English
// ones keep the Chinese layout, every character of either has its glyph, and no text is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/templates.h"
#include "platform/window/text.h"
#include "platform/window/window_system.h"
#include "resources/ResourceIds.h"

namespace {

using namespace platform;

// Parses the embedded menu and dialog templates of both languages and compares them in structure,
// in glyph coverage and in the room their texts need. Menu and Dialog fetch and parse a template
// by id, and the tests walk the results, going down into nested menus. For the text fit, dialogs
// are really created on the headless backend, so the control sizes are the ones the window code
// works out. The two keys dialogs take part in the glyph and fit tests but not in the layout
// comparison.
constexpr int32_t kChineseMenu = pv::IDR_MENU1;
constexpr int32_t kEnglishMenu = pv::IDR_MENU_ENGLISH;
constexpr int32_t kChineseDialog = pv::IDD_KEY_HELP;
constexpr int32_t kEnglishDialog = pv::IDD_KEY_HELP_ENGLISH;
constexpr int32_t kChineseKeysDialog = pv::IDD_KEYS;
constexpr int32_t kEnglishKeysDialog = pv::IDD_KEYS_ENGLISH;

// Returns a view of the resource's own memory, not a copy. ADD_FAILURE is used because a function
// that returns a value cannot use the ASSERT macros; the caller goes on with an empty text.
std::string_view ResourceText(int32_t id, LPCSTR type) {
  const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
  if (found == nullptr) {
    ADD_FAILURE() << "no resource " << id;
    return {};
  }
  return {static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
          SizeofResource(nullptr, found)};
}

std::vector<MenuTemplateItem> Menu(int32_t id) {
  std::vector<MenuTemplateItem> items;
  EXPECT_TRUE(ParseMenuTemplate(ResourceText(id, RT_MENU), &items)) << "menu " << id;
  return items;
}

DialogTemplate Dialog(int32_t id) {
  DialogTemplate dialog;
  EXPECT_TRUE(ParseDialogTemplate(ResourceText(id, RT_DIALOG), &dialog)) << "dialog " << id;
  return dialog;
}

// Same commands, nesting, flags and mnemonics, item for item; only the words differ.
void ExpectSameLayout(const std::vector<MenuTemplateItem>& chinese,
                      const std::vector<MenuTemplateItem>& english) {
  // Stops this call before the loop could index past a shorter English list. A fatal failure
  // leaves only this function, so the caller still carries on.
  ASSERT_EQ(english.size(), chinese.size());
  for (size_t i = 0; i < chinese.size(); ++i) {
    const MenuTemplateItem& d = chinese[i];
    const MenuTemplateItem& e = english[i];
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.id, d.id);
    EXPECT_EQ(e.popup, d.popup);
    EXPECT_EQ(e.separator, d.separator);
    EXPECT_EQ(e.grayed, d.grayed);
    EXPECT_EQ(e.checked, d.checked);
    EXPECT_EQ(MnemonicOf(e.text), MnemonicOf(d.text));
    // Separators have no words to translate, so they are exempt.
    EXPECT_TRUE(d.separator || e.text != d.text) << "not translated";
    // Submenus are compared the same way, and the traces of the outer items stay active, so a
    // failure shows the path of titles that led to it.
    ExpectSameLayout(d.items, e.items);
  }
}

void CollectTexts(const std::vector<MenuTemplateItem>& items, std::vector<std::string>* texts) {
  for (const MenuTemplateItem& item : items) {
    if (!item.separator) {
      texts->push_back(item.text);
    }
    // An item's own text comes before those of its submenu; an item without one ends the recursion
    // with an empty list.
    CollectTexts(item.items, texts);
  }
}

TEST(UiTemplates, TheEnglishMenuAndKeyHelpKeepTheChineseLayout) {
  ExpectSameLayout(Menu(kChineseMenu), Menu(kEnglishMenu));

  const DialogTemplate chinese = Dialog(kChineseDialog);
  const DialogTemplate english = Dialog(kEnglishDialog);
  EXPECT_EQ(english.x, chinese.x);
  EXPECT_EQ(english.y, chinese.y);
  EXPECT_EQ(english.width, chinese.width);
  EXPECT_EQ(english.height, chinese.height);
  EXPECT_EQ(english.style, chinese.style);
  EXPECT_NE(english.caption, chinese.caption);
  // The counts must agree before controls are paired by index.
  ASSERT_EQ(english.controls.size(), chinese.controls.size());
  for (size_t i = 0; i < chinese.controls.size(); ++i) {
    const DialogTemplateControl& d = chinese.controls[i];
    const DialogTemplateControl& e = english.controls[i];
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.kind, d.kind);
    EXPECT_EQ(e.id, d.id);
    EXPECT_EQ((std::vector<int32_t>{e.x, e.y, e.width, e.height}),
              (std::vector<int32_t>{d.x, d.y, d.width, d.height}));
    EXPECT_NE(e.text, d.text) << "not translated";
  }
}

TEST(UiTemplates, EveryCharacterOfEitherLanguageHasItsGlyph) {
  for (const int32_t menu : {kChineseMenu, kEnglishMenu}) {
    std::vector<std::string> texts;
    CollectTexts(Menu(menu), &texts);
    // Without this, a menu that gave no items would pass, since the loop below would have nothing
    // to check.
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
      EXPECT_TRUE(HasGlyphs(text)) << "menu " << menu << ": " << text;
    }
  }
  for (const int32_t id :
       {kChineseDialog, kEnglishDialog, kChineseKeysDialog, kEnglishKeysDialog}) {
    const DialogTemplate dialog = Dialog(id);
    EXPECT_TRUE(HasGlyphs(dialog.caption)) << dialog.caption;
    for (const DialogTemplateControl& control : dialog.controls) {
      EXPECT_TRUE(HasGlyphs(control.text)) << "dialog " << id << ": " << control.text;
    }
  }
}

// A dialog procedure that returns 0 has not handled the message, so the default handling runs for
// each one.
INT_PTR LeaveToDefault(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

TEST(UiTemplates, NoTextIsCutInEitherLanguage) {
  for (const int32_t menu : {kChineseMenu, kEnglishMenu}) {
    // The whole bar fits the default window's width.
    int32_t bar = 0;
    for (const MenuTemplateItem& title : Menu(menu)) {
      // Each title is given 12 pixels besides its text, so a title 60 wide takes 72 and six of
      // those would fill the 432 exactly. Submenu items do not count towards the bar.
      bar += TextWidth(title.text, true) + 12;
    }
    EXPECT_LE(bar, 432) << "menu " << menu;
  }
  for (const int32_t id :
       {kChineseDialog, kEnglishDialog, kChineseKeysDialog, kEnglishKeysDialog}) {
    headless::Install();
    // Installing the headless backend first lets the dialog be created without a real display.
    const HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr,
                                           LeaveToDefault, 0);
    ASSERT_NE(dialog, nullptr) << "dialog " << id;
    for (const HWND control : dialog->controls) {
      SCOPED_TRACE(control->text);
      const int32_t width = control->controlRect.right - control->controlRect.left;
      const int32_t height = control->controlRect.bottom - control->controlRect.top;
      if (control->controlKind == DialogControlKind::PushButton ||
          control->controlKind == DialogControlKind::DefaultPushButton) {
        // A button has a single line and must keep 4 pixels spare: one 60 wide takes a text of at
        // most 56.
        EXPECT_LE(TextWidth(control->text, true), width - 4);
      } else {
        // Other controls may wrap, so their height is the limit. If a glyph were 16 high, a
        // control of height 40 would hold two lines (32) but not three (48).
        const size_t lines = WrapText(control->text, width).size();
        EXPECT_LE(static_cast<int32_t>(lines) * kGlyphHeight, height) << lines << " lines";
      }
    }
    // Each dialog is destroyed before the next round installs the backend again.
    DestroyWindow(dialog);
  }
}

}  // namespace
