// SPDX-License-Identifier: GPL-3.0-or-later
// Two sessions over the headless network: the handshake and its refusals, inputs that survive
// loss, reordering and duplication, strangers and forgers ignored, silence, differing games
// and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/Session.h"
#include "platform/backends/headless/fake_network.h"
#include "scripted_copy.h"

namespace pv::net {
namespace {

using platform::headless::FakeNetwork;
using platform::net::Address;
using platform::net::Datagram;
using platform::net::kDefaultPort;
using platform::net::kLoopback;
using testing::OneMachineStates;
using testing::ScriptedCopy;
using testing::ScriptWord;

// The two scripts have different numbers so that the copies play different words. ExpectAgreement
// then notices if a side is credited with its own inputs instead of its peer's.
constexpr uint32_t kHostScript = 1;
constexpr uint32_t kJoinScript = 2;

// Both identities carry this token, so a test can build a packet by hand that passes the token
// check and fails, or passes, for the one thing under test.
constexpr uint64_t kToken = 0x5EED5EED5EED5EEDull;

// The common identity, with no invite code set. Host and Invited add the code on top, so a plain
// Copy() differs from Invited() only in lacking it.
Identity Copy(uint32_t frameInterval = 33, int32_t pointsToWin = 15) {
  Identity identity;
  identity.settings = Settings{frameInterval, pointsToWin};
  identity.token = kToken;
  return identity;
}

// A host that wants the code K3F9QX, and a joiner that gives it.
Identity Host() {
  Identity identity = Copy();
  identity.code = "K3F9QX";
  return identity;
}

// Takes the settings as arguments so that a test can make a joiner whose code is right but whose
// game does not match the host's 33 ms and 15 points.
Identity Invited(uint32_t frameInterval = 33, int32_t pointsToWin = 15) {
  Identity identity = Copy(frameInterval, pointsToWin);
  identity.code = "K3F9QX";
  return identity;
}

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. A packet that fails to encode fails the test, but the caller still
// gets whatever bytes were written.
std::vector<uint8_t> Bytes(const Packet& packet) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodePacket(packet, &bytes));
  return bytes;
}

// Looks only at the kind in the third byte, with the size checked first so that the index stays in
// range. It does not say that the packet parses; rules that need its fields call ParsePacket
// afterwards.
bool IsInputs(const Datagram& d) {
  return d.bytes.size() > 2 && d.bytes[2] == static_cast<uint8_t>(PacketKind::Inputs);
}

class Online : public ::testing::Test {
 protected:
  // The host has to be open before the joiner is built. A joiner's first hello leaves from its
  // constructor, and a datagram to a port nobody has open is lost, so the other order would cost
  // the wait for the next hello.
  void Open(const Identity& hostSelf = Host(), const Identity& joinSelf = Invited()) {
    std::string error;
    OpenHost(hostSelf);
    // Port 0 lets the network choose a free port, so the joiner cannot collide with the host's
    // fixed one.
    join_ = std::make_unique<Session>(Role::Join, network_.Open(0, &error),
                                      Address{kLoopback, kDefaultPort}, joinSelf, network_.Now());
    joinGame_ = std::make_unique<ScriptedCopy>(join_.get(), kJoinScript);
  }

  // The host gets an empty peer address because it learns its peer from the hello it accepts. The
  // session and its game are replaced together: the game is built on a raw pointer to the session
  // and would otherwise be left with the old one.
  void OpenHost(const Identity& self) {
    std::string error;
    host_ = std::make_unique<Session>(Role::Host, network_.Open(kDefaultPort, &error), Address{},
                                      self, network_.Now());
    hostGame_ = std::make_unique<ScriptedCopy>(host_.get(), kHostScript);
  }

  // Both sessions polled every millisecond, without ticks.
  void Poll(uint32_t ms) {
    // The clock moves first, then the host is polled before the joiner. With no delay on the link,
    // the joiner therefore reads in the same millisecond what the host has just sent, while the
    // host reads the joiner's packets a millisecond later. Tests using this feed LocalInput
    // themselves.
    for (uint32_t i = 0; i < ms; ++i) {
      network_.Advance(1);
      host_->Poll(network_.Now());
      join_->Poll(network_.Now());
    }
  }

  // Both games played millisecond by millisecond.
  void Play(uint32_t ms) {
    // Same order as Poll, but through the scripted games, which supply the inputs. Needs both
    // sessions and both games to exist.
    for (uint32_t i = 0; i < ms; ++i) {
      network_.Advance(1);
      hostGame_->Frame(network_.Now());
      joinGame_->Frame(network_.Now());
    }
  }

  // Plays until both copies have `ticks` confirmed ticks (or a minute of play has passed).
  void PlayUntilConfirmed(uint32_t ticks) {
    // The limit grows with the goal: 1000 ticks get 60000 + 100000 = 160000 ms. Running out of
    // time is not reported here, so a caller must check the confirmed ticks or the state
    // afterwards, as ExpectAgreement does.
    for (uint32_t ms = 0; ms < 60000 + ticks * 100; ++ms) {
      if (host_->ConfirmedTicks() >= ticks && join_->ConfirmedTicks() >= ticks) {
        return;
      }
      Play(1);
    }
  }

