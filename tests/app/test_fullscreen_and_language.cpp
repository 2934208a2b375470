// The program's comfort options on the headless desktop: F11 and --fullscreen, whose picture
// keeps its shape at a whole multiple with the menu bar out of sight until it is wanted, and
// --lang, which picks the texts of the menu bar and the key help.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "app/CommandLine.h"
#include "app/GameWindow.h"
#include "app/Program.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/face.h"
#include "platform/window/window_system.h"

namespace {

using namespace platform;

using app_testing::ScriptedDesk;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kCourtWidth = 432;
constexpr int32_t kCourtHeight = 304;

class ComfortTest : public app_testing::ProgramFixture<ScriptedDesk> {
 protected:
  void SetUp() override { InstallDesk(); }

  bool BarRowsBlack() const {
    for (int32_t y = 0; y < kMenuBarHeight; ++y) {
      for (int32_t x = 0; x < Record().imageWidth; ++x) {
        if (desk_->PixelAt(Main(), x, y) != 0) {
          return false;
        }
      }
    }
    return true;
  }

  void Type(uint8_t vk) {
    desk_->GiveFocus(Main());
    desk_->TypeKey(vk);
  }
};

// Pixels of the fullscreen image that are not the windowed picture at `scale` inside `fit`, or
// not black outside it.
int64_t Mismatches(const headless::WindowRecord& screen, const std::vector<uint32_t>& picture,
                   const pv::Rect& fit, int32_t scale) {
  int64_t wrong = 0;
  for (int32_t y = 0; y < screen.imageHeight; ++y) {
    for (int32_t x = 0; x < screen.imageWidth; ++x) {
      const bool inside =
          x >= fit.x && y >= fit.y && x < fit.x + fit.width && y < fit.y + fit.height;
      const uint32_t expected =
          inside ? picture[static_cast<size_t>((y - fit.y) / scale) * kCourtWidth +
                           static_cast<size_t>((x - fit.x) / scale)]
                 : 0u;
      wrong += screen.image[static_cast<size_t>(y) * screen.imageWidth + x] != expected ? 1 : 0;
    }
  }
  return wrong;
}

TEST_F(ComfortTest, F11ShowsThePictureAtAWholeMultipleAndF11AgainGivesTheWindowBack) {
  // On 1280 x 720 the height allows twice the court, centred.
  const pv::Rect fit{208, 56, 2 * kCourtWidth, 2 * kCourtHeight};
  pv::Rect windowed;
  std::vector<uint32_t> picture;
  uint32_t ticks = 0;
  desk_->Script({
      {1400, [&] { Type(VK_ESCAPE); }},  // paused, so every picture below is the same frame
      {1500,
       [&] {
         ASSERT_TRUE(Game().IsPaused());
         windowed = {Record().x, Record().y, Record().width, Record().height};
         EXPECT_EQ(windowed.width, kCourtWidth);
         EXPECT_EQ(windowed.height, kCourtHeight + kMenuBarHeight);
         picture = Picture();
         ASSERT_EQ(picture.size(), static_cast<size_t>(kCourtWidth) * kCourtHeight);
         Type(VK_F11);
       }},
      {1600,
       [&] {
         EXPECT_TRUE(Game().IsFullscreen());
         EXPECT_TRUE(Record().fullscreen);
         ASSERT_EQ(Record().imageWidth, kScreenWidth);
         ASSERT_EQ(Record().imageHeight, kScreenHeight);
         EXPECT_EQ(Mismatches(Record(), picture, fit, 2), 0)
             << "each court pixel a 2 x 2 block, black around it, no bar";
         EXPECT_TRUE(Game().IsPaused()) << "F11 leaves the pause alone";
         // Held down, F11 switches once.
         desk_->PressKey(VK_F11);
         desk_->PressKey(VK_F11);
         desk_->PressKey(VK_F11);
         desk_->ReleaseKey(VK_F11);
       }},
      {1700,
       [&] {
         EXPECT_FALSE(Game().IsFullscreen());
         EXPECT_EQ((pv::Rect{Record().x, Record().y, Record().width, Record().height}), windowed);
         RECT client;
         ASSERT_TRUE(GetClientRect(MainHandle(), &client));
         EXPECT_EQ(client.right, kCourtWidth);
         EXPECT_EQ(client.bottom, kCourtHeight);
         EXPECT_EQ(Picture(), picture) << "the default stretch over the client area";
         EXPECT_EQ(desk_->PixelAt(Main(), 2, 5), kFaceColour) << "and the bar above it";
         Type(VK_ESCAPE);
       }},
      {1800,
       [&] {
         ticks = Game().TicksRun();
         Type(VK_F11);
       }},
      {2600,
       [&] {
         // The game runs on in fullscreen, each frame at the same whole multiple.
         EXPECT_FALSE(Game().IsPaused());
         EXPECT_GE(Game().TicksRun(), ticks + 15);
         ASSERT_TRUE(Game().IsFullscreen());
         std::vector<uint32_t> frame(static_cast<size_t>(kCourtWidth) * kCourtHeight);
         for (int32_t y = 0; y < kCourtHeight; ++y) {
           for (int32_t x = 0; x < kCourtWidth; ++x) {
             frame[static_cast<size_t>(y) * kCourtWidth + x] =
                 desk_->PixelAt(Main(), fit.x + 2 * x, fit.y + 2 * y);
           }
         }
         EXPECT_EQ(Mismatches(Record(), frame, fit, 2), 0);
         ChooseExit();  // the menu works in fullscreen too
       }},
  });
  EXPECT_EQ(pv::RunProgram(), 0);
  EXPECT_TRUE(desk_->ScriptDone());
}

TEST_F(ComfortTest, InFullscreenTheMenuBarWaitsForAltF10OrTheTopEdge) {
  struct Seen {
    bool barBlack = false;
    uint32_t firstTitle = 0;
  };
  std::vector<Seen> seen;
  const auto look = [&] { seen.push_back({BarRowsBlack(), desk_->PixelAt(Main(), 2, 5)}); };
  desk_->Script({
      {100,
       [&] {
         EXPECT_TRUE(Record().fullscreen) << "--fullscreen starts so";
         look();
         Type(VK_F10);
       }},
      {200,
       [&] {
         look();  // the menu is open
         desk_->TypeKey(VK_ESCAPE);
       }},
      {300,
       [&] {
         look();
         desk_->TypeKey(VK_MENU);
       }},
      {400,
       [&] {
         look();  // the menu is open
         desk_->TypeKey(VK_ESCAPE);
       }},
      {500,
       [&] {
         look();
         desk_->MoveMouse(Main(), 640, 0);
       }},
      {600,
       [&] {
         look();
         desk_->MoveMouse(Main(), 640, 300);
       }},
      {700,
       [&] {
         look();
         ChooseExit();
       }},
  });
  EXPECT_EQ(pv::RunProgram(Options({"--fullscreen"})), 0);
  EXPECT_TRUE(desk_->ScriptDone());
  ASSERT_EQ(seen.size(), 7u);
  const bool hidden[] = {true, false, true, false, true, false, true};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].barBlack, hidden[i]);
  }
  EXPECT_EQ(seen[1].firstTitle, kSelectionColour) << "F10 highlights the first title";
  EXPECT_EQ(seen[3].firstTitle, kSelectionColour) << "so does Alt";
  EXPECT_EQ(seen[5].firstTitle, kFaceColour) << "the mouse only brings the bar out";
}

