// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/templates.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/window/text.h"

namespace {

using platform::DialogControlKind;
using platform::DialogTemplate;
using platform::MenuTemplateItem;
using platform::ParseDialogTemplate;
using platform::ParseMenuTemplate;

// Checks the parsers that turn menu and dialog scripts into trees and control lists. ResourceText
// fetches a shipped script as a view into the loaded resource, or an empty view if it is missing,
// which the parsers must reject. Item, Separator and Popup build the expected menu, and
// ExpectSameMenu compares it with the parsed one level by level. Other tests feed handwritten
// scripts, first for the accepted syntax and then for errors, where a parse must fail and leave
// the caller's output as it was.
std::string_view ResourceText(int id, platform::LPCSTR type) {
  const platform::HMODULE module = platform::GetModuleHandleA(nullptr);
  const platform::HRSRC found =
      platform::FindResourceA(module, platform::MAKEINTRESOURCEA(id), type);
  if (found == nullptr) {
    return {};
  }
  return {static_cast<const char*>(platform::LockResource(platform::LoadResource(module, found))),
          platform::SizeofResource(module, found)};
}

// The flags keep their defaults; a test that expects a grayed or checked item sets them
// afterwards.
MenuTemplateItem Item(const char* text, platform::UINT id) {
  MenuTemplateItem item;
  item.text = text;
  item.id = id;
  return item;
}
MenuTemplateItem Separator() {
  MenuTemplateItem item;
  item.separator = true;
  return item;
}
// The popup's id stays at its default, and ExpectSameMenu compares it, so the parser must not give
// popups an id of their own.
MenuTemplateItem Popup(const char* text, std::vector<MenuTemplateItem> items) {
  MenuTemplateItem item;
  item.text = text;
  item.popup = true;
  item.items = std::move(items);
  return item;
}

// The size check must be an ASSERT, because the loop indexes both vectors by the same i. It leaves
// only the current call, so after a mismatch in a submenu the callers go on with the remaining
// items. The traces nest with the recursion and so spell out the path to a failing item.
void ExpectSameMenu(const std::vector<MenuTemplateItem>& got,
                    const std::vector<MenuTemplateItem>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].text.empty() ? "(separator)" : want[i].text);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].popup, want[i].popup);
    EXPECT_EQ(got[i].separator, want[i].separator);
    EXPECT_EQ(got[i].grayed, want[i].grayed);
    EXPECT_EQ(got[i].checked, want[i].checked);
    ExpectSameMenu(got[i].items, want[i].items);
  }
}

// Appends each item's text before those of its children. Separators add an empty string, so
// HasGlyphs must accept that too.
void CollectTexts(const std::vector<MenuTemplateItem>& items, std::vector<std::string>* texts) {
  for (const MenuTemplateItem& item : items) {
    texts->push_back(item.text);
    CollectTexts(item.items, texts);
  }
}

TEST(MenuTemplate, TheGameMenuHasEveryCommandInPlace) {
  std::vector<MenuTemplateItem> menu;
  ASSERT_TRUE(ParseMenuTemplate(ResourceText(101, platform::RT_MENU), &menu));
  // Order counts here, since the comparison goes by position.
  const std::vector<MenuTemplateItem> want = {
      Popup("文件(&G)",
            {Item("暂停", 40013), Item("重新开始", 40003), Separator(), Item("退出(&Q)", 40001)}),
      Popup("设置(&C)", {Popup("速度(&S)", {Item("缓慢(&L)", 40004), Item("中速(&M)", 40005),
                                            Item("快速(&H)", 40006)}),
                         Popup("胜负计算(&P)", {Item("5球定胜负", 40009), Item("10球定胜负", 40010),
                                                Item("15球定胜负", 40011)}),
                         Popup("音乐(&U)", {Item("关闭(&O)", 40014), Item("小声(&Q)", 40015),
                                            Item("正常(&N)", 40016)}),
                         Popup("音效(&E)", {Item("关闭(&O)", 40017), Item("小声(&Q)", 40018),
                                            Item("正常(&N)", 40019)}),
                         Popup("电脑对手(&O)", {Item("入门(&B)", 40021), Item("简单(&E)", 40022),
                                                Item("普通(&N)", 40023), Item("困难(&H)", 40024)}),
                         Item("按键设置(&K)...", 40020)}),
      Popup("帮助(&H)", {Item("按键查看(&H)", 40002), Item("恢复默认窗口大小(&D)", 40012)}),
  };
  ExpectSameMenu(menu, want);

  std::vector<std::string> texts;
  CollectTexts(menu, &texts);
  for (const std::string& text : texts) {
    EXPECT_TRUE(platform::HasGlyphs(text)) << text;
  }
}