  // Both copies agree with each other and with one machine on every confirmed tick.
  void ExpectAgreement(uint32_t ticks) {
    // A failed ASSERT leaves only this helper, not the test that called it. These two come first
    // so that the loops below look only at ticks both sides have confirmed.
    ASSERT_GE(host_->ConfirmedTicks(), ticks);
    ASSERT_GE(join_->ConfirmedTicks(), ticks);
    for (uint32_t t = 0; t < ticks; ++t) {
      ASSERT_EQ(host_->RemoteInputAt(t), ScriptWord(kJoinScript, t)) << "tick " << t;
      ASSERT_EQ(join_->RemoteInputAt(t), ScriptWord(kHostScript, t)) << "tick " << t;
    }
    // The reference is one machine fed both scripts directly, host first. Agreement between the
    // copies alone would not be enough, since both could be wrong in the same way.
    const std::vector<uint64_t> want = OneMachineStates(kHostScript, kJoinScript, ticks);
    // Runs to `ticks` inclusive, one more than the inputs compared above, so the state that the
    // last input led to is checked too.
    for (uint32_t t = 0; t <= ticks; ++t) {
      ASSERT_EQ(hostGame_->States()[t], want[t]) << "host, tick " << t;
      ASSERT_EQ(joinGame_->States()[t], want[t]) << "joiner, tick " << t;
    }
    EXPECT_LE(hostGame_->DeepestRollback(), Session::kRollbackLimit);
    EXPECT_LE(joinGame_->DeepestRollback(), Session::kRollbackLimit);
  }

  // Nothing the honest link delivered was refused as junk.
  void ExpectNothingRefused() {
    // Covers only the counters for conflicting, malformed and foreign packets. outOfWindow and
    // beyondWindow are not looked at, so a test that cares about those must check them itself.
    for (const Session* s : {host_.get(), join_.get()}) {
      EXPECT_EQ(s->Counts().conflicting, 0u);
      EXPECT_EQ(s->Counts().malformed, 0u);
      EXPECT_EQ(s->Counts().foreign, 0u);
      EXPECT_EQ(s->State(), SessionState::Playing);
    }
  }

  // The declaration order matters, as members are destroyed in reverse: first the games that point
  // at the sessions, then the sessions with their sockets, and the network those sockets came from
  // last.
  FakeNetwork network_;
  std::unique_ptr<Session> host_;
  std::unique_ptr<Session> join_;
  std::unique_ptr<ScriptedCopy> hostGame_;
  std::unique_ptr<ScriptedCopy> joinGame_;
};

TEST_F(Online, HandshakeAgreesAndEachSideKnowsItsPeer) {
  Open();
  EXPECT_EQ(host_->State(), SessionState::Waiting);
  EXPECT_EQ(join_->State(), SessionState::Joining);
  Poll(2);
  ASSERT_EQ(host_->State(), SessionState::Playing);
  ASSERT_EQ(join_->State(), SessionState::Playing);
  EXPECT_EQ(host_->Peer(), join_->LocalAddress());
  EXPECT_EQ(join_->Peer(), host_->LocalAddress());
  // The sides are also the order of the inputs: index 0 is the host's word and index 1 the
  // joiner's, as the rollback test reads them.
  EXPECT_EQ(host_->LocalSide(), 0);
  EXPECT_EQ(join_->LocalSide(), 1);
}

TEST_F(Online, TheHostTurnsAwayOnlyTheHelloThatDoesNotFitAndWaitsForTheInvited) {
  // Each refused identity differs from a fitting one in a single respect, so the line the joiner
  // gets can only be about that. The wrong code is off by its last character alone.
  Identity otherProtocol = Invited();
  otherProtocol.protocolVersion = kProtocolVersion + 1;
  Identity otherVersion = Invited();
  otherVersion.gameVersion = "9.9";
  Identity wrongCode = Invited();
  wrongCode.code = "K3F9QY";
  // The lines are worded from the joiner's point of view: "the other copy" is the host, which has
  // the real versions, and "this one" is the stranger, which has the altered ones.
  const std::string v = kGameVersion;
  const std::string p = std::to_string(kProtocolVersion);
  const std::string q = std::to_string(kProtocolVersion + 1);
  struct Case {
    const char* what;
    Identity joiner;
    std::string joinLine;
  };
  const Case cases[] = {
      {"protocol", otherProtocol, "the other copy speaks protocol " + p + ", this one " + q},
      {"game version", otherVersion, "the other copy is version " + v + ", this one 9.9"},
      {"frame interval", Invited(50, 15),
       "the other copy plays at 33 ms a frame to 15 points, this one at 50 ms a frame to 15 "
       "points"},
      {"points to win", Invited(33, 5),
       "the other copy plays at 33 ms a frame to 15 points, this one at 33 ms a frame to 5 "
       "points"},
      {"wrong code", wrongCode, "the host did not take the code K3F9QY"},
      {"no code", Copy(), "the host wants its invite code (--code)"},
  };
  OpenHost(Host());
  std::string error;
  uint32_t refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Building the stranger already sends its hello. One millisecond later the host reads it and
    // refuses, and after another the stranger reads the refusal, so one poll on each side is
    // enough.
    Session stranger(Role::Join, network_.Open(0, &error), host_->LocalAddress(), c.joiner,
                     network_.Now());
    network_.Advance(1);
    host_->Poll(network_.Now());
    network_.Advance(1);
    stranger.Poll(network_.Now());
    EXPECT_EQ(stranger.GetEndReason(), EndReason::RefusedByPeer);
    EXPECT_EQ(stranger.EndLine(), c.joinLine);
    // A refusal must not take the seat: the host goes on waiting without a peer, which is what
    // lets the next case, and finally the invited player, be heard.
    EXPECT_EQ(host_->State(), SessionState::Waiting);
    EXPECT_FALSE(host_->HasPeer());
    // The count goes up by exactly one per stranger. gtest evaluates the argument once, so the
    // increment inside the macro is sound.
    EXPECT_EQ(host_->Counts().refused, ++refused);
  }
  // The invited player still takes the seat.
  join_ = std::make_unique<Session>(Role::Join, network_.Open(0, &error), host_->LocalAddress(),
                                    Invited(), network_.Now());
  joinGame_ = std::make_unique<ScriptedCopy>(join_.get(), kJoinScript);
  PlayUntilConfirmed(100);
  ExpectAgreement(100);
}