TEST_F(ComfortTest, TheLanguageOptionPicksTheMenuAndKeyHelpTexts) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> titles;
    std::string caption;
    std::string close;
  };
  const Case cases[] = {
      {{}, {"文件(&G)", "设置(&C)", "帮助(&H)"}, "按键查看", "关闭"},
      {{"--lang", "zh"}, {"文件(&G)", "设置(&C)", "帮助(&H)"}, "按键查看", "关闭"},
      {{"--lang", "en"}, {"&Game", "&Configure", "&Help"}, "Key help", "Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SetUp();
    std::vector<std::string> titles;
    std::string caption, close;
    int32_t dialogWidth = 0, dialogHeight = 0;
    desk_->Script({
        {1000,
         [&] {
           for (const auto& item : GetMenu(MainHandle())->items) {
             titles.push_back(item.text);
           }
           // The same keys open the key help in either language.
           ChooseHelpKeys();
         }},
        {1100,
         [&] {
           ASSERT_EQ(desk_->Windows().size(), 2u);
           const NativeWindowId dialog = desk_->Windows().back();
           caption = desk_->Window(dialog)->title;
           dialogWidth = desk_->Window(dialog)->width;
           dialogHeight = desk_->Window(dialog)->height;
           for (const HWND control : WindowFromNative(dialog)->controls) {
             if (control->controlId == 1002) {
               close = control->text;
             }
           }
           ChooseExit();
         }},
    });
    EXPECT_EQ(pv::RunProgram(Options(c.args)), 0);
    EXPECT_TRUE(desk_->ScriptDone());
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(close, c.close);
    EXPECT_EQ(dialogWidth, 512) << "the same dialog layout";
    EXPECT_EQ(dialogHeight, 262);
  }
}

