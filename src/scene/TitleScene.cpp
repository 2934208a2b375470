// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/TitleScene.h"

#include "core/CourtConstants.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

// The pictures, with the size the layout below is made for; each must be at least that big.
struct Picture {
  int32_t id;
  int32_t width;
  int32_t height;
};
constexpr Picture kLogo{IDB_TITLE_LOGO, 276, 79};
constexpr Picture kCaption{IDB_TITLE_CAPTION, 200, 32};
constexpr Picture kBurst{IDB_TITLE_BURST, 160, 160};
// Two 20-row item strips; anything below is not ours.
constexpr Picture kMenu{IDB_TITLE_MENU, 120, 40};
constexpr Picture kTile{IDB_TITLE_TILE, 104, 104};
constexpr Picture kIntro{IDB_INTRO, 88, 110};
constexpr Picture kCredits{IDB_CREDITS, 360, 20};
// The English game's pictures with words (--lang en).
constexpr Picture kBurstEnglish{IDB_TITLE_BURST_ENGLISH, 160, 160};
constexpr Picture kMenuEnglish{IDB_TITLE_MENU_ENGLISH, 120, 40};

constexpr int32_t kCentreX = kCourtWidth / 2;
constexpr int32_t kItemHeight = 20;
constexpr int32_t kMenuTop = 184;
constexpr int32_t kItemSpacing = 30;
// The swell of the selected item in pixels: it starts at 2 and grows by one a step up to 10.
constexpr int32_t kHighlightStart = 2;
constexpr int32_t kHighlightFull = 10;
constexpr int32_t kIntroFrames = 165;
constexpr int32_t kIntroFadeOutAt = 100;
constexpr int32_t kIdleFrames = 300;
constexpr int32_t kBurstGrowFrames = 30;
constexpr int32_t kBurstX = 100;
constexpr int32_t kBurstY = 70;
constexpr int32_t kLogoX = 140;
constexpr int32_t kLogoY = 80;
constexpr int32_t kLogoStep = 15;
constexpr int32_t kLogoStart = 200;
constexpr int32_t kSqueezeEnd = 50;
constexpr int32_t kStretchStart = 40;
constexpr int32_t kCaptionX = 170;
constexpr int32_t kCaptionY = 40;
constexpr int32_t kCreditsY = 264;
constexpr int32_t kSprites = 0;  // palette range of the sprite pictures
constexpr int32_t kScenery = 1;  // palette range of the intro picture and the tiles
// In thirtieths of full size; index 4 is full size, where the growing ends.
constexpr int32_t kBurstPulse[9] = {20, 22, 25, 27, 30, 27, 25, 22, 20};

Rect Whole(const Picture& p) {
  return {0, 0, p.width, p.height};
}

bool Load(Bitmap* bitmap, const Picture& p) {
  return bitmap->LoadResourceAtLeast(p.id, p.width, p.height) == 1;
}

// Either side can skip the intro, skip the opening animation or confirm.
bool Pressed(const PlayerInput* inputs) {
  return inputs[0].powerHit == 1 || inputs[1].powerHit == 1;
}

}  // namespace

TitleScene::TitleScene()
    : logo_(std::make_unique<Bitmap>()),
      caption_(std::make_unique<Bitmap>()),
      burst_(std::make_unique<Bitmap>()),
      menu_(std::make_unique<Bitmap>()),
      tile_(std::make_unique<Bitmap>()),
      intro_(std::make_unique<Bitmap>()),
      credits_(std::make_unique<Bitmap>()),
      logoFrame_(std::make_unique<SpriteFrame>()),
      captionFrame_(std::make_unique<SpriteFrame>()),
      burstFrame_(std::make_unique<SpriteFrame>()),
      creditsFrame_(std::make_unique<SpriteFrame>()),
      itemFrames_{std::make_unique<SpriteFrame>(), std::make_unique<SpriteFrame>()},
      confirmSound_(std::make_unique<WaveSound>()),
      cursorSound_(std::make_unique<WaveSound>()) {}

TitleScene::~TitleScene() = default;

