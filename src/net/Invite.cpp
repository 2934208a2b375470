/*
 * Makes the random values a session starts from, the invite code and the token, and brings a typed
 * code into the form that is compared.
 */
#include "net/Invite.h"

#include <random>

#include "net/Protocol.h"

namespace pv::net {
namespace {

constexpr char kCodeLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr uint32_t kCodeLetterCount = sizeof kCodeLetters - 1;

uint64_t Random64() {
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

}  // namespace

std::string MakeInviteCode() {
  uint64_t bits = Random64();
  std::string code;
  for (size_t i = 0; i < kInviteCodeLength; ++i) {
    // 32 letters divide 2^64 evenly, so the remainder favours none of them.
    code += kCodeLetters[bits % kCodeLetterCount];
    bits /= kCodeLetterCount;
  }
  return code;
}

uint64_t MakeSessionToken() {
  uint64_t token = 0;
  // Link reads a token of 0 as none agreed yet.
  while (token == 0) {
    token = Random64();
  }
  return token;
}

std::string NormalInviteCode(const std::string& typed) {
  std::string code = typed;
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return ValidInviteCode(code) ? code : std::string();
}

std::string InviteLine(const std::string& address, const std::string& code) {
  return "tell the other player: " + address + " code " + code;
}

}  // namespace pv::net
