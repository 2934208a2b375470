#include "scene/TitleScene.h"

namespace pv {
namespace {

// The pictures, with the size the layout below is made for; each must be at least that big.
struct Picture {
  int32_t id;
  int32_t width;
  int32_t height;
};
constexpr Picture kLogo{119, 276, 79};
constexpr Picture kCaption{115, 200, 32};
constexpr Picture kBurst{113, 160, 160};
constexpr Picture kMenu{125, 120, 40};  // two 20-row item strips; anything below is not ours
constexpr Picture kTile{120, 104, 104};
constexpr Picture kIntro{121, 88, 110};
constexpr Picture kCredits{126, 360, 20};
// The English pictures are numbered as the Chinese ones plus this.
constexpr int32_t kEnglishPictures = 1000;

constexpr int32_t kCentreX = 216;
constexpr int32_t kItemHeight = 20;
constexpr int32_t kMenuTop = 184;
constexpr int32_t kItemSpacing = 30;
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
  if (bitmap->LoadResource(p.id) == 0) {
    return false;
  }
  const Rect bounds = bitmap->GetBounds();
  return bounds.width >= p.width && bounds.height >= p.height;
}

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
  const int32_t language = englishPictures_ ? kEnglishPictures : 0;
  const Picture burst{kBurst.id + language, kBurst.width, kBurst.height};
  const Picture menu{kMenu.id + language, kMenu.width, kMenu.height};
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
  confirmSound_->LoadFromResourceId(WAVE_MENU_SELECT);
  cursorSound_->LoadFromResourceId(WAVE_MENU_MOVE);
  scrollOffset_ = 0;
  front_ = front;
  background_ = background;
  return 1;
}

int32_t TitleScene::Reset() {
  if (!Inited()) {
    return 0;
  }
  phase_ = kIntroPhase;
  introCounter_ = 0;
  state_ = TitleState::BurstGrow;
  burstCounter_ = 0;
  logoCounter_ = 0;
  StartFadeBoth(0, 8);
  front_->Clear();
  intro_->CopyTo(front_->View(), 172, 97, Whole(kIntro));
  cursor_ = 0;
  highlightSize_ = kHighlightStart;
  idleCounter_ = 0;
  return 1;
}

int32_t TitleScene::Step(const PlayerInput* inputs) {
  if (!Inited() || inputs == nullptr) {
    return 0;
  }
  if (phase_ == kIntroPhase) {
    IntroStep(inputs);
    return 0;
  }
  return TitleStep(inputs);
}

void TitleScene::IntroStep(const PlayerInput* inputs) {
  if (Pressed(inputs) || introCounter_ > kIntroFrames - 1) {
    EndIntro();
    return;
  }
  if (introCounter_ == kIntroFadeOutAt) {
    StartFadeBoth(255, -16);
  }
  ++introCounter_;
}

void TitleScene::EndIntro() {
  phase_ = kTitlePhase;
  front_->Clear();
  front_->StartFade(kSprites, 0, 8);
  // The tiles stay black until the burst has grown.
  front_->StopFade(kScenery);
  front_->SetLevel(kScenery, 0);
}

int32_t TitleScene::TitleStep(const PlayerInput* inputs) {
  if (Pressed(inputs)) {
    if (state_ < TitleState::Menu) {
      state_ = TitleState::Menu;
      front_->SetLevel(kScenery, 255);
      front_->SetLevel(kSprites, 255);
    } else if (state_ == TitleState::Menu) {
      Confirm(inputs);
    }
  }
  DrawTiles();
  DrawLogo();
  DrawBurst();
  RunMenu(inputs);
  creditsFrame_->Draw(front_->View(), kCentreX - kCredits.width / 2, kCreditsY, 0);
  if (state_ == TitleState::Chosen) {
    // The fade-out has finished once the sprites are all but black.
    if (front_->GetLevel(kSprites) < 16) {
      return flags_;
    }
    return 0;
  }
  const int32_t idle = idleCounter_++;
  if (idle > kIdleFrames) {
    return TITLE_DEMO;
  }
  return 0;
}

void TitleScene::Confirm(const PlayerInput* inputs) {
  Play(*confirmSound_);
  flags_ = inputs[0].powerHit == 1 ? TITLE_LEFT_CONFIRMED : TITLE_RIGHT_CONFIRMED;
  if (cursor_ == 1) {
    flags_ += TITLE_TWO_PLAYERS;
  }
  // Holding a direction while confirming hands the game to the computer.
  if (inputs[0].horizontal != 0 || inputs[1].horizontal != 0) {
    flags_ = TITLE_DEMO;
  }
  StartFadeBoth(255, -16);
  state_ = TitleState::Chosen;
}

