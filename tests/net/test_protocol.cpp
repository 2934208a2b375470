// The packets' bytes: each kind encodes and parses back to the same bytes, the layout is the
// one both copies rely on, and anything else is malformed or oversized.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "net/Protocol.h"

namespace pv::net {
namespace {

// Builds packets with known field values, encodes them, and checks the bytes by parsing them back,
// by comparing them with written-out layouts and by damaging them. The builders feed every test,
// and the edits address bytes by fixed offset, so a changed builder value or field width moves
// what the edits hit. The layout test is the key to those offsets: numbers go high byte first, the
// kind is at 2, and a handshake's optional tail starts at 17. Encoding is held to the same limits
// as parsing, so a packet that would be refused is not written.
Packet Handshake(PacketKind kind, RefuseReason reason = RefuseReason::None) {
  Packet p;
  p.kind = kind;
  p.handshake.protocolVersion = 1;
  p.handshake.gameVersion = "0.1";
  p.handshake.frameInterval = 33;
  p.handshake.pointsToWin = 15;
  p.handshake.reason = reason;
  return p;
}

// Its eight bytes all differ, so a swapped or reversed byte shows in the layout test.
constexpr uint64_t kToken = 0x0102030405060708ull;

Packet Hello(const std::string& code) {
  Packet p = Handshake(PacketKind::Hello);
  p.handshake.code = code;
  return p;
}

Packet Welcome(uint64_t token) {
  Packet p = Handshake(PacketKind::Welcome);
  p.handshake.token = token;
  return p;
}

// Echo and hash values stay zero unless their flag is set, because a nonzero echo without its flag
// is malformed. Tick 75 lies on the hash interval; 76 is refused below.
Packet Inputs(int32_t count, bool hash, bool echo) {
  Packet p;
  p.kind = PacketKind::Inputs;
  p.token = kToken;
  p.inputs.lead = 5;
  p.inputs.stamp = 0x01020304;
  p.inputs.hasEcho = echo;
  p.inputs.echo = echo ? 0xA0B0C0D0 : 0;
  p.inputs.echoHold = echo ? 17 : 0;
  p.inputs.ack = 40;
  p.inputs.first = 38;
  p.inputs.count = count;
  for (int32_t i = 0; i < count; ++i) {
    // The mask keeps each word within the six bits a packet may carry: words 0 and 1 become 0 and
    // 7, as the layout test expects.
    p.inputs.words[i] = static_cast<uint8_t>((i * 7) & kInputMask);
  }
  p.inputs.hasHash = hash;
  p.inputs.hashTick = hash ? 75 : 0;
  p.inputs.hash = hash ? 0x1122334455667788ull : 0;
  return p;
}

Packet Quit(QuitReason reason, uint32_t tick) {
  Packet p;
  p.kind = PacketKind::Quit;
  p.token = kToken;
  p.quit.reason = reason;
  p.quit.tick = tick;
  return p;
}

// A failed encode is recorded but does not stop the test, since gtest's ASSERT macros cannot be
// used in a function that returns a value. The caller then goes on with an empty vector.
std::vector<uint8_t> Encoded(const Packet& packet) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodePacket(packet, &bytes));
  return bytes;
}

TEST(Packets, EveryKindParsesBackToTheSameBytes) {
  const Packet packets[] = {
      Handshake(PacketKind::Hello),
      Hello("K3F9QX"),
      Handshake(PacketKind::Welcome),
      Welcome(kToken),
      Handshake(PacketKind::Refuse, RefuseReason::Settings),
      Handshake(PacketKind::Refuse, RefuseReason::Code),
      Inputs(0, false, false),
      Inputs(3, true, true),
      Inputs(kMaxInputsPerPacket, false, true),
      Quit(QuitReason::Left, 0),
      Quit(QuitReason::Differ, 250),
      Quit(QuitReason::Unchecked, 75),
  };
  for (const Packet& packet : packets) {
    const std::vector<uint8_t> bytes = Encoded(packet);
    SCOPED_TRACE(static_cast<int>(packet.kind));
    EXPECT_LE(bytes.size(), kMaxPacketBytes);
    Packet back;
    ASSERT_EQ(ParsePacket(bytes.data(), bytes.size(), &back), ParseResult::Ok);
    // Comparing bytes covers all that is sent without naming each field. Two fields swapped alike
    // in encoder and parser would pass here; the written-out layouts catch that.
    EXPECT_EQ(Encoded(back), bytes);
  }
}

