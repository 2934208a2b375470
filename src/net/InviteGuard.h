// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many wrong invite codes a waiting host looks at: a few from each sender, then one now
// and then, and not many more in all however many senders there are. A hello beyond that is
// not looked at, so even the right code in it is not taken: guessing is as slow as the limits.
//
// A code is kInviteCodeLength of 32 signs: 32^6 = 1,073,741,824 codes. In all, kBurst wrong
// codes and then one every kEveryMs are looked at: in a ten-minute wait at most
// 20 + 600 = 620, so a guesser's chance is at most 620 / (32^6 - 620) = 5.8e-7, below one in a
// million, however many senders it uses. One sender alone gets 3 and then one every 10 s.
#include <array>
#include <cstdint>

#include "platform/net/network.h"

namespace pv::net {

class InviteGuard {
 public:
  static constexpr uint32_t kBurst = 20;
  static constexpr uint32_t kEveryMs = 1000;
  static constexpr uint32_t kSenderBurst = 3;
  static constexpr uint32_t kSenderEveryMs = 10000;
  // Senders remembered; one more pushes out the one whose limit is nearest its end.
  static constexpr size_t kSenders = 64;

  enum class Verdict { Check, SenderLimit, TotalLimit };

  // Whether a hello from `from` (its address; the port does not matter) has its code looked
  // at now.
  Verdict MayCheck(const platform::net::Address& from, uint32_t now) const;
  // A code from `from` was looked at and was wrong. True when that used up the limit in all
  // for the first time since it was last full: a flood, the code should change.
  bool Wrong(const platform::net::Address& from, uint32_t now);

 private:
  // A limit of `burst` at once and then one every `every` ms, as the time the next one would
  // be due if they came evenly (`due`); a wrap of the clock is read as near.
  struct Limit {
    uint32_t due = 0;
    bool used = false;
    bool Allows(uint32_t now, uint32_t burst, uint32_t every) const;
    void Take(uint32_t now, uint32_t every);
  };
  struct Sender {
    platform::net::Address address;  // the port left 0
    Limit limit;
  };

  // The sender's place in senders_; senderCount_ when it is not there.
  size_t IndexOf(const platform::net::Address& key) const;

  Limit total_;
  bool flooded_ = false;  // the limit in all ran out and has not been full since
  std::array<Sender, kSenders> senders_{};
  size_t senderCount_ = 0;
};

}  // namespace pv::net
