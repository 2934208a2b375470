// SPDX-License-Identifier: GPL-3.0-or-later
// One rollback looked at closely: the host's online game against a hand-driven other copy on
// the headless network, whose every input word reaches the host exactly five ticks after the
// host ran that tick on its prediction. When the right player starts and stops running or
// jumping, the host goes back five ticks and runs them again; the state and the picture it ends
// on are the one machine's. Effects are heard as the ticks run: the one machine's, in order,
// none twice; the jump only the late input makes is played as soon as the rollback finds it,
// and the jump the host predicted when the right player let go of the key just as the puffin
// landed, heard already, is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/OnlineGame.h"
#include "audio/SoundDevice.h"
#include "core/CourtConstants.h"
#include "core/PlayerInput.h"
#include "core/Random.h"
#include "core/RgbImage.h"
#include "core/Version.h"
#include "game/GameController.h"
#include "game/GameSnapshot.h"
#include "input/InputDevice.h"
#include "net/Protocol.h"
#include "net/Session.h"
#include "platform/backends/headless/headless.h"
#include "platform/net/network.h"
#include "platform/platform.h"
#include "platform/window/paint.h"

namespace {

using pv::OnlineGame;
using pv::net::GameTerms;
using pv::net::Session;

constexpr uint16_t kPort = 7345;
constexpr GameTerms kTerms{40, 3};
constexpr uint32_t kLate = 5;
constexpr uint32_t kTicks = 260;
// The right player runs left through these ticks; the host hears of the start and of the stop
// five ticks late.
constexpr uint32_t kRunFrom = 120;
constexpr uint32_t kRunTo = 130;
// The right player holds the jump key from here to the tick the puffin would jump again, found
// by a run that holds it on.
constexpr uint32_t kJumpFrom = 160;
uint32_t gJumpTo = kTicks;

// Skips the intro and the logo, moves the cursor to two players, confirms, and then serves,
// runs and jumps.
uint32_t LeftWord(uint32_t t) {
  if (t == 0 || t == 2 || t == 7) {
    return pv::INPUT_POWER;
  }
  if (t >= 3 && t <= 5) {
    return pv::INPUT_DOWN;
  }
  if (t < 30) {
    return 0;
  }
  uint32_t word = (t / 25) % 2 == 0 ? pv::INPUT_RIGHT : pv::INPUT_LEFT;
  if (t % 9 == 0) {
    word |= pv::INPUT_UP;
  }
  if (t % 11 == 0) {
    word |= pv::INPUT_POWER;
  }
  return word;
}

uint32_t RightWord(uint32_t t) {
  if (t >= kJumpFrom && t < gJumpTo) {
    return pv::INPUT_UP;
  }
  return t >= kRunFrom && t < kRunTo ? pv::INPUT_LEFT : 0;
}

uint64_t ImageHash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037ull;
  for (const uint32_t p : pixels) {
    h = (h ^ p) * 1099511628211ull;
  }
  return h;
}

// What an effect sounded like, without when.
struct Heard {
  uint64_t sound;
  int32_t pan;
  int32_t volume;
  friend bool operator==(const Heard&, const Heard&) = default;
};

std::vector<Heard> TakeHeard(platform::headless::HeadlessBackend& backend) {
  std::vector<Heard> heard;
  for (const platform::headless::EffectPlay& play : backend.EffectPlays()) {
    heard.push_back({play.sound, play.pan, play.volume});
  }
  backend.ClearEffectPlays();
  return heard;
}

class OnlineRollbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install();
    backend_->RecordMidi(true);
    platform::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &platform::DefWindowProcA;
    windowClass.lpszClassName = "OnlineRollbackTest";
    platform::RegisterClassA(&windowClass);
    window_ = platform::CreateWindowExA(0, "OnlineRollbackTest", "online",
                                        platform::WS_OVERLAPPEDWINDOW, 0, 0, pv::kCourtWidth,
                                        pv::kCourtHeight, nullptr, nullptr, nullptr, nullptr);
    dc_ = platform::CreateImageDC(image_);
    // The window opens the sound device before the game loads its sounds.
    ASSERT_TRUE(sound_.Open(window_, platform::DSSCL_NORMAL));
  }
  void TearDown() override {
    platform::DeleteDC(dc_);
    platform::DestroyWindow(window_);
  }

  std::unique_ptr<pv::GameController> NewGame() {
    pv::SetRandomState(1);
    auto game = std::make_unique<pv::GameController>();
    EXPECT_EQ(game->Init(window_), 1);
    game->SetPointsToWin(kTerms.pointsToWin);
    return game;
  }

  uint64_t StateHash(const pv::GameController& game) {
    game.Capture(&snapshot_);
    return snapshot_.Hash();
  }

  // The other copy says what its player held, up to (not with) tick `upTo`.
  void SendRightWords(uint32_t upTo, uint32_t hostTicks) {
    pv::net::Packet packet;
    packet.kind = pv::net::PacketKind::Inputs;
    pv::net::InputsPacket& inputs = packet.inputs;
    inputs.stamp = platform::timeGetTime();
    inputs.ack = hostTicks;
    inputs.lead = kLate;  // as far ahead as the host, so neither holds
    inputs.first = upTo > 32 ? upTo - 32 : 0;
    inputs.count = static_cast<int32_t>(upTo - inputs.first);
    for (uint32_t t = inputs.first; t < upTo; ++t) {
      inputs.words[t - inputs.first] = static_cast<uint8_t>(RightWord(t));
    }
    const uint32_t hashTick = upTo / pv::net::kHashInterval * pv::net::kHashInterval;
    if (hashTick > 0 && hashTick < peerStates_.size()) {
      inputs.hasHash = true;
      inputs.hashTick = hashTick;
      inputs.hash = peerStates_[hashTick];
    }
    Send(packet);
  }

  void Send(pv::net::Packet packet) {
    packet.token = token_;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pv::net::EncodePacket(packet, &bytes));
    peer_->SendTo(hostAddress_, bytes.data(), bytes.size());
  }

  void DrainPeer() {
    uint8_t buffer[pv::net::kMaxPacketBytes];
    platform::net::Address from;
    size_t size = 0;
    while (peer_->ReceiveFrom(&from, buffer, sizeof buffer, &size)) {
      pv::net::Packet packet;
      if (pv::net::ParsePacket(buffer, size, &packet) == pv::net::ParseResult::Ok &&
          packet.kind == pv::net::PacketKind::Welcome) {
        token_ = packet.handshake.token;
      }
    }
  }

  platform::headless::HeadlessBackend* backend_ = nullptr;
  platform::HWND window_ = nullptr;
  pv::SoundDevice sound_;
  std::vector<uint32_t> screen_ = std::vector<uint32_t>(pv::kCourtWidth * pv::kCourtHeight);
  pv::RgbImage image_{screen_.data(), pv::kCourtWidth, pv::kCourtHeight, pv::kCourtWidth};
  platform::HDC dc_ = nullptr;
  const pv::Rect rect_{0, 0, pv::kCourtWidth, pv::kCourtHeight};
  pv::GameSnapshot snapshot_;
  std::unique_ptr<platform::net::DatagramSocket> peer_;
  platform::net::Address hostAddress_{platform::net::kLoopback, kPort};
  uint64_t token_ = 0;                // from the host's welcome
  std::vector<uint64_t> peerStates_;  // the states the other copy's hashes are of
};