int32_t TitleScene::Init(Surface* front, Surface* background) {
  // Until this succeeds again the scene draws nothing.
  front_ = nullptr;
  background_ = nullptr;
  if (front == nullptr || background == nullptr) {
    return 0;
  }
  // The frames below are cut with the sizes of kBurst and kMenu whichever language is loaded, so
  // the English pictures must keep the same dimensions.
  const Picture& burst = englishPictures_ ? kBurstEnglish : kBurst;
  const Picture& menu = englishPictures_ ? kMenuEnglish : kMenu;
  if (!Load(logo_.get(), kLogo) || !Load(caption_.get(), kCaption) || !Load(burst_.get(), burst) ||
      !Load(menu_.get(), menu) || !Load(tile_.get(), kTile) || !Load(intro_.get(), kIntro) ||
      !Load(credits_.get(), kCredits)) {
    return 0;
  }
  logoFrame_->Set(logo_.get(), Whole(kLogo));
  captionFrame_->Set(caption_.get(), Whole(kCaption));
  burstFrame_->Set(burst_.get(), Whole(kBurst));
  creditsFrame_->Set(credits_.get(), Whole(kCredits));
  for (int32_t i = 0; i < 2; ++i) {
    itemFrames_[i]->Set(menu_.get(), {0, kItemHeight * i, kMenu.width, kItemHeight});
  }
  // The results of the sound loads are not looked at, so Init can succeed without them.
  confirmSound_->LoadFromResourceId(WAVE_MENU_SELECT);
  cursorSound_->LoadFromResourceId(WAVE_MENU_MOVE);
  state_.scrollOffset = 0;
  // Set only after all pictures are loaded and cut, so a failed Init leaves both pointers null.
  front_ = front;
  background_ = background;
  return 1;
}

// Starts the scene again from the intro. The tile scroll is not reset, so the background carries
// on from where it was.
int32_t TitleScene::Reset() {
  if (!Inited()) {
    return 0;
  }
  state_.phase = kIntroPhase;
  state_.introCounter = 0;
  state_.state = TitleState::BurstGrow;
  state_.burstCounter = 0;
  state_.logoCounter = 0;
  StartFadeBoth(0, 8);
  front_->Clear();
  // Drawn once only: IntroStep changes nothing but the fade levels, so the picture stays on the
  // surface until EndIntro clears it.
  intro_->CopyTo(front_->View(), 172, 97, Whole(kIntro));
  state_.cursor = 0;
  state_.highlightSize = kHighlightStart;
  state_.idleCounter = 0;
  return 1;
}

// Returns 0 as long as the title goes on and the chosen flags, or TITLE_DEMO, when it is over. The
// step that ends the intro also returns 0, so its press is not handed on to TitleStep in the same
// call.
int32_t TitleScene::Step(const PlayerInput* inputs) {
  if (!Inited() || inputs == nullptr) {
    return 0;
  }
  if (state_.phase == kIntroPhase) {
    IntroStep(inputs);
    return 0;
  }
  return TitleStep(inputs);
}

void TitleScene::IntroStep(const PlayerInput* inputs) {
  // The counter goes from 0 to 165 in 165 steps, and the step after those ends the intro.
  if (Pressed(inputs) || state_.introCounter > kIntroFrames - 1) {
    EndIntro();
    return;
  }
  if (state_.introCounter == kIntroFadeOutAt) {
    StartFadeBoth(255, -16);
  }
  ++state_.introCounter;
}

void TitleScene::EndIntro() {
  state_.phase = kTitlePhase;
  front_->Clear();
  front_->StartFade(kSprites, 0, 8);
  // The tiles stay black until the burst has grown.
  front_->StopFade(kScenery);
  front_->SetLevel(kScenery, 0);
}

