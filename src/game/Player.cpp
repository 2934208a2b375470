// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/Player.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "game/ComputerPlayer.h"
#include "platform/resources/resources.h"
#include "resources/ResourceIds.h"

namespace pv {
namespace {

constexpr int32_t kJumpSpeed = -16;
constexpr int32_t kDiveSpeed = -5;
constexpr int32_t kRunSpeed = 6;
constexpr int32_t kDiveRunSpeed = 8;
constexpr int32_t kPowerHitHold = 5;  // frames the first power-hit picture stays

// Where row `state`, column c of the sheet lies, and how many columns of the row exist.
struct SheetRow {
  int32_t left;
  int32_t top;
  int32_t columns;
};

constexpr std::array<SheetRow, Player::kRows> kSheetRows = {{
    {0, 0, 5},      // Normal
    {0, 64, 5},     // Jump
    {0, 128, 5},    // PowerHit
    {0, 192, 2},    // Dive
    {128, 192, 2},  // Lying
    {0, 256, 5},    // Win
    {0, 320, 5},    // Lose
}};

int32_t Row(PlayerState state) {
  return static_cast<int32_t>(state);
}

// The states in which the puffin runs by its input and can take off.
bool RunsAndJumps(PlayerState state) {
  return state == PlayerState::Normal || state == PlayerState::Jump ||
         state == PlayerState::PowerHit;
}

// The bytes the sheet is read from: they name the sheet for the sharing below, so a resource
// table swapped by a test is read anew.
const void* SheetBytes() {
  using namespace platform;
  HRSRC found =
      FindResourceA(nullptr, MAKEINTRESOURCEA(static_cast<uintptr_t>(IDB_PUFFIN_SHEET)), RT_BITMAP);
  return found != nullptr ? LockResource(platform::LoadResource(nullptr, found)) : nullptr;
}

// Both puffins draw from the same sheet: it is read once and shared while either lives. The
// pictures never change once read, so sharing them changes nothing the puffins draw.
std::shared_ptr<const Bitmap> SharedSheet() {
  static std::mutex mutex;
  static std::weak_ptr<const Bitmap> shared;
  static const void* sharedFrom = nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  const void* const bytes = SheetBytes();
  if (bytes == nullptr) {
    return nullptr;
  }
  if (std::shared_ptr<const Bitmap> sheet = shared.lock();
      sheet != nullptr && bytes == sharedFrom) {
    return sheet;
  }
  // Every frame is cut at a fixed place, so a smaller sheet would be read past its end.
  auto sheet = std::make_shared<Bitmap>();
  if (sheet->LoadResourceAtLeast(IDB_PUFFIN_SHEET, Player::kSheetWidth, Player::kSheetHeight) ==
      0) {
    return nullptr;
  }
  shared = sheet;
  sharedFrom = bytes;
  return sheet;
}

}  // namespace

Player::Player()
    : jumpSound_(std::make_unique<WaveSound>()),
      spikeSound_(std::make_unique<WaveSound>()),
      winnerSound_(std::make_unique<WaveSound>()) {}

Player::~Player() = default;

int32_t Player::Init(Surface* front, Surface* background, int32_t side) {
  if (side != 0 && side != 1) {
    return 0;
  }
  dirty_.Bind(front, background);
  sheet_ = SharedSheet();
  if (sheet_ == nullptr) {
    return 0;
  }
  for (int32_t row = 0; row < kRows; ++row) {
    const SheetRow& r = kSheetRows[row];
    for (int32_t c = 0; c < r.columns; ++c) {
      frames_[row][c].Set(sheet_.get(), {r.left + kFrameSize * c, r.top, kFrameSize, kFrameSize});
    }
  }
  jumpSound_->LoadFromResourceId(WAVE_JUMP);
  spikeSound_->LoadFromResourceId(WAVE_SPIKE);
  winnerSound_->LoadFromResourceId(WAVE_WINNER);
  side_ = side;
  return 1;
}

int32_t Player::SetComputer(int32_t flag) {
  if (flag != 0 && flag != 1) {
    return 0;
  }
  state_.computer = flag;
  state_.winner = 0;
  state_.matchOver = 0;
  return 1;
}

void Player::SetLevel(ComputerLevel level, uint32_t seed) {
  state_.memory = LevelPlayer::Start(level, side_, seed);
}

void Player::Reset(int32_t x, int32_t y) {
  state_.x = x;
  state_.y = y;
  state_.vy = 0;
  state_.state = PlayerState::Normal;
  state_.column = 0;
  state_.animationTick = 0;
  state_.animationStep = 1;
  state_.latch = 0;
  state_.leeway = random() % 5;
}

int32_t Player::Update(PlayerInput* input, const Point& other, const BallSnapshot* snapshot) {
  if (input == nullptr || snapshot == nullptr) {
    return 0;
  }
  if (state_.computer == 1) {
    if (state_.memory.level == ComputerLevel::Normal) {
      ComputerPlayer::Decide(*this, other, *snapshot, input);
    } else {
      LevelPlayer::Decide(*this, &state_.memory, other, *snapshot, input);
    }
  }

  if (state_.state == PlayerState::Lying) {
    const int32_t old = state_.lyingCountdown;
    state_.lyingCountdown = old - 1;
    if (old < 0) {
      state_.state = PlayerState::Normal;
    }
    return 1;
  }

  int32_t dx = 0;
  if (RunsAndJumps(state_.state)) {
    dx = kRunSpeed * input->horizontal;
  } else if (state_.state == PlayerState::Dive) {
    dx = kDiveRunSpeed * state_.diveDirection;
  }
  state_.x += dx;

  // The puffin's picture touches the court edge and stays 32 pixels short of the net.
  const int32_t left = side_ * kNetX;
  if (state_.x - 32 < left) {
    state_.x = left + 32;
  } else if (left + kNetX < state_.x + 32) {
    state_.x = left + 184;
  }

  if (RunsAndJumps(state_.state) && input->vertical == -1 && state_.y == kGroundY) {
    state_.vy = kJumpSpeed;
    state_.state = PlayerState::Jump;
    state_.column = 0;
    Play(*jumpSound_);
  }

  state_.y += state_.vy;
  if (state_.y < kGroundY) {
    state_.vy += 1;
  }
  if (state_.y > kGroundY) {
    state_.vy = 0;
    state_.y = kGroundY;
    state_.column = 0;
    if (state_.state == PlayerState::Dive) {
      state_.state = PlayerState::Lying;
      state_.lyingCountdown = kLyingFrames;
    } else {
      state_.state = PlayerState::Normal;
    }
  }

  if (input->powerHit == 1) {
    if (state_.state == PlayerState::Jump) {
      state_.state = PlayerState::PowerHit;
      state_.column = 0;
      state_.animationTick = kPowerHitHold;
      effects_.Stop(*jumpSound_);
      Play(*spikeSound_);
    } else if (state_.state == PlayerState::Normal && input->horizontal != 0) {
      state_.state = PlayerState::Dive;
      state_.column = 0;
      state_.diveDirection = input->horizontal;
      state_.vy = kDiveSpeed;
      Play(*jumpSound_);
    }
  }

  Animate();

  if (state_.matchOver == 1) {
    AnimateEndPose();
  }
  return 1;
}

void Player::Animate() {
  switch (state_.state) {
    case PlayerState::Jump:
      state_.column = (state_.column + 1) % 3;
      break;
    case PlayerState::PowerHit:
      if (state_.animationTick > 0) {
        --state_.animationTick;
      } else {
        ++state_.column;
        if (state_.column > 4) {
          state_.column = 0;
          state_.state = PlayerState::Jump;
        }
      }
      break;
    case PlayerState::Normal: {
      const int32_t old = state_.animationTick;
      state_.animationTick = old + 1;
      if (old > 2) {
        state_.animationTick = 0;
        const int32_t next = state_.column + state_.animationStep;
        if (next < 0 || next > 4) {
          state_.animationStep = -state_.animationStep;
        }
        state_.column += state_.animationStep;
      }
      break;
    }
    default:
      break;
  }
}

void Player::AnimateEndPose() {
  if (state_.state == PlayerState::Normal) {
    if (state_.winner == 1) {
      state_.state = PlayerState::Win;
      Play(*winnerSound_);
    } else {
      state_.state = PlayerState::Lose;
    }
    state_.animationTick = 0;
    state_.column = 0;
  }
  // Whatever the state, the pose moves one column every five frames and rests on the last one;
  // an airborne puffin takes its pose after landing.
  if (state_.column < 4) {
    const int32_t old = state_.animationTick;
    state_.animationTick = old + 1;
    if (old > 3) {
      state_.animationTick = 0;
      ++state_.column;
    }
  }
}

void Player::EndMatch(int32_t winner) {
  state_.matchOver = 1;
  state_.winner = winner;
}

int32_t Player::DrawnColumn() const {
  // A dive that the end of the match catches keeps counting columns past the two dive pictures;
  // it goes on showing the last one.
  const int32_t columns = kSheetRows[Row(state_.state)].columns;
  return std::clamp(state_.column, 0, columns - 1);
}

const SpriteFrame* Player::Frame(PlayerState state, int32_t column) const {
  const int32_t row = Row(state);
  if (row < 0 || row >= kRows || column < 0 || column >= kSheetRows[row].columns) {
    return nullptr;
  }
  const SpriteFrame& frame = frames_[row][column];
  return frame.GetBitmap() != nullptr ? &frame : nullptr;
}

int32_t Player::Mirrored() const {
  if (state_.state == PlayerState::Dive || state_.state == PlayerState::Lying) {
    return state_.diveDirection == -1 ? 1 : 0;
  }
  return side_ == 1 ? 1 : 0;
}

void Player::Draw(Surface* target) {
  const Rect rect = GetRect();
  [[maybe_unused]] const int32_t added = dirty_.Add(rect);
  assert(added == 1 && "a puffin's dirty list is full");
  const SpriteFrame* frame = Frame(state_.state, DrawnColumn());
  if (target == nullptr || frame == nullptr) {
    return;
  }
  frame->Draw(target->View(), rect.x, rect.y, Mirrored());
}

void Player::Play(WaveSound& sound) {
  effects_.PlayPanned(sound, (state_.x - kNetX) * 100, 0);
}

void Player::PlaceForTest(int32_t x, int32_t y, int32_t vy, PlayerState state) {
  state_.x = x;
  state_.y = y;
  state_.vy = vy;
  state_.state = state;
}

void Player::SetAnimationForTest(int32_t column, int32_t tick, int32_t step) {
  state_.column = column;
  state_.animationTick = tick;
  state_.animationStep = step;
}

void Player::SetDiveForTest(int32_t direction, int32_t lyingCountdown) {
  state_.diveDirection = direction;
  state_.lyingCountdown = lyingCountdown;
}

void Player::Capture(SavedState* state) const {
  static_cast<TickState&>(*state) = state_;
  dirty_.Capture(&state->dirty);
}

void Player::Restore(const SavedState& state) {
  state_ = state;
  dirty_.Restore(state.dirty);
}

}  // namespace pv