TEST_F(OnlineRollbackTest, AnInputFiveTicksLateIsPutRightAndEachSoundIsHeardOnceAsItHappens) {
  // One machine: the state and the picture after every tick, and the effects of each tick.
  std::vector<uint64_t> straightState;
  std::vector<uint64_t> straightPicture;
  std::vector<std::vector<Heard>> straightHeard;
  const auto runStraight = [&] {
    straightState = {0};
    straightPicture = {0};
    straightHeard = {{}};
    std::unique_ptr<pv::GameController> game = NewGame();
    TakeHeard(*backend_);
    uint32_t held[2] = {0, 0};
    for (uint32_t t = 0; t < kTicks; ++t) {
      const uint32_t words[2] = {LeftWord(t), RightWord(t)};
      pv::PlayerInput inputs[2];
      for (int32_t side = 0; side < 2; ++side) {
        inputs[side] = pv::InputDevice::ToPlayerInput(
            pv::InputDevice::FilterPressOnly(words[side], held[side], pv::kGamePressOnly));
        held[side] = words[side];
      }
      game->Step(inputs);
      game->Present(dc_, &rect_);
      straightState.push_back(StateHash(*game));
      straightPicture.push_back(ImageHash(screen_));
      straightHeard.push_back(TakeHeard(*backend_));
    }
    EXPECT_EQ(game->State(), pv::ControllerState::InMatch);
  };
  // Held on, the jump key makes the right puffin jump at kJumpFrom and again on landing.
  gJumpTo = kTicks;
  runStraight();
  ASSERT_EQ(straightHeard[kJumpFrom + 1].size(), 1u) << "the right puffin's jump alone";
  const Heard jump = straightHeard[kJumpFrom + 1][0];
  for (uint32_t t = kJumpFrom + 1; t < kTicks && gJumpTo == kTicks; ++t) {
    for (const Heard& h : straightHeard[t + 1]) {
      if (h == jump) {
        gJumpTo = t;
      }
    }
  }
  ASSERT_LT(gJumpTo + kLate + 2, kTicks) << "no second jump";
  runStraight();
  // Let go on the tick of the second jump: the host, predicting the key still held, jumps.
  for (const Heard& h : straightHeard[gJumpTo + 1]) {
    ASSERT_FALSE(h == jump) << "the right puffin jumped again";
  }
  // Effects fall inside these stretches that are run again, or the test
  // could not tell a rollback that plays them again.
  for (const uint32_t change : {kRunFrom, kRunTo, kJumpFrom}) {
    size_t inside = 0;
    for (uint32_t t = change + 1; t <= change + kLate; ++t) {
      inside += straightHeard[t].size();
    }
    ASSERT_GT(inside, 0u) << "no effect in the ticks after " << change;
  }

  std::unique_ptr<pv::GameController> game = NewGame();
  std::string error;
  OnlineGame online(Session::OpenHost(kPort, kTerms, platform::timeGetTime(), &error), game.get(),
                    [&](bool tick) {
                      if (tick) {
                        game->Present(dc_, &rect_);
                      } else {
                        game->Show(dc_, &rect_);
                      }
                    });
  ASSERT_TRUE(error.empty()) << error;
  peer_ = platform::net::CurrentNetwork().Open(0, &error);
  ASSERT_NE(peer_, nullptr) << error;
  pv::net::Packet hello;
  hello.kind = pv::net::PacketKind::Hello;
  hello.handshake.gameVersion = pv::kGameVersion;
  hello.handshake.frameInterval = kTerms.frameInterval;
  hello.handshake.pointsToWin = kTerms.pointsToWin;
  hello.handshake.code = online.GetSession().Code();
  Send(hello);
  peerStates_ = straightState;
  TakeHeard(*backend_);

  std::vector<Heard> heard;
  std::vector<uint32_t> rolledBackAt;
  // The mix as it is heard, to hear the wrong jump stop.
  backend_->RecordAudio(true);
  const size_t channels = static_cast<size_t>(backend_->AudioFormatInUse().channels);
  size_t correctedAt = 0;
  size_t nextEffectAt = 0;
  uint32_t sentUpTo = 0;
  const uint32_t until = platform::timeGetTime() + kTicks * 200;
  while (online.GetSession().ConfirmedTicks() < kTicks - kLate &&
         static_cast<int32_t>(until - platform::timeGetTime()) > 0) {
    const uint32_t ticks = online.Ticks();
    // The host has run `ticks` ticks: the right word of a tick comes once kLate - 1 more
    // have run after it on a prediction.
    if (ticks + 1 > kLate && ticks + 1 - kLate > sentUpTo) {
      sentUpTo = ticks + 1 - kLate;
      SendRightWords(sentUpTo, ticks);
    }
    const uint32_t rollbacks = online.Rollbacks();
    const uint64_t before = StateHash(*game);
    online.Frame(platform::timeGetTime(), LeftWord(online.Ticks()));
    ASSERT_FALSE(online.Ended()) << online.EndLine();
    if (online.Rollbacks() != rollbacks) {
      rolledBackAt.push_back(ticks);
      // Put right: the state and the picture are the one machine's for as far as the host
      // has run (the tick run after the rollback predicted the word now known).
      const uint32_t now = online.Ticks();
      ASSERT_NE(before, straightState[ticks]) << "the prediction changed nothing at " << ticks;
      EXPECT_EQ(StateHash(*game), straightState[now]) << "after the rollback at tick " << ticks;
      EXPECT_EQ(ImageHash(screen_), straightPicture[now]) << "after the rollback at " << ticks;
    }
    // Where the mix stands when the jump the host foresaw wrongly is taken back, and where
    // the next effect starts after it.
    if (correctedAt != 0 && nextEffectAt == 0 && !backend_->EffectPlays().empty()) {
      nextEffectAt = backend_->RecordedAudio().size();
    }
    if (online.Rollbacks() != rollbacks && ticks == gJumpTo + kLate) {
      correctedAt = backend_->RecordedAudio().size();
    }
    // A live tick is heard as it runs: before the first surprise, exactly the one machine's.
    std::vector<Heard> now = TakeHeard(*backend_);
    if (online.Rollbacks() == rollbacks && online.Ticks() == ticks + 1 && ticks < kRunFrom) {
      EXPECT_TRUE(now == straightHeard[ticks + 1]) << "heard in the frame of tick " << ticks;
    }
    // The jump the host did not foresee is heard as soon as the rollback finds it.
    if (online.Rollbacks() != rollbacks && ticks == kJumpFrom + kLate) {
      EXPECT_NE(std::find(now.begin(), now.end(), jump), now.end()) << "no jump at the rollback";
    }
    heard.insert(heard.end(), now.begin(), now.end());
    DrainPeer();
    backend_->Advance(1);
  }
  ASSERT_GE(online.GetSession().ConfirmedTicks(), kTicks - kLate);

  // Exactly the four changes were mispredicted, each found out five ticks late.
  const std::vector<uint32_t> expectedAt{kRunFrom + kLate, kRunTo + kLate, kJumpFrom + kLate,
                                         gJumpTo + kLate};
  EXPECT_EQ(rolledBackAt, expectedAt);
  EXPECT_EQ(online.DeepestRollback(), kLate);
  EXPECT_EQ(online.TicksRunAgain(), 4 * kLate);
  for (const auto& [tick, hash] : online.ConfirmedHashes()) {
    EXPECT_EQ(hash, straightState[tick]) << "confirmed state at tick " << tick;
  }
  // Every effect of the one machine's ticks heard once, in order, with the one jump the host
  // foresaw wrongly between them, which the correction stopped; nothing twice.
  std::vector<Heard> expected;
  for (uint32_t t = 1; t <= online.Ticks(); ++t) {
    expected.insert(expected.end(), straightHeard[t].begin(), straightHeard[t].end());
  }
  size_t next = 0;
  for (const Heard& h : heard) {
    if (next < expected.size() && h == expected[next]) {
      ++next;
    }
  }
  EXPECT_EQ(next, expected.size()) << "not every effect was heard, in order";
  const auto jumps = [&](const std::vector<Heard>& list) {
    return std::count(list.begin(), list.end(), jump);
  };
  EXPECT_EQ(jumps(heard), jumps(expected) + 1);
  EXPECT_EQ(heard.size(), expected.size() + 1);
  EXPECT_EQ(online.SoundsAdded(), 1u);
  EXPECT_EQ(online.SoundsStopped(), 1u);
  // That jump is silenced where the correction comes: it sounds up to it, and nothing sounds
  // from there to the next effect.
  const std::vector<float>& audio = backend_->RecordedAudio();
  const auto peak = [&](size_t from, size_t to) {
    float most = 0;
    for (size_t i = from; i < to && i < audio.size(); ++i) {
      most = std::max(most, std::abs(audio[i]));
    }
    return most;
  };
  const size_t fiveMs = channels * 240;
  ASSERT_GT(correctedAt, fiveMs);
  ASSERT_GT(nextEffectAt, correctedAt + 4 * fiveMs) << "too soon an effect to hear the silence";
  EXPECT_GT(peak(correctedAt - fiveMs, correctedAt), 0.01f) << "the wrong jump was sounding";
  EXPECT_EQ(peak(correctedAt + fiveMs, nextEffectAt), 0.0f)
      << "the jump the correction took back sounds on";
}

}  // namespace