int32_t TitleScene::TitleStep(const PlayerInput* inputs) {
  if (Pressed(inputs)) {
    // A press during the opening only brings up the menu at full brightness; confirming takes a
    // press in a later step. The comparison relies on the opening states being declared before
    // Menu.
    if (state_.state < TitleState::Menu) {
      state_.state = TitleState::Menu;
      front_->SetLevel(kScenery, 255);
      front_->SetLevel(kSprites, 255);
    } else if (state_.state == TitleState::Menu) {
      Confirm(inputs);
    }
  }
  // Drawn back to front. The tiles cover the whole picture, so no clear is needed. DrawLogo may
  // move the state on to Menu, in which case RunMenu already draws the items in this same step.
  DrawTiles();
  DrawLogo();
  DrawBurst();
  RunMenu(inputs);
  creditsFrame_->Draw(front_->View(), kCentreX - kCredits.width / 2, kCreditsY, 0);
  if (state_.state == TitleState::Chosen) {
    // The fade-out has finished once the sprites are all but black.
    if (front_->GetLevel(kSprites) < 16) {
      return state_.flags;
    }
    return 0;
  }
  // Counts title steps, opening included, and only an up or down press in the menu sets it back to
  // 0. The old value is compared, so without input the 302nd step, where it is 301, starts the
  // demo.
  const int32_t idle = state_.idleCounter++;
  if (idle > kIdleFrames) {
    return TITLE_DEMO;
  }
  return 0;
}

void TitleScene::Confirm(const PlayerInput* inputs) {
  Play(*confirmSound_);
  // When both sides press in the same step, the left one counts as the confirming side.
  state_.flags = inputs[0].powerHit == 1 ? TITLE_LEFT_CONFIRMED : TITLE_RIGHT_CONFIRMED;
  if (state_.cursor == 1) {
    state_.flags += TITLE_TWO_PLAYERS;
  }
  // Holding a direction while confirming hands the game to the computer.
  if (inputs[0].horizontal != 0 || inputs[1].horizontal != 0) {
    // Replaces the flags altogether, the two-player choice included.
    state_.flags = TITLE_DEMO;
  }
  StartFadeBoth(255, -16);
  state_.state = TitleState::Chosen;
}

void TitleScene::DrawTiles() {
  // One offset serves both axes, so the pattern drifts diagonally up and left. It wraps at the
  // tile width, which works for the vertical axis only because the tiles are square.
  state_.scrollOffset = (state_.scrollOffset + 2) % kTile.width;
  // The loops below include their upper bound, giving spare tiles that fill the gap the scroll
  // opens at the right and bottom edges.
  const int32_t rows = kCourtHeight / kTile.height + 2;
  const int32_t columns = kCourtWidth / kTile.width + 1;
  for (int32_t i = 0; i <= rows; ++i) {
    for (int32_t j = 0; j <= columns; ++j) {
      tile_->CopyTo(front_->View(), kTile.width * j - state_.scrollOffset,
                    kTile.height * i - state_.scrollOffset, Whole(kTile));
    }
  }
}

// Moves the logo through its opening, one state after another. Each case draws before it changes
// the state, so the new state's picture first appears in the next step. logoCounter is a distance
// while sliding and a width afterwards.
void TitleScene::DrawLogo() {
  const PixelView& view = front_->View();
  switch (state_.state) {
    case TitleState::BurstGrow:
      break;
    case TitleState::LogoSlide:
      state_.logoCounter -= kLogoStep;
      logoFrame_->Draw(view, state_.logoCounter + kLogoX, kLogoY, 0);
      // From 200 the slide takes fourteen steps and ends at -10, ten pixels left of the resting
      // place.
      if (state_.logoCounter < 0) {
        state_.state = TitleState::LogoSqueeze;
        state_.logoCounter = kLogoStart;
      }
      break;
    case TitleState::LogoSqueeze:
      state_.logoCounter -= kLogoStep;
      logoFrame_->DrawScaled(view, kLogoX, kLogoY, state_.logoCounter, kLogo.height);
      // The width shrinks from 185 to 35 in eleven steps; the stretch then starts from 40, so its
      // first drawn width is 55.
      if (state_.logoCounter < kSqueezeEnd) {
        state_.logoCounter = kStretchStart;
        state_.state = TitleState::LogoStretch;
      }
      break;
    case TitleState::LogoStretch:
      state_.logoCounter += kLogoStep;
      logoFrame_->DrawScaled(view, kLogoX, kLogoY, state_.logoCounter, kLogo.height);
      // Sixteen steps bring the width to 280, just over the logo's 276, and the menu then draws it
      // at its true size.
      if (state_.logoCounter > kLogo.width) {
        state_.state = TitleState::Menu;
      }
      break;
    case TitleState::Menu:
    case TitleState::Chosen:
      logoFrame_->Draw(view, kLogoX, kLogoY, 0);
      captionFrame_->Draw(view, kCaptionX, kCaptionY, 0);
      break;
  }
}

