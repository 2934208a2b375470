#pragma once
// The packets two copies of the game exchange, their bytes and their parser. The parser reads
// bytes from anyone on the network: it checks every field and keeps nothing unless the whole
// packet holds, and only the one encoding of each packet is accepted, so what it keeps encodes
// back to the same bytes.
//
// Every packet starts with "PV" and its kind. All numbers are big-endian.
//   Hello, Welcome, Refuse (this beginning never changes, so copies of any two versions can
//   tell each other why they do not match):
//     u16 protocol version, u8 length + that many printable ASCII bytes of the game version,
//     u32 frame interval in ms (1..1000), u32 points to win (1..1000);
//     Hello then: the host's invite code, kInviteCodeLength letters and digits (none from a
//     copy that was given no code);
//     Welcome then: u64 session token (not 0);
//     Refuse only: u8 reason (1 protocol, 2 game version, 3 settings, 4 invite code).
//   Inputs and Quit start with the u64 session token.
//   Inputs:
//     u8 flags (1: a state hash follows the words, 2: the echo is a stamp of the receiver),
//     u32 stamp (the sender's clock), u32 echo (the receiver's latest stamp the sender got),
//     u16 how long the sender held that echo in ms,
//     u32 ack (how many of the receiver's ticks the sender has, all of them),
//     u8 lead (how many ticks the sender runs ahead of the receiver's it has, up to 255),
//     u32 first tick, u8 count (0..32), count bytes of input flag words (6 bits each),
//     with flag 1: u32 tick (a multiple of 25), u64 hash of the confirmed state at that tick.
//   Quit:
//     u8 reason (0 the player left, 1 the games differ, 2 the sender's state checks of the
//     receiver stopped), u32 the tick they differ at or the last one checked (0 when the player
//     left).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pv::net {

inline constexpr uint16_t kProtocolVersion = 2;
inline constexpr size_t kMaxPacketBytes = 128;
inline constexpr size_t kMaxVersionLength = 32;
inline constexpr int32_t kMaxInputsPerPacket = 32;
inline constexpr uint32_t kInputMask = 0x3F;  // up, down, left, right, power, second button
inline constexpr uint32_t kHashInterval = 25;
inline constexpr uint32_t kMaxFrameInterval = 1000;
inline constexpr int32_t kMaxPointsToWin = 1000;
inline constexpr size_t kInviteCodeLength = 6;

enum class PacketKind : uint8_t { Hello = 1, Welcome = 2, Refuse = 3, Inputs = 4, Quit = 5 };
enum class RefuseReason : uint8_t {
  None = 0,
  Protocol = 1,
  GameVersion = 2,
  Settings = 3,
  Code = 4,
};
enum class QuitReason : uint8_t { Left = 0, Differ = 1, Unchecked = 2 };

// Hello (the joiner knocks), Welcome (the host takes it), Refuse (the host does not).
struct HandshakePacket {
  uint16_t protocolVersion = kProtocolVersion;
  std::string gameVersion;
  uint32_t frameInterval = 0;
  int32_t pointsToWin = 0;
  std::string code;                          // Hello only: empty, or the invite code
  uint64_t token = 0;                        // Welcome only: 0 from another protocol's copy
  RefuseReason reason = RefuseReason::None;  // Refuse only
};

struct InputsPacket {
  uint32_t stamp = 0;
  bool hasEcho = false;
  uint32_t echo = 0;
  uint16_t echoHold = 0;
  uint32_t ack = 0;
  uint8_t lead = 0;
  uint32_t first = 0;
  int32_t count = 0;
  std::array<uint8_t, kMaxInputsPerPacket> words{};
  bool hasHash = false;
  uint32_t hashTick = 0;
  uint64_t hash = 0;
};

struct QuitPacket {
  QuitReason reason = QuitReason::Left;
  uint32_t tick = 0;
};

struct Packet {
  PacketKind kind = PacketKind::Inputs;
  uint64_t token = 0;         // Inputs, Quit
  HandshakePacket handshake;  // Hello, Welcome, Refuse
  InputsPacket inputs;
  QuitPacket quit;
};

enum class ParseResult { Ok, Oversized, Malformed };

// True for kInviteCodeLength capital letters and digits.
bool ValidInviteCode(const std::string& code);

ParseResult ParsePacket(const uint8_t* data, size_t size, Packet* packet);
// False, with `out` empty, when the packet holds what its bytes cannot carry (a field out of
// its range).
bool EncodePacket(const Packet& packet, std::vector<uint8_t>* out);

}  // namespace pv::net