TEST(MenuTemplate, ReadsFlagsEscapesCommentsAndCrLf) {
  std::vector<MenuTemplateItem> menu;
  ASSERT_TRUE(ParseMenuTemplate(
      "# a comment\r\nPOPUP \"A \\\"q\\\" \\\\ &&\" GRAYED\r\n  ITEM 7 \"x\" CHECKED GRAYED\r\n"
      "\r\n  SEPARATOR\r\nEND\r\nITEM 65535 \"top\"",
      &menu));
  MenuTemplateItem popup = Popup("A \"q\" \\ &&", {Item("x", 7), Separator()});
  popup.grayed = true;
  popup.items[0].checked = true;
  popup.items[0].grayed = true;
  ExpectSameMenu(menu, {popup, Item("top", 65535)});
}

TEST(MenuTemplate, MalformedTemplatesFailAndLeaveTheOutputAlone) {
  struct Case {
    const char* what;
    const char* text;
  };
  // Each script breaks one rule. The invalid UTF-8 case has the lead byte E6, which announces
  // three bytes, followed by just one more before the closing quote. The deepest case nests nine
  // popups, each properly ended, so depth is its only error.
  const Case cases[] = {
      {"empty", ""},
      {"only comments", "# nothing\n"},
      {"popup never ended", "POPUP \"a\"\nITEM 1 \"b\"\n"},
      {"end without popup", "ITEM 1 \"b\"\nEND\n"},
      {"empty popup", "POPUP \"a\"\nEND\n"},
      {"item without id", "POPUP \"a\"\nITEM \"b\"\nEND\n"},
      {"id zero", "POPUP \"a\"\nITEM 0 \"b\"\nEND\n"},
      {"id too large", "POPUP \"a\"\nITEM 65536 \"b\"\nEND\n"},
      {"id with letters", "POPUP \"a\"\nITEM 12x \"b\"\nEND\n"},
      {"unknown flag", "POPUP \"a\"\nITEM 1 \"b\" BOLD\nEND\n"},
      {"flag twice", "POPUP \"a\"\nITEM 1 \"b\" GRAYED GRAYED\nEND\n"},
      {"unknown keyword", "POPUP \"a\"\nMENUITEM 1 \"b\"\nEND\n"},
      {"unterminated text", "POPUP \"a\nITEM 1 \"b\"\nEND\n"},
      {"bad escape", "POPUP \"a\\t\"\nITEM 1 \"b\"\nEND\n"},
      {"invalid UTF-8", "POPUP \"\xE6\x96\"\nITEM 1 \"b\"\nEND\n"},
      {"text glued to a word", "POPUP \"a\"GRAYED\nITEM 1 \"b\"\nEND\n"},
      {"separator with text", "POPUP \"a\"\nSEPARATOR \"b\"\nEND\n"},
      {"nested too deep",
       "POPUP \"1\"\nPOPUP \"2\"\nPOPUP \"3\"\nPOPUP \"4\"\nPOPUP \"5\"\nPOPUP \"6\"\nPOPUP \"7\"\n"
       "POPUP \"8\"\nPOPUP \"9\"\nITEM 1 \"x\"\nEND\nEND\nEND\nEND\nEND\nEND\nEND\nEND\nEND\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One known item goes in beforehand, so a parser that cleared or appended to the output before
    // failing would be noticed.
    std::vector<MenuTemplateItem> menu = {Item("keep", 1)};
    EXPECT_FALSE(ParseMenuTemplate(c.text, &menu));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text, "keep");
  }
}

TEST(DialogTemplate, TheKeyHelpDialogHasItsFrameAndControls) {
  DialogTemplate dialog;
  ASSERT_TRUE(ParseDialogTemplate(ResourceText(117, platform::RT_DIALOG), &dialog));
  EXPECT_EQ(dialog.caption, "按键查看");
  EXPECT_EQ(dialog.width, 256);
  EXPECT_EQ(dialog.height, 131);
  // DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
  EXPECT_EQ(dialog.style, 0x80C800C0u);

  struct Want {
    DialogControlKind kind;
    int32_t id, x, y, width, height;
  };
  // Three of the labels share the id -1, so controls can't be looked up by id and are matched by
  // their order in the script.
  const Want want[] = {
      {DialogControlKind::DefaultPushButton, 1002, 199, 113, 50, 14},
      {DialogControlKind::Text, -1, 10, 4, 122, 8},
      {DialogControlKind::Text, -1, 11, 16, 243, 25},
      {DialogControlKind::Text, 1003, 12, 44, 243, 66},
      {DialogControlKind::Text, -1, 184, 5, 74, 8},
  };
  // Stops here on a wrong count, before the loop indexes dialog.controls.
  ASSERT_EQ(dialog.controls.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const platform::DialogTemplateControl& c = dialog.controls[i];
    EXPECT_EQ(c.kind, want[i].kind);
    EXPECT_EQ(c.id, want[i].id);
    EXPECT_EQ(c.x, want[i].x);
    EXPECT_EQ(c.y, want[i].y);
    EXPECT_EQ(c.width, want[i].width);
    EXPECT_EQ(c.height, want[i].height);
    EXPECT_TRUE(platform::HasGlyphs(c.text)) << c.text;
  }
  EXPECT_EQ(dialog.controls[0].text, "关闭");
  EXPECT_EQ(
      dialog.controls[2].text,
      "注意：\n单人模式时，如果用按键Z进入的话，则使用左边的按键；如果用回车进入的话，则使用右边"
      "的按键。");
  EXPECT_TRUE(platform::HasGlyphs(dialog.caption));
}