void TitleScene::DrawBurst() {
  int32_t size = 0;  // in thirtieths of full size
  if (state_.state == TitleState::BurstGrow) {
    size = ++state_.burstCounter;
  } else {
    // Growing ends with the counter at 30, and (30 + 1) % 9 is 4, the full-size entry, so the
    // pulse takes over without a jump in size.
    state_.burstCounter = (state_.burstCounter + 1) % 9;
    size = kBurstPulse[state_.burstCounter];
  }
  // Halving first and doubling again keeps the size even and the centre fixed: at size 25 the
  // width is 133, half of it 66, and 132 pixels are drawn.
  const int32_t halfWidth = (size * kBurst.width / 30) / 2;
  const int32_t halfHeight = (size * kBurst.height / 30) / 2;
  burstFrame_->DrawScaled(front_->View(), kBurstX - halfWidth, kBurstY - halfHeight, 2 * halfWidth,
                          2 * halfHeight);
  if (state_.state == TitleState::BurstGrow && state_.burstCounter > kBurstGrowFrames - 1) {
    state_.state = TitleState::LogoSlide;
    // The tiles, black since EndIntro, fade in from here while the logo slides in. If a press
    // skips the growing, TitleStep sets their level itself.
    front_->StartFade(kScenery, 0, 8);
    state_.logoCounter = kLogoStart;
  }
}

void TitleScene::RunMenu(const PlayerInput* inputs) {
  // The items are still drawn in the Chosen state so that they fade out with the rest, but the
  // cursor no longer moves.
  if (state_.state != TitleState::Menu && state_.state != TitleState::Chosen) {
    return;
  }
  // Up on either side wins over down on the other: -1 | +1 is -1.
  const int32_t vertical = inputs[0].vertical | inputs[1].vertical;
  if (vertical != 0 && state_.state == TitleState::Menu) {
    // Down selects the lower item and up the upper one, with no wrapping. Pressing towards the
    // item already selected makes no sound and does not restart its growth, but still resets the
    // idle count.
    const int32_t chosen = vertical == 1 ? 1 : 0;
    if (chosen != state_.cursor) {
      Play(*cursorSound_);
      state_.highlightSize = kHighlightStart;
    }
    state_.cursor = chosen;
    state_.idleCounter = 0;
  }
  if (state_.highlightSize < kHighlightFull) {
    ++state_.highlightSize;
  }
  const int32_t x0 = kCentreX - kMenu.width / 2;
  const int32_t h = state_.highlightSize;
  for (int32_t i = 0; i < 2; ++i) {
    // As a factor of 0 or 1 this lets one formula draw both items. With h = 10 the selected one is
    // 144 x 40, reaching 12 pixels further left and right and 10 further up and down; the other
    // stays 120 x 20.
    const int32_t sel = i == state_.cursor ? 1 : 0;
    itemFrames_[i]->DrawScaled(front_->View(), x0 - sel * (h + 2),
                               kMenuTop + kItemSpacing * i - sel * h,
                               kMenu.width + 2 * sel * (h + 2), kItemHeight + 2 * sel * h);
  }
}

void TitleScene::StartFadeBoth(int32_t startLevel, int32_t step) {
  front_->StartFade(kSprites, startLevel, step);
  front_->StartFade(kScenery, startLevel, step);
}

void TitleScene::Play(WaveSound& sound) const {
  effects_.Play(sound, 0);
}

}  // namespace pv