TEST_F(Online, ALostRefusalIsSaidAgainToTheNextHello) {
  // A Fate gives the number of copies delivered, then the extra delay in milliseconds, so 0 copies
  // is a loss. The `dropped` flag lives in the mutable lambda, so only the first refusal is lost
  // and later ones pass.
  network_.SetRule([dropped = false](const Datagram& d, uint64_t) mutable {
    const bool refusal = d.bytes[2] == static_cast<uint8_t>(PacketKind::Refuse);
    const bool drop = refusal && !dropped;
    dropped = dropped || drop;
    return FakeNetwork::Fate{drop ? 0 : 1, 0};
  });
  Open(Host(), Invited(50, 15));
  // Stops a millisecond short of the second hello. The joiner must still be trying then, which
  // shows that the first refusal really was lost.
  Poll(Session::kHelloEveryMs - 1);
  EXPECT_EQ(join_->State(), SessionState::Joining);
  // The first millisecond sends the repeated hello. In the second the host reads it and refuses
  // again, and the joiner, polled after the host, sees the answer at once.
  Poll(2);
  EXPECT_EQ(join_->GetEndReason(), EndReason::RefusedByPeer);
}

TEST_F(Online, AJoinerNobodyAnswersGivesUpAfterFiveSeconds) {
  std::string error;
  // This test uses a session of its own and never calls Open, so host_ and join_ stay null and the
  // fixture's Poll and Play cannot be used here. Nothing listens on port 7000.
  Session join(Role::Join, network_.Open(0, &error), Address{kLoopback, 7000}, Copy(),
               network_.Now());
  const uint32_t start = network_.Now();
  // Ends one millisecond before the deadline, so that the checks below pin the moment of giving up
  // exactly: still joining at kNoAnswerMs - 1, ended at kNoAnswerMs.
  for (uint32_t t = 1; t < Session::kNoAnswerMs; ++t) {
    network_.Advance(1);
    join.Poll(network_.Now());
  }
  EXPECT_EQ(join.State(), SessionState::Joining);
  // The hello sent at time 0 makes up for the one that would fall on the deadline itself, so the
  // plain quotient is a fair lower bound.
  EXPECT_GE(network_.Sent(), Session::kNoAnswerMs / Session::kHelloEveryMs);  // it kept knocking
  network_.Advance(1);
  join.Poll(network_.Now());
  EXPECT_EQ(network_.Now() - start, Session::kNoAnswerMs);
  EXPECT_EQ(join.GetEndReason(), EndReason::NoAnswer);
  EXPECT_EQ(join.EndLine(), "no answer from 127.0.0.1:7000 in 5 s");
}

TEST_F(Online, OneLostPacketCostsNothing) {
  // Ticks a millisecond apart, so no resend comes before the next tick's packet: whatever
  // makes good the loss is the redundancy of that packet.
  for (const bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "tick 10's packet lost" : "nothing lost");
    network_.SetRule(nullptr);
    // The old sessions must go before Open. Its argument opens the host's port before the pointer
    // is replaced, and a port still held by the previous session cannot be opened again.
    host_.reset();
    join_.reset();
    Open();
    Poll(2);
    const Address hostAddress = host_->LocalAddress();
    // The address and the flag are captured by value because the network keeps the rule beyond
    // this pass of the loop.
    network_.SetRule([hostAddress, lose](const Datagram& d, uint64_t) {
      Packet packet;
      // A packet covers the ticks from first to first + count - 1, so a sum of 11 means that its
      // newest word is tick 10. For example first 8 and count 3 carry ticks 8, 9 and 10.
      const bool carriesTick10Last =
          d.from == hostAddress && IsInputs(d) &&
          ParsePacket(d.bytes.data(), d.bytes.size(), &packet) == ParseResult::Ok &&
          packet.inputs.first + packet.inputs.count == 11;
      return FakeNetwork::Fate{lose && carriesTick10Last ? 0 : 1, 0};
    });
    std::vector<uint32_t> remoteTicks;
    for (uint32_t t = 0; t < 20; ++t) {
      ASSERT_TRUE(host_->LocalInput(t, ScriptWord(kHostScript, t), network_.Now()));
      ASSERT_TRUE(join_->LocalInput(t, ScriptWord(kJoinScript, t), network_.Now()));
      Poll(1);
      remoteTicks.push_back(join_->RemoteTicks());
    }
    for (uint32_t t = 0; t < 20; ++t) {
      // With the loss, the joiner still has only ticks 0 to 9 after tick 10, so the count stays at
      // 10. Tick 11's packet repeats tick 10, and the count jumps to 12, the same as without a
      // loss.
      const uint32_t want = lose && t == 10 ? 10 : t + 1;
      EXPECT_EQ(remoteTicks[t], want) << "after tick " << t;
      EXPECT_EQ(join_->RemoteInputAt(t), ScriptWord(kHostScript, t));
    }
  }
}