TEST(Packets, LayoutIsFixed) {
  // The handshake's layout lets copies of any two versions say why they do not match.
  EXPECT_EQ(
      Encoded(Handshake(PacketKind::Refuse, RefuseReason::GameVersion)),
      (std::vector<uint8_t>{'P', 'V', 3, 0, 1, 3, '0', '.', '1', 0, 0, 0, 33, 0, 0, 0, 15, 2}));
  EXPECT_EQ(Encoded(Hello("K3F9QX")),
            (std::vector<uint8_t>{'P', 'V', 1, 0, 1,  3,   '0', '.', '1', 0,   0,  0,
                                  33,  0,   0, 0, 15, 'K', '3', 'F', '9', 'Q', 'X'}));
  // The token follows the points directly, at 17 to 24, where a hello has its code and a refusal
  // its reason.
  EXPECT_EQ(Encoded(Welcome(kToken)),
            (std::vector<uint8_t>{'P', 'V', 2, 0,  1, 3, '0', '.', '1', 0, 0, 0, 33,
                                  0,   0,   0, 15, 1, 2, 3,   4,   5,   6, 7, 8}));
  // After the token come the flags at 11, stamp at 12, echo at 16, its hold at 20, ack at 22, lead
  // at 26, first tick at 27, count at 31 and the words from 32. The hash tick and hash follow the
  // last word, so their place depends on the count: the tick is at 34 here, but at 32 with no
  // words.
  EXPECT_EQ(Encoded(Inputs(2, true, true)),
            (std::vector<uint8_t>{'P', 'V', 4,    1,    2,    3,    4,    5,    6,    7,   8, 3,
                                  1,   2,   3,    4,    0xA0, 0xB0, 0xC0, 0xD0, 0,    17,  0, 0,
                                  0,   40,  5,    0,    0,    0,    38,   2,    0,    7,   0, 0,
                                  0,   75,  0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  EXPECT_EQ(Encoded(Quit(QuitReason::Differ, 0x0100)),
            (std::vector<uint8_t>{'P', 'V', 5, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0, 1, 0}));
}

TEST(Packets, AnythingElseIsMalformed) {
  using Edit = std::function<void(std::vector<uint8_t>*)>;
  struct Case {
    const char* what;
    Packet packet;
    Edit edit;
  };
  // The returned edit outlives this call inside the case table, so it must capture the offset and
  // value by copy.
  const auto set = [](size_t at, uint8_t value) {
    return [=](std::vector<uint8_t>* b) { (*b)[at] = value; };
  };
  // Each case starts from a packet that encodes, then breaks one rule. For "empty version" the
  // length and its three characters give way to a single 0, so the fields behind it stay whole.
  // For "the last tick past 2^32" the first tick becomes 0xFFFFFFFF; with two words the second
  // would be tick 2^32, which 32 bits cannot hold.
  const Case cases[] = {
      {"magic", Inputs(1, false, false), set(1, 'W')},
      {"kind 0", Quit(QuitReason::Left, 0), set(2, 0)},
      {"kind 6", Quit(QuitReason::Left, 0), set(2, 6)},
      {"a byte too many", Inputs(1, false, false), [](auto* b) { b->push_back(0); }},
      {"a hello with a reason", Handshake(PacketKind::Hello), [](auto* b) { b->push_back(3); }},
      {"refuse reason 0", Handshake(PacketKind::Refuse, RefuseReason::Protocol), set(17, 0)},
      {"refuse reason 5", Handshake(PacketKind::Refuse, RefuseReason::Protocol), set(17, 5)},
      {"empty version", Handshake(PacketKind::Hello),
       [](auto* b) { b->erase(b->begin() + 5, b->begin() + 9), b->insert(b->begin() + 5, 0); }},
      {"unprintable version", Handshake(PacketKind::Hello), set(7, ' ')},
      {"version longer than its packet", Handshake(PacketKind::Hello), set(5, 200)},
      {"frame interval 0", Handshake(PacketKind::Hello), set(12, 0)},
      {"frame interval 1001", Handshake(PacketKind::Welcome),
       [](auto* b) { (*b)[11] = 0x03, (*b)[12] = 0xE9; }},
      {"points 0", Handshake(PacketKind::Hello), set(16, 0)},
      {"points 2^31", Handshake(PacketKind::Hello), set(13, 0x80)},
      {"unknown flag", Inputs(1, false, false), set(11, 4)},
      {"33 words", Inputs(0, false, false), set(31, 33)},
      {"a word of 7 bits", Inputs(2, false, false), set(33, 0x40)},
      {"a hash tick off the interval", Inputs(0, true, false), set(35, 76)},
      {"an echo without its flag", Inputs(0, false, false), set(19, 1)},
      {"a hash without its flag", Inputs(0, true, false), set(11, 0)},
      {"the last tick past 2^32", Inputs(2, false, false),
       [](auto* b) { (*b)[27] = (*b)[28] = (*b)[29] = (*b)[30] = 0xFF; }},
      {"quit reason 3", Quit(QuitReason::Left, 0), set(11, 3)},
      {"a player who left at a tick", Quit(QuitReason::Left, 0), set(15, 1)},
      {"a code of five", Hello("K3F9QX"), [](auto* b) { b->pop_back(); }},
      {"a code in small letters", Hello("K3F9QX"), set(17, 'k')},
      {"a code with a sign", Hello("K3F9QX"), set(20, '-')},
      {"a welcome's token 0", Welcome(kToken),
       [](auto* b) { std::fill(b->end() - 8, b->end(), uint8_t{0}); }},
      {"a welcome's token cut short", Welcome(kToken), [](auto* b) { b->pop_back(); }},
      {"a refusal with a code", Handshake(PacketKind::Refuse, RefuseReason::Code),
       [](auto* b) {
         // The code goes in ahead of the reason byte, which stays last and valid.
         b->insert(b->begin() + 17, {'K', '3', 'F', '9', 'Q', 'X'});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = Encoded(c.packet);
    c.edit(&bytes);
    Packet out;
    EXPECT_EQ(ParsePacket(bytes.data(), bytes.size(), &out), ParseResult::Malformed);
  }
}

// The packet has the most words and both flags, so the cuts fall in every field. A cut before the
// hash is still malformed, because the flag promises one.
TEST(Packets, EveryShorterPrefixIsMalformedAndTooLongIsOversized) {
  const std::vector<uint8_t> bytes = Encoded(Inputs(kMaxInputsPerPacket, true, true));
  Packet out;
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_EQ(ParsePacket(bytes.data(), size, &out), ParseResult::Malformed) << size;
  }
  std::vector<uint8_t> longer = bytes;
  // One byte over the limit must be reported by size, although the added zeros would also make the
  // packet malformed.
  longer.resize(kMaxPacketBytes + 1);
  EXPECT_EQ(ParsePacket(longer.data(), longer.size(), &out), ParseResult::Oversized);
}

TEST(Packets, WhatTheBytesCannotCarryIsNotEncoded) {
  Packet tooMany = Inputs(0, false, false);
  tooMany.inputs.count = kMaxInputsPerPacket + 1;
  Packet wideWord = Inputs(1, false, false);
  wideWord.inputs.words[0] = 0x40;
  Packet longVersion = Handshake(PacketKind::Hello);
  longVersion.handshake.gameVersion = std::string(kMaxVersionLength + 1, '1');
  Packet noPoints = Handshake(PacketKind::Welcome);
  noPoints.handshake.pointsToWin = -5;
  for (const Packet& packet : {tooMany, wideWord, longVersion, noPoints}) {
    // The vector starts filled to show that a refused encode empties it, leaving no old bytes for
    // a caller to send.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(EncodePacket(packet, &bytes));
    EXPECT_TRUE(bytes.empty());
  }
}

}  // namespace
}  // namespace pv::net