TEST(DialogTemplate, ReadsEveryControlKindAndOptionalLines) {
  DialogTemplate dialog;
  // The script has no STYLE, CAPTION or FONT line, so the zero style and empty caption below are
  // the defaults. It also shows that a negative position and a button with empty text are
  // accepted, and that \n inside a text becomes a real line break.
  ASSERT_TRUE(ParseDialogTemplate(
      "DIALOG -5 7 100 50\nLTEXT 1 0 0 10 10 \"a\"\nCTEXT 2 1 1 10 10 \"b\\nc\"\n"
      "PUSHBUTTON 3 2 2 10 10 \"\"\nDEFPUSHBUTTON 4 3 3 10 10 \"d\"\n",
      &dialog));
  EXPECT_EQ(dialog.x, -5);
  EXPECT_EQ(dialog.y, 7);
  EXPECT_EQ(dialog.style, 0u);
  EXPECT_EQ(dialog.caption, "");
  ASSERT_EQ(dialog.controls.size(), 4u);
  EXPECT_EQ(dialog.controls[1].kind, DialogControlKind::CenteredText);
  EXPECT_EQ(dialog.controls[1].text, "b\nc");
  EXPECT_EQ(dialog.controls[2].kind, DialogControlKind::PushButton);
  EXPECT_EQ(dialog.controls[3].kind, DialogControlKind::DefaultPushButton);
}

TEST(DialogTemplate, MalformedTemplatesFailAndLeaveTheOutputAlone) {
  struct Case {
    const char* what;
    const char* text;
  };
  // Some limits are tight: id -1 is valid, as the shipped dialog uses it, while -2 is not. The
  // number 99999999999 doesn't fit 32 bits, and the bytes C0 AF are an overlong form of "/", which
  // UTF-8 forbids.
  const Case cases[] = {
      {"empty", ""},
      {"no size first", "CAPTION \"a\"\nDIALOG 0 0 10 10\n"},
      {"size short of a number", "DIALOG 0 0 10\n"},
      {"zero width", "DIALOG 0 0 0 10\n"},
      {"two sizes", "DIALOG 0 0 10 10\nDIALOG 0 0 10 10\n"},
      {"unknown style", "DIALOG 0 0 10 10\nSTYLE WS_POPUP WS_FANCY\n"},
      {"empty style", "DIALOG 0 0 10 10\nSTYLE\n"},
      {"two captions", "DIALOG 0 0 10 10\nCAPTION \"a\"\nCAPTION \"b\"\n"},
      {"caption without text", "DIALOG 0 0 10 10\nCAPTION a\n"},
      {"font without size", "DIALOG 0 0 10 10\nFONT \"x\"\n"},
      {"unknown control", "DIALOG 0 0 10 10\nEDITTEXT 1 0 0 5 5 \"a\"\n"},
      {"control without text", "DIALOG 0 0 10 10\nLTEXT 1 0 0 5 5\n"},
      {"control with extra field", "DIALOG 0 0 10 10\nLTEXT 1 0 0 5 5 \"a\" 9\n"},
      {"control id below -1", "DIALOG 0 0 10 10\nLTEXT -2 0 0 5 5 \"a\"\n"},
      {"control of no height", "DIALOG 0 0 10 10\nLTEXT 1 0 0 5 0 \"a\"\n"},
      {"number out of range", "DIALOG 0 0 99999999999 10\n"},
      {"lone minus", "DIALOG - 0 10 10\n"},
      {"unterminated text", "DIALOG 0 0 10 10\nCAPTION \"a\n"},
      {"invalid UTF-8", "DIALOG 0 0 10 10\nCAPTION \"\xC0\xAF\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogTemplate dialog;
    // Many cases go wrong only after a valid DIALOG line, and one after a first valid caption. A
    // parser that filled the output while reading would have replaced this text by then.
    dialog.caption = "keep";
    EXPECT_FALSE(ParseDialogTemplate(c.text, &dialog));
    EXPECT_EQ(dialog.caption, "keep");
    EXPECT_TRUE(dialog.controls.empty());
  }
}

}  // namespace