// Under --lang en the title's pictures with words are the English ones; nothing else of the
// picture changes. Online the pictures stay the default, as the other copy draws them.
TEST_F(ComfortTest, TheEnglishTitleShowsEnglishPicturesWithWordsOnly) {
  auto titleWithMenu = [&](std::vector<const char*> args) {
    InstallDesk();
    std::vector<uint32_t> picture;
    // Two presses end the intro and the title's animation: the burst and the menu show.
    desk_->Script({
        {200, [&] { desk_->PressKey('Z'); }},
        {280, [&] { desk_->ReleaseKey('Z'); }},
        {400, [&] { desk_->PressKey('Z'); }},
        {480, [&] { desk_->ReleaseKey('Z'); }},
        {1400,
         [&] {
           picture = Picture();
           ChooseExit();
         }},
    });
    EXPECT_EQ(pv::RunProgram(Options(args)), 0);
    return picture;
  };
  const std::vector<uint32_t> chinese = titleWithMenu({});
  const std::vector<uint32_t> english = titleWithMenu({"--lang", "en"});
  ASSERT_EQ(chinese.size(), english.size());
  ASSERT_EQ(chinese.size(), static_cast<size_t>(kCourtWidth) * kCourtHeight);
  // The burst and its word, up to 160 x 160 around (100, 70), and the two mode names under
  // the logo, 120 x 50 from (156, 184) and as much again while one is highlighted.
  int64_t inside = 0, outside = 0;
  for (int32_t y = 0; y < kCourtHeight; ++y) {
    for (int32_t x = 0; x < kCourtWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kCourtWidth + x;
      const bool words =
          (x >= 20 && x < 180 && y < 150) || (x >= 146 && x < 286 && y >= 174 && y < 244);
      (words ? inside : outside) += chinese[at] != english[at] ? 1 : 0;
    }
  }

  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
}

// The picture while paused: dimmed, with the word in the menu's language over it, in the
// window and in fullscreen alike; lifted when play goes on.
TEST_F(ComfortTest, ThePausedPictureIsDimmedWithTheWordInTheMenusLanguage) {
  struct Look {
    uint64_t brightness = 0;  // summed over the picture
    int64_t white = 0;        // pixels of the word
  };
  auto look = [&] {
    Look l;
    const headless::WindowRecord& record = Record();
    const int32_t top = record.fullscreen ? 0 : kMenuBarHeight;
    for (int32_t y = top; y < record.imageHeight; ++y) {
      for (int32_t x = 0; x < record.imageWidth; ++x) {
        const uint32_t p = record.image[static_cast<size_t>(y) * record.imageWidth + x];
        l.brightness += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
        l.white += p == 0xFFFFFFu ? 1 : 0;
      }
    }
    return l;
  };
  struct Case {
    const char* what;
    std::vector<const char*> args;
  };
  const Case cases[] = {
      {"Chinese, in the window", {}},
      {"English, in the window", {"--lang", "en"}},
      {"Chinese, fullscreen", {"--fullscreen"}},
      {"English, fullscreen", {"--lang", "en", "--fullscreen"}},
  };
  std::vector<int64_t> wordPixels;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallDesk();
    Look playing, paused, again;
    desk_->Script({
        {1400,
         [&] {
           playing = look();
           Type(VK_ESCAPE);
         }},
        {1500,
         [&] {
           ASSERT_TRUE(Game().IsPaused());
           paused = look();
           Type(VK_ESCAPE);
         }},
        {1600,
         [&] {
           again = look();
           ChooseExit();
         }},
    });
    EXPECT_EQ(pv::RunProgram(Options(c.args)), 0);
    EXPECT_LT(paused.brightness - paused.white * 765, playing.brightness * 6 / 10);
    // Dimmed, nothing of the picture is white: every white pixel is the word's.
    EXPECT_GT(paused.white, 300) << "the word, twice the glyphs' size";
    EXPECT_GT(again.brightness, playing.brightness * 8 / 10) << "lifted when play goes on";
    wordPixels.push_back(paused.white);
  }
  EXPECT_NE(wordPixels[0], wordPixels[1]) << "one word in Chinese, another in English";
  EXPECT_GT(wordPixels[2], wordPixels[0]) << "fullscreen shows it at the picture's scale";
}

}  // namespace
