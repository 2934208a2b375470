#pragma once
// The picture the program shows until the match exists: the title screen's drifting character
// tiles behind the caption and the logo, the beach below them with two puffins on the sand
// facing each other (one at rest, one cheering), and the credits line; drawn into the
// 432 x 304 front surface and faded in.
#include <array>
#include <cstdint>

#include "core/CourtConstants.h"
#include "core/Rect.h"
#include "gfx/Bitmap.h"
#include "gfx/SpriteFrame.h"
#include "gfx/Surface.h"
#include "platform/wintypes.h"

namespace pv {

class PreviewScene {
 public:
  static constexpr int32_t kWidth = kCourtWidth;
  static constexpr int32_t kHeight = kCourtHeight;

  PreviewScene() = default;

  // Loads the master palette and the pictures and makes the surface on `dc`; false when any
  // picture cannot be loaded or the surface cannot be made. Starts the fade-in.
  bool Init(platform::HDC dc);
  // Moves the scene on by one frame and draws it.
  void Step();
  // Shows the surface stretched over `rect` of `dc`; each call moves the fade on one step.
  void Present(platform::HDC dc, const Rect& rect);

  const Surface& Front() const { return front_; }

 private:
  void DrawTiles();
  void DrawBeach();
  void DrawPuffins();
  void StepStanding();
  void StepCheering();

  Surface front_;
  Bitmap palette_;
  Bitmap sheet_;
  Bitmap court_;
  Bitmap tile_;
  Bitmap logo_;
  Bitmap caption_;
  Bitmap credits_;
  Bitmap shadow_;
  SpriteFrame logoFrame_;
  SpriteFrame captionFrame_;
  SpriteFrame creditsFrame_;
  SpriteFrame shadowFrame_;
  std::array<SpriteFrame, 5> standing_;
  std::array<SpriteFrame, 5> cheering_;

  int32_t scroll_ = 0;
  // The standing puffin swings through its five pictures and back, one every four frames.
  int32_t standColumn_ = 0;
  int32_t standStep_ = 1;
  int32_t standTick_ = 0;
  // The cheering puffin runs through its pose one picture every five frames, holds the last
  // one for a while and cheers again.
  int32_t cheerColumn_ = 0;
  int32_t cheerTick_ = 0;
};

}  // namespace pv
