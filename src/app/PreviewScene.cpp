#include "app/PreviewScene.h"

namespace pv {
namespace {

constexpr int32_t kPaletteBitmap = 133;
constexpr int32_t kSheetBitmap = 103;
constexpr int32_t kCourtBitmap = 106;
constexpr int32_t kShadowBitmap = 114;
constexpr int32_t kCaptionBitmap = 115;
constexpr int32_t kLogoBitmap = 119;
constexpr int32_t kTileBitmap = 120;
constexpr int32_t kCreditsBitmap = 126;

constexpr int32_t kFrameSize = 64;
constexpr int32_t kStandingRowY = 0;
constexpr int32_t kCheeringRowY = 256;
constexpr int32_t kTileSide = 104;

// The two palette halves: sprite pictures below 128, scenery and the tile above.
constexpr int32_t kSpriteRange = 0;
constexpr int32_t kSceneryRange = 1;
constexpr int32_t kFadeInStep = 10;

// In the court picture: a 16 x 16 sand tile in its top-left corner, and the landscape strip
// (sky, hills, sea, the edge of the sand) below the pieces.
constexpr Rect kSandTile{0, 0, 16, 16};
constexpr Rect kLandscape{0, 40, kCourtWidth, 72};

constexpr int32_t kCaptionY = 18;
constexpr int32_t kLogoY = 52;
constexpr int32_t kLandscapeY = 150;
constexpr int32_t kSandY = kLandscapeY + 72;
constexpr int32_t kPuffinTop = 194;
constexpr int32_t kPuffinInset = 64;
constexpr int32_t kCreditsY = 278;

// Frames the cheering puffin holds its last picture before it cheers again.
constexpr int32_t kCheerHold = 40;

int32_t Centred(int32_t width) {
  return PreviewScene::kWidth / 2 - width / 2;
}

bool Whole(SpriteFrame* frame, const Bitmap& bitmap) {
  return frame->Set(&bitmap, bitmap.GetBounds()) != 0;
}

}  // namespace

bool PreviewScene::Init(platform::HDC dc) {
  const struct {
    Bitmap* bitmap;
    int32_t id;
  } pictures[] = {{&palette_, kPaletteBitmap}, {&sheet_, kSheetBitmap},     {&court_, kCourtBitmap},
                  {&shadow_, kShadowBitmap},   {&caption_, kCaptionBitmap}, {&logo_, kLogoBitmap},
                  {&tile_, kTileBitmap},       {&credits_, kCreditsBitmap}};
  for (const auto& picture : pictures) {
    if (picture.bitmap->LoadResource(picture.id) == 0) {
      return false;
    }
  }
  if (front_.Create(dc, palette_.ColourTable(), kWidth, kHeight) == 0) {
    return false;
  }
  front_.DefineRange(kSpriteRange, 0, 127);
  front_.DefineRange(kSceneryRange, 128, 255);
  Whole(&logoFrame_, logo_);
  Whole(&captionFrame_, caption_);
  Whole(&creditsFrame_, credits_);
  Whole(&shadowFrame_, shadow_);
  for (int32_t c = 0; c < 5; ++c) {
    standing_[c].Set(&sheet_, Rect{kFrameSize * c, kStandingRowY, kFrameSize, kFrameSize});
    cheering_[c].Set(&sheet_, Rect{kFrameSize * c, kCheeringRowY, kFrameSize, kFrameSize});
  }
  // From black, as the game fades in its title.
  front_.StartFade(kSpriteRange, 0, kFadeInStep);
  front_.StartFade(kSceneryRange, 0, kFadeInStep);
  Step();
  return true;
}

void PreviewScene::Step() {
  StepStanding();
  StepCheering();
  DrawTiles();
  DrawBeach();
  const PixelView& view = front_.View();
  captionFrame_.Draw(view, Centred(caption_.GetBounds().width), kCaptionY, 0);
  logoFrame_.Draw(view, Centred(logo_.GetBounds().width), kLogoY, 0);
  DrawPuffins();
  creditsFrame_.Draw(view, Centred(credits_.GetBounds().width), kCreditsY, 0);
}

void PreviewScene::Present(platform::HDC dc, const Rect& rect) {
  front_.Present(dc, rect);
}

void PreviewScene::DrawTiles() {
  // The tiles and the beach cover the whole surface, so nothing needs clearing; the tiles
  // drift up and left behind the logo.
  scroll_ = (scroll_ + 2) % kTileSide;
  const Rect whole = tile_.GetBounds();
  for (int32_t i = 0; i <= kHeight / kTileSide + 2; ++i) {
    for (int32_t j = 0; j <= kWidth / kTileSide + 1; ++j) {
      tile_.CopyTo(front_.View(), kTileSide * j - scroll_, kTileSide * i - scroll_, whole);
    }
  }
}

void PreviewScene::DrawBeach() {
  court_.CopyTo(front_.View(), 0, kLandscapeY, kLandscape);
  for (int32_t y = kSandY; y < kHeight; y += kSandTile.height) {
    for (int32_t x = 0; x < kWidth; x += kSandTile.width) {
      court_.CopyTo(front_.View(), x, y, kSandTile);
    }
  }
}

void PreviewScene::DrawPuffins() {
  const PixelView& view = front_.View();
  const int32_t leftX = kPuffinInset;
  const int32_t rightX = kWidth - kPuffinInset - kFrameSize;
  const int32_t shadowWidth = shadow_.GetBounds().width;
  const int32_t shadowY = kPuffinTop + kFrameSize - shadow_.GetBounds().height / 2;
  shadowFrame_.Draw(view, leftX + kFrameSize / 2 - shadowWidth / 2, shadowY, 0);
  shadowFrame_.Draw(view, rightX + kFrameSize / 2 - shadowWidth / 2, shadowY, 0);
  // The pictures face right; the right-hand puffin is mirrored to face the left one.
  standing_[standColumn_].Draw(view, leftX, kPuffinTop, 0);
  cheering_[cheerColumn_].Draw(view, rightX, kPuffinTop, 1);
}

void PreviewScene::StepStanding() {
  const int32_t old = standTick_;
  standTick_ = old + 1;
  if (old > 2) {
    standTick_ = 0;
    if (standColumn_ + standStep_ < 0 || standColumn_ + standStep_ > 4) {
      standStep_ = -standStep_;
    }
    standColumn_ += standStep_;
  }
}

void PreviewScene::StepCheering() {
  ++cheerTick_;
  if (cheerColumn_ < 4 && cheerTick_ >= 5) {
    cheerTick_ = 0;
    ++cheerColumn_;
  } else if (cheerColumn_ == 4 && cheerTick_ >= kCheerHold) {
    cheerTick_ = 0;
    cheerColumn_ = 0;
  }
}

}  // namespace pv
