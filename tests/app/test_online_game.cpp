// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the game in one process, each with its own controller and picture, playing one
// online game over the headless network on the virtual clock: from start-up through the title,
// a one-player match and back, over links that delay, reorder, lose and duplicate. Both must
// agree with each other and with one machine running the same two players' words, hash for
// hash and picture for picture; a diverged copy, a silent one and a refused one end as they
// should.
#include "app/OnlineGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CourtConstants.h"
#include "core/Random.h"
#include "core/RgbImage.h"
#include "game/GameController.h"
#include "game/GameSnapshot.h"
#include "input/InputDevice.h"
#include "net/Session.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/window/paint.h"

namespace {

using pv::OnlineGame;
using pv::net::EndReason;
using pv::net::GameTerms;
using pv::net::Identity;
using pv::net::Link;
using pv::net::Role;
using pv::net::Session;
using Script = std::function<uint32_t(uint32_t tick)>;

constexpr uint16_t kPort = 7345;
constexpr GameTerms kTerms{40, 3};

uint64_t ImageHash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037ull;
  for (const uint32_t p : pixels) {
    h = (h ^ p) * 1099511628211ull;
  }
  return h;
}

// The left player skips the intro and the logo, confirms the one-player item, and plays against
// the computer: runs to and fro, jumps, smashes (now and then holding the button, which counts
// once), until `stop`.
Script LeftPlayer(uint32_t stop) {
  return [stop](uint32_t t) -> uint32_t {
    if (t == 0 || t == 2 || t == 4) {
      return pv::INPUT_POWER;
    }
    if (t < 5 || t >= stop) {
      return 0;
    }
    const uint32_t n = t + 1;
    uint32_t word = (n / 40) % 3 == 0 ? pv::INPUT_LEFT : (n / 40) % 3 == 2 ? pv::INPUT_RIGHT : 0;
    if (n % 50 == 10) {
      word |= pv::INPUT_UP;
    }
    if (n % 50 == 18 || (n % 70 >= 35 && n % 70 <= 37)) {
      word |= pv::INPUT_POWER;
    }
    return word;
  };
}

// The right player leaves the title alone and then presses whatever it likes, a few ticks at a
// time, until `stop`: the computer plays its side, yet every change is news for the host, some
// of it just as the left player starts to hold the button.
Script RightPlayer(uint32_t stop) {
  return [stop](uint32_t t) -> uint32_t {
    if (t < 20 || t >= stop) {
      return 0;
    }
    uint32_t x = ((t + 1) / 7 + 1) * 2654435761u;
    x ^= x >> 13;
    return x & 0x3F;
  };
}

uint32_t Nobody(uint32_t) {
  return 0;
}