void TitleScene::DrawTiles() {
  scrollOffset_ = (scrollOffset_ + 2) % kTile.width;
  const int32_t rows = 304 / kTile.height + 2;
  const int32_t columns = 432 / kTile.width + 1;
  for (int32_t i = 0; i <= rows; ++i) {
    for (int32_t j = 0; j <= columns; ++j) {
      tile_->CopyTo(front_->View(), kTile.width * j - scrollOffset_,
                    kTile.height * i - scrollOffset_, Whole(kTile));
    }
  }
}

void TitleScene::DrawLogo() {
  const PixelView& view = front_->View();
  switch (state_) {
    case TitleState::BurstGrow:
      break;
    case TitleState::LogoSlide:
      logoCounter_ -= kLogoStep;
      logoFrame_->Draw(view, logoCounter_ + kLogoX, kLogoY, 0);
      if (logoCounter_ < 0) {
        state_ = TitleState::LogoSqueeze;
        logoCounter_ = kLogoStart;
      }
      break;
    case TitleState::LogoSqueeze:
      logoCounter_ -= kLogoStep;
      logoFrame_->DrawScaled(view, kLogoX, kLogoY, logoCounter_, kLogo.height);
      if (logoCounter_ < kSqueezeEnd) {
        logoCounter_ = kStretchStart;
        state_ = TitleState::LogoStretch;
      }
      break;
    case TitleState::LogoStretch:
      logoCounter_ += kLogoStep;
      logoFrame_->DrawScaled(view, kLogoX, kLogoY, logoCounter_, kLogo.height);
      if (logoCounter_ > kLogo.width) {
        state_ = TitleState::Menu;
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
  if (state_ == TitleState::BurstGrow) {
    size = ++burstCounter_;
  } else {
    burstCounter_ = (burstCounter_ + 1) % 9;
    size = kBurstPulse[burstCounter_];
  }
  const int32_t halfWidth = (size * kBurst.width / 30) / 2;
  const int32_t halfHeight = (size * kBurst.height / 30) / 2;
  burstFrame_->DrawScaled(front_->View(), kBurstX - halfWidth, kBurstY - halfHeight, 2 * halfWidth,
                          2 * halfHeight);
  if (state_ == TitleState::BurstGrow && burstCounter_ > kBurstGrowFrames - 1) {
    state_ = TitleState::LogoSlide;
    front_->StartFade(kScenery, 0, 8);
    logoCounter_ = kLogoStart;
  }
}

void TitleScene::RunMenu(const PlayerInput* inputs) {
  if (state_ != TitleState::Menu && state_ != TitleState::Chosen) {
    return;
  }
  // Up on either side wins over down on the other: -1 | +1 is -1.
  const int32_t vertical = inputs[0].vertical | inputs[1].vertical;
  if (vertical != 0 && state_ == TitleState::Menu) {
    const int32_t chosen = vertical == 1 ? 1 : 0;
    if (chosen != cursor_) {
      Play(*cursorSound_);
      highlightSize_ = kHighlightStart;
    }
    cursor_ = chosen;
    idleCounter_ = 0;
  }
  if (highlightSize_ < kHighlightFull) {
    ++highlightSize_;
  }
  const int32_t x0 = kCentreX - kMenu.width / 2;
  const int32_t h = highlightSize_;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t sel = i == cursor_ ? 1 : 0;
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

void TitleScene::Capture(SavedState* state) const {
  state->phase = phase_;
  state->state = state_;
  state->burstCounter = burstCounter_;
  state->logoCounter = logoCounter_;
  state->scrollOffset = scrollOffset_;
  state->introCounter = introCounter_;
  state->cursor = cursor_;
  state->highlightSize = highlightSize_;
  state->flags = flags_;
  state->idleCounter = idleCounter_;
}

void TitleScene::Restore(const SavedState& state) {
  phase_ = state.phase;
  state_ = state.state;
  burstCounter_ = state.burstCounter;
  logoCounter_ = state.logoCounter;
  scrollOffset_ = state.scrollOffset;
  introCounter_ = state.introCounter;
  cursor_ = state.cursor;
  highlightSize_ = state.highlightSize;
  flags_ = state.flags;
  idleCounter_ = state.idleCounter;
}

}  // namespace pv