TEST_F(Online, ReorderedAndDuplicatedPacketsChangeNothing) {
  // Every packet twice; every fourth held back 40 ms, so the next ones overtake it.
  network_.SetConditions(platform::net::LinkConditions{15, 0, 0, 0, 1});
  // Adds 40 ms to the link's 15 ms for packets 0, 4, 8 and so on, and delivers two copies of each
  // packet. The sessions therefore see late words as well as words they already have.
  network_.SetRule([](const Datagram&, uint64_t index) {
    return FakeNetwork::Fate{2, index % 4 == 0 ? 40u : 0u};
  });
  Open();
  PlayUntilConfirmed(200);
  ExpectAgreement(200);
  ExpectNothingRefused();
  // Guards the test itself: without a rollback the delays would never have proved a prediction
  // wrong, and the agreement above would show little.
  EXPECT_GT(hostGame_->Rollbacks(), 0u);
}

TEST_F(Online, ThousandTicksOverALossyLinkAgreeOnEveryConfirmedInput) {
  // The numbers are a 30 ms delay, up to 20 ms of jitter, 10 in 100 lost, 5 in 100 doubled, and
  // the seed 7, which makes the run repeatable.
  network_.SetConditions(platform::net::LinkConditions{30, 20, 10, 5, 7});
  Open();
  PlayUntilConfirmed(1000);
  ExpectAgreement(1000);
  ExpectNothingRefused();
  // More than a twentieth must have been lost, half of the tenth asked for. This makes sure the
  // link was really lossy while leaving room for chance.
  EXPECT_GT(network_.Lost(), network_.Sent() / 20);
  // 30 ms each way, measured through the echoes.
  EXPECT_GT(host_->RoundTripMs(), 40u);
  EXPECT_LT(host_->RoundTripMs(), 100u);
}

TEST_F(Online, TheRoundTripLeavesOutTheTimeAPacketWaitedUnread) {
  // 30 ms each way; every 600 ms the host's copy looks at nothing for 200 ms (a busy machine)
  // and reads what came meanwhile only then: the socket's stamp still says when it came.
  network_.SetConditions(platform::net::LinkConditions{30, 0, 0, 0, 1});
  Open();
  uint32_t most[2] = {0, 0};
  for (uint32_t ms = 0; ms < 6000; ++ms) {
    network_.Advance(1);
    // The host sits out milliseconds 0 to 199 of every 600. The joiner's figure is at stake as
    // well, because its packets wait in the idle host before they are echoed.
    if (ms % 600 >= 200) {
      hostGame_->Frame(network_.Now());
    }
    joinGame_->Frame(network_.Now());
    // The first second is left out so that the estimates can settle. After it the highest value is
    // kept, since a single wait counted by mistake could have faded again by the end.
    if (ms >= 1000) {
      most[0] = std::max(most[0], host_->RoundTripMs());
      most[1] = std::max(most[1], join_->RoundTripMs());
    }
  }
  // The true round trip is 2 x 30 = 60 ms, so the final figure may be at most 2 ms low and the
  // highest at most 4 ms over. Even part of a 200 ms pause would break that.
  EXPECT_GE(host_->RoundTripMs(), 58u);
  EXPECT_LE(most[0], 64u);
  EXPECT_GE(join_->RoundTripMs(), 58u);
  EXPECT_LE(most[1], 64u);
}

TEST_F(Online, TheRoundTripLeavesOutTheTimeAPacketWaitedToBeRead) {
  // 30 ms each way; the host reads only as its ticks come, every 40 ms, so what comes waits up
  // to that long unread (the figure was 73 ms so). The socket's stamp says how long.
  network_.SetConditions(platform::net::LinkConditions{30, 0, 0, 0, 1});
  Open();
  uint32_t most = 0;
  for (uint32_t ms = 0; ms < 6000; ++ms) {
    network_.Advance(1);
    if (ms % 40 == 0) {
      hostGame_->Frame(network_.Now());
    }
    joinGame_->Frame(network_.Now());
    // As in the test before, the peak after the first second is what counts, not just the last
    // value.
    if (ms >= 1000) {
      most = std::max(most, host_->RoundTripMs());
    }
  }
  EXPECT_GE(host_->RoundTripMs(), 58u);
  EXPECT_LE(most, 64u);
}

TEST_F(Online, EachCopyLearnsTheOthersLeadFromItsPackets) {
  // The host starts at its welcome, the joiner 100 ms later when it arrives: the host predicts
  // for that start and the delay, the joiner for the delay alone (these copies never hold).
  network_.SetConditions(platform::net::LinkConditions{100, 0, 0, 0, 1});
  Open();
  Play(2000);
  EXPECT_EQ(host_->RoundTripMs(), 200u);
  // At time T the host has played for T - 100 ms, but the newest joiner's words it holds left at T
  // - 100, when the joiner had played for T - 300 ms. The difference is 200 ms, and 200 / 33 gives
  // 6 ticks. The joiner has played for T - 200 ms and holds words the host sent after just as
  // long, so its lead is 0.
  EXPECT_EQ(host_->Lead(), 6);
  EXPECT_EQ(join_->Lead(), 0);
  // As their newest packets said, 100 ms ago.
  EXPECT_EQ(host_->PeerLead(), 0);
  // One tick of tolerance, because the host's lead may have changed by a tick since the packet
  // that reported it was sent.
  EXPECT_NEAR(join_->PeerLead(), host_->Lead(), 1);
}

