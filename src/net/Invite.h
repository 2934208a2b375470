#pragma once
// The invite: the short code a host makes and shows, which only the player it is told to can
// give back, the random session token the handshake agrees, and the line that tells the host's
// player what to pass on.
#include <cstdint>
#include <string>

namespace pv::net {

// kInviteCodeLength capital letters and digits, from the system's random source; letters and
// digits that read alike (0 and O, 1 and I) are left out.
std::string MakeInviteCode();
// A random 64-bit token, never 0.
uint64_t MakeSessionToken();
// The code as the player typed it, capitals or not; empty when it is no invite code.
std::string NormalInviteCode(const std::string& typed);
// "tell the other player: 198.51.100.7:7345 code K3F9QX", from whatever says where this host is
// found.
std::string InviteLine(const std::string& address, const std::string& code);

}  // namespace pv::net
