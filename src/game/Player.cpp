#include "game/Player.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "game/ComputerPlayer.h"
#include "platform/resources/resources.h"

namespace pv {
namespace {

constexpr int32_t kSheetId = 103;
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
      FindResourceA(nullptr, MAKEINTRESOURCEA(static_cast<uintptr_t>(kSheetId)), RT_BITMAP);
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
  auto sheet = std::make_shared<Bitmap>();
  if (sheet->LoadResource(kSheetId) == 0) {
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
  // Every frame below is cut at a fixed place, so a smaller sheet would be read past its end.
  const Rect bounds = sheet_->GetBounds();
  if (bounds.width < kSheetWidth || bounds.height < kSheetHeight) {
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
  computer_ = flag;
  winner_ = 0;
  matchOver_ = 0;
  return 1;
}

void Player::Reset(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
  vy_ = 0;
  state_ = PlayerState::Normal;
  column_ = 0;
  animationTick_ = 0;
  animationStep_ = 1;
  latch_ = 0;
  leeway_ = random() % 5;
}

int32_t Player::Update(PlayerInput* input, const Point& other, const BallSnapshot* snapshot) {
  if (input == nullptr || snapshot == nullptr) {
    return 0;
  }
  if (computer_ == 1) {
    ComputerPlayer::Decide(*this, other, *snapshot, input);
  }

  if (state_ == PlayerState::Lying) {
    const int32_t old = lyingCountdown_;
    lyingCountdown_ = old - 1;
    if (old < 0) {
      state_ = PlayerState::Normal;
    }
    return 1;
  }

  int32_t dx = 0;
  if (RunsAndJumps(state_)) {
    dx = kRunSpeed * input->horizontal;
  } else if (state_ == PlayerState::Dive) {
    dx = kDiveRunSpeed * diveDirection_;
  }
  x_ += dx;

  // The puffin's picture touches the court edge and stays 32 pixels short of the net.
  const int32_t left = side_ * kNetX;
  if (x_ - 32 < left) {
    x_ = left + 32;
  } else if (left + kNetX < x_ + 32) {
    x_ = left + 184;
  }

  if (RunsAndJumps(state_) && input->vertical == -1 && y_ == kGroundY) {
    vy_ = kJumpSpeed;
    state_ = PlayerState::Jump;
    column_ = 0;
    Play(*jumpSound_);
  }

  y_ += vy_;
  if (y_ < kGroundY) {
    vy_ += 1;
  }
  if (y_ > kGroundY) {
    vy_ = 0;
    y_ = kGroundY;
    column_ = 0;
    if (state_ == PlayerState::Dive) {
      state_ = PlayerState::Lying;
      lyingCountdown_ = kLyingFrames;
    } else {
      state_ = PlayerState::Normal;
    }
  }

  if (input->powerHit == 1) {
    if (state_ == PlayerState::Jump) {
      state_ = PlayerState::PowerHit;
      column_ = 0;
      animationTick_ = kPowerHitHold;
      effects_.Stop(*jumpSound_);
      Play(*spikeSound_);
    } else if (state_ == PlayerState::Normal && input->horizontal != 0) {
      state_ = PlayerState::Dive;
      column_ = 0;
      diveDirection_ = input->horizontal;
      vy_ = kDiveSpeed;
      Play(*jumpSound_);
    }
  }

  Animate();

  if (matchOver_ == 1) {
    AnimateEndPose();
  }
  return 1;
}

void Player::Animate() {
  switch (state_) {
    case PlayerState::Jump:
      column_ = (column_ + 1) % 3;
      break;
    case PlayerState::PowerHit:
      if (animationTick_ > 0) {
        --animationTick_;
      } else {
        ++column_;
        if (column_ > 4) {
          column_ = 0;
          state_ = PlayerState::Jump;
        }
      }
      break;
    case PlayerState::Normal: {
      const int32_t old = animationTick_;
      animationTick_ = old + 1;
      if (old > 2) {
        animationTick_ = 0;
        const int32_t next = column_ + animationStep_;
        if (next < 0 || next > 4) {
          animationStep_ = -animationStep_;
        }
        column_ += animationStep_;
      }
      break;
    }
    default:
      break;
  }
}

void Player::AnimateEndPose() {
  if (state_ == PlayerState::Normal) {
    if (winner_ == 1) {
      state_ = PlayerState::Win;
      Play(*winnerSound_);
    } else {
      state_ = PlayerState::Lose;
    }
    animationTick_ = 0;
    column_ = 0;
  }
  // Whatever the state, the pose moves one column every five frames and rests on the last one;
  // an airborne puffin takes its pose after landing.
  if (column_ < 4) {
    const int32_t old = animationTick_;
    animationTick_ = old + 1;
    if (old > 3) {
      animationTick_ = 0;
      ++column_;
    }
  }
}

void Player::EndMatch(int32_t winner) {
  matchOver_ = 1;
  winner_ = winner;
}

int32_t Player::DrawnColumn() const {
  // A dive that the end of the match catches keeps counting columns past the two dive pictures;
  // it goes on showing the last one.
  const int32_t columns = kSheetRows[Row(state_)].columns;
  return std::clamp(column_, 0, columns - 1);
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
  if (state_ == PlayerState::Dive || state_ == PlayerState::Lying) {
    return diveDirection_ == -1 ? 1 : 0;
  }
  return side_ == 1 ? 1 : 0;
}

void Player::Draw(Surface* target) {
  const Rect rect = GetRect();
  [[maybe_unused]] const int32_t added = dirty_.Add(rect);
  assert(added == 1 && "a puffin's dirty list is full");
  const SpriteFrame* frame = Frame(state_, DrawnColumn());
  if (target == nullptr || frame == nullptr) {
    return;
  }
  frame->Draw(target->View(), rect.x, rect.y, Mirrored());
}

void Player::Play(WaveSound& sound) {
  effects_.PlayPanned(sound, (x_ - kNetX) * 100, 0);
}

void Player::PlaceForTest(int32_t x, int32_t y, int32_t vy, PlayerState state) {
  x_ = x;
  y_ = y;
  vy_ = vy;
  state_ = state;
}

void Player::SetAnimationForTest(int32_t column, int32_t tick, int32_t step) {
  column_ = column;
  animationTick_ = tick;
  animationStep_ = step;
}

void Player::SetDiveForTest(int32_t direction, int32_t lyingCountdown) {
  diveDirection_ = direction;
  lyingCountdown_ = lyingCountdown;
}

void Player::Capture(SavedState* state) const {
  state->computer = computer_;
  state->x = x_;
  state->y = y_;
  state->vy = vy_;
  state->diveDirection = diveDirection_;
  state->lyingCountdown = lyingCountdown_;
  state->latch = latch_;
  state->state = state_;
  state->column = column_;
  state->animationStep = animationStep_;
  state->animationTick = animationTick_;
  state->winner = winner_;
  state->matchOver = matchOver_;
  state->leeway = leeway_;
  state->chase = chase_;
  dirty_.Capture(&state->dirty);
}

void Player::Restore(const SavedState& state) {
  computer_ = state.computer;
  x_ = state.x;
  y_ = state.y;
  vy_ = state.vy;
  diveDirection_ = state.diveDirection;
  lyingCountdown_ = state.lyingCountdown;
  latch_ = state.latch;
  state_ = state.state;
  column_ = state.column;
  animationStep_ = state.animationStep;
  animationTick_ = state.animationTick;
  winner_ = state.winner;
  matchOver_ = state.matchOver;
  leeway_ = state.leeway;
  chase_ = state.chase;
  dirty_.Restore(state.dirty);
}

}  // namespace pv