TEST_F(Online, PredictionsProvedWrongAskForARollbackFromTheFirst) {
  Open();
  Poll(2);
  // The host runs four ticks ahead, predicting the joiner's word as 0 (nothing known yet).
  uint32_t words[2];
  // Handing in its own inputs without polling keeps the host from hearing anything, so the
  // joiner's word at index 1 is a pure prediction.
  for (uint32_t t = 0; t < 4; ++t) {
    ASSERT_TRUE(host_->LocalInput(t, 0, network_.Now()));
    host_->InputsAt(t, words);
    EXPECT_EQ(words[1], 0u);
  }
  uint32_t from = 0;
  // Nothing has been confirmed yet, so no prediction can have been proved wrong.
  EXPECT_FALSE(host_->TakeRollback(&from));
  // The first two words match the predicted 0 and the last two do not. The rollback must therefore
  // start at tick 2, not at the oldest unconfirmed tick 0.
  const uint32_t joinWords[] = {0, 0, 5, 5};
  for (uint32_t t = 0; t < 4; ++t) {
    join_->LocalInput(t, joinWords[t], network_.Now());
  }
  Poll(1);
  ASSERT_TRUE(host_->TakeRollback(&from));
  EXPECT_EQ(from, 2u);
  // Taking a rollback uses it up. The caller has to redo the ticks from `from` after the first
  // call, as the session will not ask again for the same mistake.
  EXPECT_FALSE(host_->TakeRollback(&from));
  // Tick 4 is predicted from the last confirmed word; if it holds, nothing more to redo.
  ASSERT_TRUE(host_->LocalInput(4, 0, network_.Now()));
  // RemoteInputAt also answers for a tick that is not confirmed yet, with the predicted word. Code
  // that needs the real one must compare the tick with ConfirmedTicks first.
  EXPECT_EQ(host_->RemoteInputAt(4), 5u);
  join_->LocalInput(4, 5, network_.Now());
  Poll(1);
  EXPECT_FALSE(host_->TakeRollback(&from));
  EXPECT_EQ(host_->ConfirmedTicks(), 5u);
}

TEST_F(Online, EightTicksAheadTheGameWaitsForThePeer) {
  Open();
  Poll(2);
  // The joiner plays nothing here, so each tick puts the host one further ahead. The last one
  // allowed is tick kRollbackLimit - 1.
  for (uint32_t t = 0; t < Session::kRollbackLimit; ++t) {
    ASSERT_TRUE(host_->CanAdvance());
    ASSERT_TRUE(host_->LocalInput(t, 1, network_.Now()));
  }
  EXPECT_FALSE(host_->CanAdvance());
  // A refused input must leave no trace: LocalTicks stays at the limit, so the caller can offer
  // the same tick again once the peer has caught up.
  EXPECT_FALSE(host_->LocalInput(Session::kRollbackLimit, 1, network_.Now()));
  EXPECT_FALSE(host_->LocalInput(Session::kRollbackLimit + 1, 1, network_.Now()));
  EXPECT_EQ(host_->LocalTicks(), Session::kRollbackLimit);
  // A single word from the joiner moves the window by one tick, which is enough for the host to go
  // on.
  join_->LocalInput(0, 0, network_.Now());
  Poll(1);
  EXPECT_TRUE(host_->CanAdvance());
}