// A window for the controller's match notices, which nobody reads here.
class PlainWindow {
 public:
  PlainWindow() {
    platform::WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &platform::DefWindowProcA;
    windowClass.lpszClassName = "OnlineTest";
    platform::RegisterClassA(&windowClass);
    handle_ = platform::CreateWindowExA(0, "OnlineTest", "online", platform::WS_OVERLAPPEDWINDOW, 0,
                                        0, pv::kCourtWidth, pv::kCourtHeight, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  ~PlainWindow() { platform::DestroyWindow(handle_); }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;
  platform::HWND Handle() const { return handle_; }

 private:
  platform::HWND handle_ = nullptr;
};

// One copy of the game: its window, its controller, its picture, and its own random state,
// which the process shares and each copy takes in turn.
class Copy {
 public:
  explicit Copy(const PlainWindow& window) {
    pv::SetRandomState(1);
    EXPECT_EQ(controller_.Init(window.Handle()), 1);
    random_ = pv::RandomState();
    dc_ = platform::CreateImageDC(image_);
  }
  ~Copy() {
    online_.reset();
    platform::DeleteDC(dc_);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  void Connect(std::unique_ptr<Session> session, Script script) {
    ASSERT_NE(session, nullptr);
    script_ = std::move(script);
    online_ = std::make_unique<OnlineGame>(std::move(session), &controller_, [this](bool tick) {
      if (tick) {
        controller_.Present(dc_, &rect_);
        ++presents_;
      } else {
        controller_.Show(dc_, &rect_);
      }
    });
  }

  void Frame(uint32_t now) {
    pv::SetRandomState(random_);
    online_->Frame(now, script_(online_->Ticks()));
    random_ = pv::RandomState();
  }

  OnlineGame& Online() { return *online_; }
  pv::GameController& Controller() { return controller_; }
  uint64_t PictureHash() const { return ImageHash(screen_); }
  uint32_t& Random() { return random_; }
  uint32_t Presents() const { return presents_; }

 private:
  pv::GameController controller_;
  std::vector<uint32_t> screen_ = std::vector<uint32_t>(pv::kCourtWidth * pv::kCourtHeight);
  pv::RgbImage image_{screen_.data(), pv::kCourtWidth, pv::kCourtHeight, pv::kCourtWidth};
  platform::HDC dc_ = nullptr;
  const pv::Rect rect_{0, 0, pv::kCourtWidth, pv::kCourtHeight};
  std::unique_ptr<OnlineGame> online_;
  Script script_;
  uint32_t random_ = 1;
  uint32_t presents_ = 0;
};

// What one machine shows for the same two players' words, every tick live.
struct StraightRun {
  std::vector<uint64_t> hashes;    // [t]: the state after t ticks
  std::vector<uint64_t> pictures;  // [t]: the picture after t ticks
  uint32_t backInTitle = 0;        // the tick after which the game was back in the title
};

class OnlineGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &platform::headless::Install();
    backend_->RecordMidi(true);  // the tune opens a stream without a soundfont
    window_ = std::make_unique<PlainWindow>();
  }
  void TearDown() override {
    host_.reset();
    join_.reset();
    window_.reset();
  }

  // `ticks` of play, or fewer when `untilTitle` and the game is back in the title before.
  StraightRun RunStraight(const Script& left, const Script& right, uint32_t ticks,
                          bool untilTitle = false) {
    Copy copy(*window_);
    pv::GameController& game = copy.Controller();
    game.SetPointsToWin(kTerms.pointsToWin);
    pv::SetRandomState(copy.Random());
    const pv::Rect rect{0, 0, pv::kCourtWidth, pv::kCourtHeight};
    std::vector<uint32_t> screen(pv::kCourtWidth * pv::kCourtHeight);
    const pv::RgbImage image{screen.data(), pv::kCourtWidth, pv::kCourtHeight, pv::kCourtWidth};
    const platform::HDC dc = platform::CreateImageDC(image);
    StraightRun run;
    pv::GameSnapshot snapshot;
    game.Capture(&snapshot);
    run.hashes.push_back(snapshot.Hash());
    run.pictures.push_back(0);
    uint32_t held[2] = {0, 0};
    bool wasInMatch = false;
    for (uint32_t t = 0; t < ticks; ++t) {
      const uint32_t words[2] = {left(t), right(t)};
      pv::PlayerInput inputs[2];
      for (int32_t side = 0; side < 2; ++side) {
        inputs[side] = pv::InputDevice::ToPlayerInput(
            pv::InputDevice::FilterPressOnly(words[side], held[side], pv::kGamePressOnly));
        held[side] = words[side];
      }
      game.Step(inputs);
      game.Present(dc, &rect);
      game.Capture(&snapshot);
      run.hashes.push_back(snapshot.Hash());
      run.pictures.push_back(ImageHash(screen));
      const bool inMatch = game.State() == pv::ControllerState::InMatch;
      if (wasInMatch && !inMatch && run.backInTitle == 0) {
        run.backInTitle = t + 1;
      }
      wasInMatch = inMatch;
      if (untilTitle && run.backInTitle != 0) {
        break;
      }
    }
    platform::DeleteDC(dc);
    return run;
  }

  // The joiner gives the code the host made.
  void Connect(Script left, Script right, Identity joiner) {
    std::string error;
    const uint32_t now = platform::timeGetTime();
    host_ = std::make_unique<Copy>(*window_);
    join_ = std::make_unique<Copy>(*window_);
    host_->Connect(Session::OpenHost(kPort, kTerms, now, &error), std::move(left));
    ASSERT_TRUE(error.empty()) << error;
    joiner.code = host_->Online().GetSession().Code();
    platform::net::Address hostAddress;
    ASSERT_TRUE(platform::net::CurrentNetwork().Resolve("127.0.0.1", kPort, &hostAddress, &error));
    join_->Connect(
        std::make_unique<Session>(Role::Join, platform::net::CurrentNetwork().Open(0, &error),
                                  hostAddress, joiner, now),
        std::move(right));
  }
  void Connect(Script left, Script right) {
    Identity joiner;
    joiner.terms = kTerms;
    Connect(std::move(left), std::move(right), joiner);
  }

  // Both copies' frame loops, a millisecond at a time, until `done` or the time is up.
  void Play(const std::function<bool()>& done, uint32_t forMs, bool joinerRuns = true) {
    const uint32_t until = platform::timeGetTime() + forMs;
    while (!done() && static_cast<int32_t>(until - platform::timeGetTime()) > 0) {
      host_->Frame(platform::timeGetTime());
      if (joinerRuns) {
        join_->Frame(platform::timeGetTime());
      }
      backend_->Advance(1);
    }
  }

  platform::headless::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<PlainWindow> window_;
  std::unique_ptr<Copy> host_;
  std::unique_ptr<Copy> join_;
};

struct LinkCase {
  const char* name;
  platform::net::LinkConditions link;
};

TEST_F(OnlineGameTest, TwoCopiesPlayTheOneMachineGameOverAnyLink) {
  const StraightRun reference = RunStraight(LeftPlayer(100000), RightPlayer(100000), 6000, true);
  ASSERT_GT(reference.backInTitle, 0u) << "the match never ended";
  const uint32_t stop = reference.backInTitle;
  const uint32_t last = stop + 40;
  const StraightRun straight = RunStraight(LeftPlayer(stop), RightPlayer(stop), last);
  ASSERT_EQ(straight.backInTitle, stop);

  const LinkCase cases[] = {
      {"no delay", {0, 0, 0, 0, 1}},
      {"60 ms give or take 20", {60, 20, 0, 0, 2}},
      {"10 % lost, some twice", {30, 10, 10, 5, 3}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    backend_->FakeNet().SetConditions(c.link);
    Connect(LeftPlayer(stop), RightPlayer(stop));
    Play([&] { return host_->Online().Ticks() >= last && join_->Online().Ticks() >= last; },
         last * 200);
    ASSERT_FALSE(host_->Online().Ended()) << host_->Online().EndLine();
    ASSERT_FALSE(join_->Online().Ended()) << join_->Online().EndLine();
    ASSERT_EQ(host_->Online().Ticks(), last);
    ASSERT_EQ(join_->Online().Ticks(), last);

    // Every hash both reported is the one machine's, and the two copies reported the same.
    const auto& hostHashes = host_->Online().ConfirmedHashes();
    const auto& joinHashes = join_->Online().ConfirmedHashes();
    ASSERT_GE(hostHashes.size(), (last - 8) / 25);
    for (const auto& [tick, hash] : hostHashes) {
      ASSERT_EQ(hash, straight.hashes[tick]) << "host at tick " << tick;
    }
    for (const auto& [tick, hash] : joinHashes) {
      ASSERT_EQ(hash, straight.hashes[tick]) << "joiner at tick " << tick;
    }
    // The last ticks had nothing to mispredict: the pictures shown are the one machine's.
    EXPECT_EQ(host_->PictureHash(), straight.pictures[last]);
    EXPECT_EQ(join_->PictureHash(), straight.pictures[last]);
    EXPECT_EQ(host_->Controller().State(), pv::ControllerState::InTitle);
    // Each copy presented every tick once, and went back for the other's surprises.
    EXPECT_EQ(host_->Presents(), last);
    EXPECT_EQ(join_->Presents(), last);
    EXPECT_GT(host_->Online().Rollbacks(), 0u);
    EXPECT_LE(host_->Online().DeepestRollback(), Session::kRollbackLimit);
    EXPECT_LE(join_->Online().DeepestRollback(), Session::kRollbackLimit);
    if (c.link.delayMs > 0) {
      EXPECT_GT(join_->Online().Rollbacks(), 0u);
      EXPECT_GT(host_->Online().DeepestRollback(), 1u);
      EXPECT_GT(join_->Online().DeepestRollback(), 1u);
    }
    std::printf(
        "%s: %u ticks, host %u rollbacks (deepest %u, %u ticks again), joiner %u (deepest %u, %u "
        "again), waits %u/%u\n",
        c.name, last, host_->Online().Rollbacks(), host_->Online().DeepestRollback(),
        host_->Online().TicksRunAgain(), join_->Online().Rollbacks(),
        join_->Online().DeepestRollback(), join_->Online().TicksRunAgain(),
        host_->Online().WaitingFrames(), join_->Online().WaitingFrames());
  }
}

TEST_F(OnlineGameTest, CopiesThatDivergeEndBothWithTheTick) {
  Connect(Nobody, Nobody);
  Play([&] { return join_->Online().Ticks() >= 30; }, 10000);
  ASSERT_EQ(join_->Online().Ticks(), 30u);
  join_->Random() ^= 0x5a5au;  // the joiner's game goes its own way from tick 30
  Play([&] { return host_->Online().Ended() && join_->Online().Ended(); }, 10000);
  EXPECT_EQ(host_->Online().GetSession().GetEndReason(), EndReason::Differ);
  EXPECT_EQ(join_->Online().GetSession().GetEndReason(), EndReason::Differ);
  EXPECT_EQ(host_->Online().EndLine(), "the two games differ at tick 50");
  EXPECT_EQ(join_->Online().EndLine(), "the two games differ at tick 50");
  EXPECT_EQ(host_->Online().Status(), " - online ended: the two games differ at tick 50");
  // Neither plays on.
  const uint32_t ticks = host_->Online().Ticks();
  Play([] { return false; }, 500);
  EXPECT_EQ(host_->Online().Ticks(), ticks);
}

TEST_F(OnlineGameTest, AnOpponentThatFallsSilentEndsTheGameAfterTheCaptionCountsDown) {
  Connect(LeftPlayer(100000), RightPlayer(100000));
  Play([&] { return host_->Online().Ticks() >= 100; }, 20000);
  ASSERT_GE(host_->Online().Ticks(), 100u);
  const uint32_t since = platform::timeGetTime();
  // The caption at these times after the joiner's last frame: at first only the figures (the
  // host runs its rollback ahead), then the wait, then the interruption counting down the
  // seconds left.
  Play([&] { return platform::timeGetTime() - since >= 200; }, 210, false);
  EXPECT_EQ(host_->Online().Status().find("wait"), std::string::npos) << host_->Online().Status();
  struct Seen {
    uint32_t at;
    const char* ends;
  };
  const Seen seen[] = {
      {800, ", waiting for the other player \xE2\x80\x94 20 s"},
      {2500, " - online, connection interrupted \xE2\x80\x94 18 s"},
      {Link::kSilenceMs - 300, " - online, connection interrupted \xE2\x80\x94 1 s"},
  };
  for (const Seen& s : seen) {
    Play([&] { return platform::timeGetTime() - since >= s.at; }, s.at + 10, false);
    const std::string& status = host_->Online().Status();
    ASSERT_GE(status.size(), std::string(s.ends).size()) << status;
    EXPECT_EQ(status.substr(status.size() - std::string(s.ends).size()), s.ends) << s.at;
  }
  Play([&] { return host_->Online().Ended(); }, Link::kSilenceMs, false);
  ASSERT_TRUE(host_->Online().Ended());
  EXPECT_GE(platform::timeGetTime() - since + 50, Link::kSilenceMs);
  EXPECT_EQ(host_->Online().EndLine(), "nothing from the other player for 20 s");
  // Meanwhile the host waited, never more than its rollback ahead, and said so.
  EXPECT_LE(host_->Online().Ticks(), join_->Online().Ticks() + Session::kRollbackLimit);
  EXPECT_GT(host_->Online().WaitingFrames(), 0u);
}

TEST_F(OnlineGameTest, AnInterruptionHoldsThePictureAndPlayGoesOnWhereItStopped) {
  Connect(LeftPlayer(100000), RightPlayer(100000));
  Play([&] { return host_->Online().Ticks() >= 100; }, 20000);
  // The joiner's frames stop for 15 s, as if its side of the link were cut.
  Play([] { return false; }, 15500, false);
  const uint32_t held = host_->Online().Ticks();
  const uint64_t picture = host_->PictureHash();
  EXPECT_NE(host_->Online().Status().find("connection interrupted \xE2\x80\x94 5 s"),
            std::string::npos)
      << host_->Online().Status();
  Play([] { return false; }, 1000, false);
  EXPECT_EQ(host_->Online().Ticks(), held);
  EXPECT_EQ(host_->PictureHash(), picture);
  Play([&] { return host_->Online().Ticks() >= held + 100; }, 20000);
  ASSERT_FALSE(host_->Online().Ended()) << host_->Online().EndLine();
  EXPECT_EQ(host_->Online().Status().find("interrupted"), std::string::npos);
  const auto& hostHashes = host_->Online().ConfirmedHashes();
  const auto& joinHashes = join_->Online().ConfirmedHashes();
  ASSERT_GT(joinHashes.size(), 6u);
  for (size_t i = 0; i < std::min(hostHashes.size(), joinHashes.size()); ++i) {
    EXPECT_EQ(hostHashes[i], joinHashes[i]);
  }
}

// As the window's loop drives a copy: a frame when NextDue comes or the copy's event is set,
// never in between.
class RestingLoop {
 public:
  explicit RestingLoop(Copy* copy) : copy_(copy) { EXPECT_TRUE(copy->Online().WakeOnArrival()); }

  void Millisecond(uint32_t now) {
    const bool woken = event_ != nullptr && platform::MsgWaitForMultipleObjects(
                                                1, &event_, platform::FALSE, 0,
                                                platform::QS_ALLINPUT) == platform::WAIT_OBJECT_0;
    if (!woken && frames_ > 0 && static_cast<int32_t>(due_ - now) > 0) {
      return;
    }
    copy_->Frame(now);
    ++frames_;
    due_ = copy_->Online().NextDue(now);
    event_ = copy_->Online().RestUntilArrival();
  }

  uint32_t Frames() const { return frames_; }
  bool Resting() const { return event_ != nullptr; }

 private:
  Copy* copy_;
  uint32_t frames_ = 0;
  uint32_t due_ = 0;
  platform::HANDLE event_ = nullptr;
};

TEST_F(OnlineGameTest, CopiesThatRestBetweenFramesPlayOnAndAWaitingOneWakesForThePacket) {
  const StraightRun reference = RunStraight(LeftPlayer(100000), RightPlayer(100000), 400);
  Connect(LeftPlayer(100000), RightPlayer(100000));
  RestingLoop host(host_.get());
  RestingLoop join(join_.get());
  const auto play = [&](uint32_t forMs, bool joinerRuns) {
    for (uint32_t ms = 0; ms < forMs; ++ms) {
      host.Millisecond(platform::timeGetTime());
      if (joinerRuns) {
        join.Millisecond(platform::timeGetTime());
      }
      backend_->Advance(1);
    }
  };
  play(6000, true);
  const uint32_t ticks = host_->Online().Ticks();
  ASSERT_GT(ticks, 100u);
  // About a tick and a resend's frame for each tick, not a look every few milliseconds.
  EXPECT_LT(host.Frames(), ticks * 3) << ticks << " ticks";
  // The joiner stops: the host waits at its limit, resting until the next resend or look.
  play(3000, false);
  ASSERT_FALSE(host_->Online().Ended());
  EXPECT_TRUE(host.Resting());
  const uint32_t framesWaiting = host.Frames();
  play(2000, false);
  EXPECT_LT(host.Frames() - framesWaiting, 2000 / OnlineGame::kLookMs + 10);
  // Back: the joiner's first packet wakes the host, which goes on at once, and both copies
  // played the one machine's game.
  const uint32_t held = host_->Online().Ticks();
  uint32_t waitedMs = 0;
  while (host_->Online().Ticks() == held && waitedMs < 1000) {
    play(1, true);
    ++waitedMs;
  }
  EXPECT_LE(waitedMs, 5u);
  play(4000, true);
  EXPECT_GT(host_->Online().Ticks(), held + 50);
  const auto& hostHashes = host_->Online().ConfirmedHashes();
  ASSERT_GT(hostHashes.size(), 4u);
  for (const auto& [tick, hash] : hostHashes) {
    ASSERT_LT(tick, reference.hashes.size());
    EXPECT_EQ(hash, reference.hashes[tick]) << tick;
  }
  EXPECT_EQ(hostHashes, join_->Online().ConfirmedHashes());
}

TEST_F(OnlineGameTest, TheHostTellsOfTheWaitThenThePlay) {
  Connect(Nobody, Nobody);
  const std::string code = host_->Online().GetSession().Code();
  EXPECT_TRUE(pv::net::ValidInviteCode(code)) << code;
  EXPECT_EQ(host_->Online().Status(),
            " - online, waiting for an opponent on port 7345, code " + code);
  EXPECT_EQ(join_->Online().Status(), " - online, joining 127.0.0.1:7345");
  Play([&] { return host_->Online().Ticks() >= 60; }, 10000);
  EXPECT_EQ(host_->Online().Status().rfind(" - online, ", 0), 0u);
  EXPECT_NE(host_->Online().Status().find(" ms"), std::string::npos);
  join_->Online().Quit();
  Play([&] { return host_->Online().Ended(); }, 2000, false);
  EXPECT_EQ(host_->Online().EndLine(), "the other player left the game");
  EXPECT_EQ(join_->Online().Status(), " - online ended: you left the online game");
}

TEST_F(OnlineGameTest, AHostWithAGlobalIpv6AddressNamesItForTheOtherPlayer) {
  platform::net::Address six;
  ASSERT_TRUE(platform::net::ParseIp("2001:db8::5", &six));
  backend_->FakeNet().SetGlobalIpv6({six});
  Connect(Nobody, Nobody);
  EXPECT_EQ(host_->Online().OverIpv6(), "[2001:db8::5]:7345");
  const std::string& status = host_->Online().Status();
  EXPECT_EQ(status.substr(status.find(", code ")),
            ", code " + host_->Online().GetSession().Code() + "; over IPv6: [2001:db8::5]:7345");
  EXPECT_EQ(join_->Online().OverIpv6(), "") << "only a host is reached";
}

TEST_F(OnlineGameTest, AnotherVersionOrOtherSettingsAreTurnedAwayBeforeAnyTick) {
  struct Case {
    const char* name;
    Identity joiner;
    const char* line;
  };
  Identity otherVersion;
  otherVersion.gameVersion = "0.0.1-other";
  otherVersion.terms = kTerms;
  Identity otherSettings;
  otherSettings.terms = GameTerms{33, 3};
  const Case cases[] = {
      {"version", otherVersion, "the other copy is version "},
      {"settings", otherSettings, "the other copy plays at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Connect(Nobody, Nobody, c.joiner);
    pv::GameSnapshot before;
    host_->Controller().Capture(&before);
    Play([&] { return join_->Online().Ended(); }, 3000);
    // The host turned that joiner away and waits on for the invited one.
    EXPECT_EQ(host_->Online().GetSession().State(), pv::net::SessionState::Waiting);
    EXPECT_EQ(join_->Online().GetSession().GetEndReason(), EndReason::RefusedByPeer);
    EXPECT_EQ(join_->Online().EndLine().rfind(c.line, 0), 0u) << join_->Online().EndLine();
    EXPECT_EQ(host_->Online().Ticks(), 0u);
    EXPECT_EQ(join_->Online().Ticks(), 0u);
    pv::GameSnapshot after;
    host_->Controller().Capture(&after);
    EXPECT_EQ(after.Hash(), before.Hash());
    EXPECT_EQ(host_->Presents(), 0u);
  }
}

}  // namespace
