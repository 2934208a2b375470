// The invite: codes the host makes are valid and varied, what the player types is read as the
// code it means or refused, and the line the host's player reads names address and code.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/Invite.h"
#include "net/Protocol.h"

namespace pv::net {
namespace {

TEST(Invite, CodesAreSixPlainLettersAndDigitsAndSeldomTheSame) {
  std::set<std::string> codes;
  for (int i = 0; i < 200; ++i) {
    const std::string code = MakeInviteCode();
    ASSERT_TRUE(ValidInviteCode(code)) << code;
    // Letters that read alike are never used, so the other player cannot mistype them.
    EXPECT_EQ(code.find_first_of("01IO"), std::string::npos) << code;
    codes.insert(code);
  }
  EXPECT_GT(codes.size(), 195u);
  EXPECT_NE(MakeSessionToken(), 0u);
  EXPECT_NE(MakeSessionToken(), MakeSessionToken());
}

TEST(Invite, TypedCodesAreReadInCapitalsOrRefused) {
  struct Case {
    const char* typed;
    const char* code;
  };
  const Case cases[] = {
      {"K3F9QX", "K3F9QX"},
      {"k3f9qx", "K3F9QX"},
      {"K3f9Qx", "K3F9QX"},
      {"K3F9Q", ""},
      {"K3F9QXY", ""},
      {"K3F9Q-", ""},
      {"", ""},
      {"K3F9Q\xC3", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalInviteCode(c.typed), c.code) << c.typed;
  }
  EXPECT_EQ(InviteLine("198.51.100.7:7345", "K3F9QX"),
            "tell the other player: 198.51.100.7:7345 code K3F9QX");
}

}  // namespace
}  // namespace pv::net