TEST_F(Online, StrangersAndForgedPacketsAreDroppedAndCounted) {
  Open();
  Play(500);
  ASSERT_EQ(host_->State(), SessionState::Playing);
  const Address peer = join_->LocalAddress();
  const Address stranger{kLoopback, 40000};
  // Both counts stay put through the loop below because only Poll is called and no game frame
  // runs. The packets can thus be built in advance to sit exactly on the edge of what the host
  // accepts.
  const uint32_t have = host_->RemoteTicks();
  const uint32_t local = host_->LocalTicks();
  ASSERT_GT(have, 3u);

  // Builds an inputs packet with the right token and an acknowledgement of everything the host has
  // played. Each case then spoils one thing, so only the counter for that thing should move.
  auto inputs = [&](uint32_t first, int32_t count, uint8_t word) {
    Packet p;
    p.kind = PacketKind::Inputs;
    p.token = kToken;
    p.inputs.first = first;
    p.inputs.count = count;
    p.inputs.words.fill(word);
    p.inputs.ack = local;
    return p;
  };
  // Starts one tick after the next one expected and so leaves tick `have` missing. Taking it would
  // put a hole into the confirmed words.
  Packet gap = inputs(have + 1, 1, 1);
  Packet beyondAck = inputs(have, 0, 0);
  beyondAck.inputs.ack = local + 1;
  Packet beyondHash = inputs(have, 0, 0);
  beyondHash.inputs.hasHash = true;
  // The first hash tick after the host's newest one: with 15 ticks played and an interval of 25 it
  // would be (0 + 1) x 25 = 25.
  beyondHash.inputs.hashTick = (local / kHashInterval + 1) * kHashInterval;
  // Flipping the lowest bit makes the word differ from the confirmed one whatever that was.
  Packet conflict = inputs(0, 1, static_cast<uint8_t>(host_->RemoteInputAt(0) ^ 1));
  Packet welcome;
  welcome.kind = PacketKind::Welcome;
  welcome.handshake.gameVersion = kGameVersion;
  welcome.handshake.frameInterval = 33;
  welcome.handshake.pointsToWin = 15;
  Packet quit;
  quit.kind = PacketKind::Quit;
  quit.token = kToken;
  // Apart from its token this packet would be welcome: it starts at the next tick and carries four
  // new words. An unchanged RemoteTicks therefore means something.
  Packet tokenless = inputs(have, 4, 9);
  tokenless.token = 0;
  Packet otherQuit = quit;
  otherQuit.token = kToken + 1;

  struct Case {
    const char* what;
    Address from;
    std::vector<uint8_t> bytes;
    // A pointer to a member, so that each row names the one counter that has to rise. The loop
    // reads it before and after with `.*`.
    uint32_t SessionCounts::*counter;
  };
  const Case cases[] = {
      {"a stranger's inputs", stranger, Bytes(inputs(have, 4, 9)), &SessionCounts::foreign},
      {"a stranger's quit", stranger, Bytes(quit), &SessionCounts::foreign},
      {"no packet", peer, {'P', 'V', 4, 0}, &SessionCounts::malformed},
      {"too long", peer, std::vector<uint8_t>(kMaxPacketBytes + 1, 'P'), &SessionCounts::oversized},
      {"inputs past a gap", peer, Bytes(gap), &SessionCounts::outOfWindow},
      {"an ack of ticks never sent", peer, Bytes(beyondAck), &SessionCounts::outOfWindow},
      {"a hash of a tick not yet run", peer, Bytes(beyondHash), &SessionCounts::outOfWindow},
      {"a welcome to the host", peer, Bytes(welcome), &SessionCounts::outOfWindow},
      {"inputs against confirmed ones", peer, Bytes(conflict), &SessionCounts::conflicting},
      {"inputs without the token", peer, Bytes(tokenless), &SessionCounts::wrongToken},
      {"a quit with another token", peer, Bytes(otherQuit), &SessionCounts::wrongToken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SessionCounts before = host_->Counts();
    // Inject lets the test choose the sender's address. The datagram can be read at once, so the
    // clock and the games stand still between cases.
    network_.Inject(c.from, host_->LocalAddress(), c.bytes.data(), c.bytes.size());
    host_->Poll(network_.Now());
    EXPECT_EQ(host_->Counts().*c.counter, before.*c.counter + 1);
    EXPECT_EQ(host_->Counts().accepted, before.accepted);
    EXPECT_EQ(host_->RemoteTicks(), have);
    EXPECT_EQ(host_->State(), SessionState::Playing);
  }
  // Plays on over the honest link and compares with the one-machine run, which would show any
  // forged word that had slipped into the host's inputs.
  PlayUntilConfirmed(100);
  ExpectAgreement(100);
}

TEST_F(Online, TwentySecondsOfSilenceEndTheGame) {
  Open();
  uint32_t lastHeard = 0;
  uint32_t accepted = 0;
  // After 300 ms the joiner's copy freezes: nothing more comes from it.
  while (!host_->Ended() && network_.Now() - lastHeard <= Session::kSilenceMs) {
    // The loop's second condition ends it even if the host never gives up, so such a failure shows
    // in the checks below instead of hanging the test.
    network_.Advance(1);
    hostGame_->Frame(network_.Now());
    // A rise in `accepted` is how the test learns that the host heard something. lastHeard is thus
    // the time of reading, not of arrival.
    if (host_->Counts().accepted != accepted) {
      accepted = host_->Counts().accepted;
      lastHeard = network_.Now();
    }
    if (network_.Now() < 300) {
      joinGame_->Frame(network_.Now());
    }
    // With 2500 ms to go the host reports 3 seconds, so the countdown rounds up and does not show
    // 0 while time remains.
    if (network_.Now() - lastHeard == Session::kSilenceMs - 2500) {
      EXPECT_EQ(host_->SecondsLeft(network_.Now()), 3u);
    }
  }
  EXPECT_GT(host_->LocalTicks(), 0u);
  // Counted from when the last packet came, which the host read up to a millisecond later.
  EXPECT_LE(network_.Now() - lastHeard, Session::kSilenceMs);
  EXPECT_GE(network_.Now() - lastHeard, Session::kSilenceMs - 1);
  EXPECT_EQ(host_->GetEndReason(), EndReason::Silence);
  EXPECT_EQ(host_->EndLine(), "nothing from the other player for 20 s");
}

TEST_F(Online, PlayGoesOnAfterAnInterruptionShorterThanTheLimit) {
  network_.SetConditions(platform::net::LinkConditions{20, 5, 0, 0, 3});
  Open();
  PlayUntilConfirmed(100);
  const uint32_t cutAt = network_.Now();
  const uint32_t outage = Session::kSilenceMs - 5000;
  // Every datagram sent in the `outage` milliseconds after cutAt is lost in both directions, and
  // later ones pass again. Those already on their way when the cut starts may still land.
  network_.SetRule([&](const Datagram&, uint64_t) {
    return FakeNetwork::Fate{network_.Now() - cutAt < outage ? 0 : 1, 0};
  });
  Play(outage);
  EXPECT_EQ(host_->State(), SessionState::Playing);
  // Words in flight at the cut can still confirm a few ticks past 100, hence the allowance. Beyond
  // it, play must have stood still.
  EXPECT_LT(host_->ConfirmedTicks(), 100u + Session::kRollbackLimit);
  PlayUntilConfirmed(300);
  ExpectAgreement(300);
}

TEST_F(Online, AcknowledgementsOnlyGoForwardAndPacketsNeverStartBelowOne) {
  // Every packet is watched: none starts below an acknowledgement its sender had received
  // before it went out. Some are held back, so older acknowledgements arrive after newer ones.
  const Address* hostAddress = nullptr;
  // The rule runs as each packet is sent, so reading PeerHasTicks inside it gives what the host
  // knew at that moment, not what it learned later.
  uint32_t hostHeard = 0;  // the host's PeerHasTicks when each of its packets left
  uint32_t lowest = UINT32_MAX;
  network_.SetRule([&](const Datagram& d, uint64_t index) {
    Packet packet;
    if (hostAddress != nullptr && d.from == *hostAddress && IsInputs(d) &&
        ParsePacket(d.bytes.data(), d.bytes.size(), &packet) == ParseResult::Ok) {
      // The 1000 keeps the unsigned difference from wrapping. A packet starting at 48 when 50 are
      // acknowledged gives 998 and fails the check below, while one starting at 50 gives exactly
      // 1000.
      lowest = std::min(lowest, packet.inputs.first + 1000 - host_->PeerHasTicks());
      hostHeard = host_->PeerHasTicks();
    }
    return FakeNetwork::Fate{1, index % 3 == 0 ? 90u : 10u};
  });
  Open();
  const Address host = host_->LocalAddress();
  // Set only once the host exists. The joiner's hello already passes through the rule during Open,
  // and the null pointer makes the rule skip it.
  hostAddress = &host;
  uint32_t most = 0;
  for (uint32_t ms = 0; ms < 3000; ++ms) {
    Play(1);
    ASSERT_GE(host_->PeerHasTicks(), most) << "at " << ms << " ms";
    most = host_->PeerHasTicks();
  }
  // Shows that the rule saw host packets well into the game. Had it matched none, `lowest` would
  // still be UINT32_MAX and the next check would pass without testing anything.
  EXPECT_GT(hostHeard, 50u);
  EXPECT_GE(lowest, 1000u);
  EXPECT_EQ(host_->Counts().outOfWindow, 0u);

  // A stale packet, its ack older than the newest, is taken for its words but moves nothing
  // back.
  Packet stale;
  stale.kind = PacketKind::Inputs;
  stale.token = kToken;
  stale.inputs.ack = most / 2;
  stale.inputs.first = host_->RemoteTicks();
  const std::vector<uint8_t> bytes = Bytes(stale);
  network_.Inject(join_->LocalAddress(), host, bytes.data(), bytes.size());
  host_->Poll(network_.Now());
  EXPECT_EQ(host_->PeerHasTicks(), most);
}

TEST_F(Online, WordsOlderThanTheStaleLimitAreRefused) {
  Open();
  Poll(2);
  // The 40 extra ticks keep both cases inside the game: the oldest word accepted is tick 40 and
  // the one refused is tick 39.
  const uint32_t ticks = Session::kStaleTicks + 40;
  for (uint32_t t = 0; t < ticks; ++t) {
    host_->LocalInput(t, 0, network_.Now());
    join_->LocalInput(t, 0, network_.Now());
    Poll(1);
    // Equal hashes are reported all along because a session without state checks from its peer
    // ends itself after a while. It has to come after Poll, since a hash is taken only for a
    // confirmed tick.
    if (t % kHashInterval == 0) {
      host_->ReportHash(t, 7);
      join_->ReportHash(t, 7);
    }
  }
  ASSERT_EQ(host_->RemoteTicks(), ticks);
  struct Case {
    uint32_t back;
    bool accepted;
  };
  for (const Case c : {Case{Session::kStaleTicks, true}, Case{Session::kStaleTicks + 1, false}}) {
    SCOPED_TRACE(c.back);
    Packet old;
    old.kind = PacketKind::Inputs;
    old.token = kToken;
    old.inputs.ack = host_->LocalTicks();
    old.inputs.first = ticks - c.back;
    old.inputs.count = 1;
    const SessionCounts before = host_->Counts();
    const std::vector<uint8_t> bytes = Bytes(old);
    network_.Inject(join_->LocalAddress(), host_->LocalAddress(), bytes.data(), bytes.size());
    host_->Poll(network_.Now());
    // Exactly one of the two counters rises per packet, so the limit itself still counts as fresh
    // and one tick more does not.
    EXPECT_EQ(host_->Counts().accepted, before.accepted + (c.accepted ? 1 : 0));
    EXPECT_EQ(host_->Counts().outOfWindow, before.outOfWindow + (c.accepted ? 0 : 1));
  }
}

TEST_F(Online, WordsBeyondTheRollbackWindowAreDroppedAndCounted) {
  // A joiner that claims ticks far ahead of the host's: the host keeps no more than the ticks
  // its rollback can use, however many packets come.
  Open();
  Poll(2);
  // The host plays no tick in this test, so its window stands still and the bound checked at the
  // end is fixed.
  const uint32_t local = host_->LocalTicks();
  for (uint32_t first = 0; first < 1000 * kMaxInputsPerPacket;
       first += static_cast<uint32_t>(kMaxInputsPerPacket)) {
    Packet lie;
    lie.kind = PacketKind::Inputs;
    lie.token = kToken;
    // Never starts beyond what the host holds, so that no packet is refused for a gap instead.
    // Once the window is full, every further packet starts right at its end and none of its words
    // can be kept.
    lie.inputs.first = std::min(first, host_->RemoteTicks());
    lie.inputs.count = kMaxInputsPerPacket;
    const std::vector<uint8_t> bytes = Bytes(lie);
    network_.Inject(join_->LocalAddress(), host_->LocalAddress(), bytes.data(), bytes.size());
    host_->Poll(network_.Now());
  }
  EXPECT_EQ(host_->RemoteTicks(), local + Session::kRollbackLimit);
  // All 1000 packets count, once each however many words were dropped. The first does too, as it
  // reaches past the window although its early words are kept.
  EXPECT_EQ(host_->Counts().beyondWindow, 1000u);
  EXPECT_EQ(host_->State(), SessionState::Playing);
}

TEST_F(Online, StateChecksThatStopComingEndTheGameWithALine) {
  for (const bool stripped : {false, true}) {
    SCOPED_TRACE(stripped ? "the joiner's hashes stripped" : "all hashes");
    host_.reset();
    join_.reset();
    Open();
    if (stripped) {
      joinGame_->StopHashes();
    }
    // Goes one hash interval beyond the deadline, so a session that misses its checks has had the
    // occasion to notice.
    PlayUntilConfirmed(Session::kHashDeadlineTicks + kHashInterval);
    if (!stripped) {
      EXPECT_EQ(host_->State(), SessionState::Playing);
      continue;
    }
    // Leaves time for both copies to end. Each side has its own line: the host names what it did
    // not get, the joiner what the other did not get from it.
    Play(200);
    EXPECT_EQ(host_->GetEndReason(), EndReason::Unchecked);
    EXPECT_EQ(host_->EndLine(), "no state check came from the other player after tick 0");
    EXPECT_EQ(join_->GetEndReason(), EndReason::Unchecked);
    EXPECT_EQ(join_->EndLine(), "the other player had no state check from this one after tick 0");
  }
}

TEST_F(Online, DifferentHashesEndBothGamesAtThatTick) {
  for (const bool differ : {false, true}) {
    SCOPED_TRACE(differ ? "different" : "equal");
    host_.reset();
    join_.reset();
    Open();
    Poll(2);
    // Thirty ticks confirm tick 25 on both sides but not tick 50, which the refused reports below
    // depend on.
    for (uint32_t t = 0; t < 30; ++t) {
      host_->LocalInput(t, 0, network_.Now());
      join_->LocalInput(t, 0, network_.Now());
      Poll(1);
    }
    EXPECT_FALSE(host_->ReportHash(24, 1));  // not a hash tick
    EXPECT_FALSE(host_->ReportHash(50, 1));  // not confirmed yet
    ASSERT_TRUE(host_->ReportHash(25, 0x1234));
    ASSERT_TRUE(join_->ReportHash(25, differ ? 0x1235 : 0x1234));
    // No more ticks are played, so no new inputs packet would carry the hashes across. Waiting for
    // longer than the resend interval lets a repeated packet do it.
    Poll(Session::kResendMs + 1);
    if (!differ) {
      EXPECT_EQ(host_->State(), SessionState::Playing);
      EXPECT_EQ(join_->State(), SessionState::Playing);
      continue;
    }
    EXPECT_EQ(host_->GetEndReason(), EndReason::Differ);
    EXPECT_EQ(join_->GetEndReason(), EndReason::Differ);
    EXPECT_EQ(host_->EndLine(), "the two games differ at tick 25");
    EXPECT_EQ(join_->EndLine(), "the two games differ at tick 25");
  }
}

TEST_F(Online, QuittingEndsTheOtherCopyEvenWhenTheNoticeIsLost) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "notice lost" : "notice arrives");
    network_.SetRule(nullptr);
    host_.reset();
    join_.reset();
    Open();
    Play(200);
    if (lost) {
      // Loses the first three quit notices and nothing else. It is installed only after the game
      // is under way, and the count is kept inside the lambda.
      network_.SetRule([dropped = 0](const Datagram& d, uint64_t) mutable {
        const bool notice = d.bytes[2] == static_cast<uint8_t>(PacketKind::Quit) && dropped < 3;
        dropped += notice ? 1 : 0;
        return FakeNetwork::Fate{notice ? 0 : 1, 0};
      });
    }
    join_->Quit();
    EXPECT_EQ(join_->GetEndReason(), EndReason::LocalQuit);
    // The copy that quit has ended but is still run along with the other, and that is what lets a
    // later notice get through after the first ones are lost.
    Play(Session::kResendMs * 3);
    EXPECT_EQ(host_->GetEndReason(), EndReason::PeerQuit);
    EXPECT_EQ(host_->EndLine(), "the other player left the game");
  }
}

}  // namespace
}  // namespace pv::net
