// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/InviteGuard.h"

namespace pv::net {
namespace {

platform::net::Address KeyOf(const platform::net::Address& from) {
  // With the port cleared, a sender cannot gain a new allowance by changing ports.
  platform::net::Address key = from;
  key.port = 0;
  return key;
}

int32_t Until(uint32_t at, uint32_t now) {
  return static_cast<int32_t>(at - now);
}

}  // namespace

bool InviteGuard::Limit::Allows(uint32_t now, uint32_t burst, uint32_t every) const {
  // With a burst of 3 and 10000 ms, `due` may lie up to 20000 ms ahead. Three takes at once put it
  // at 30000, so the fourth waits 10 s.
  return !used || Until(due, now) <= static_cast<int32_t>((burst - 1) * every);
}

void InviteGuard::Limit::Take(uint32_t now, uint32_t every) {
  // A `due` already past restarts from now, so a long idle time never saves up more than one
  // burst.
  due = (!used || Until(due, now) < 0 ? now : due) + every;
  used = true;
}

size_t InviteGuard::IndexOf(const platform::net::Address& key) const {
  size_t i = 0;
  while (i < senderCount_ && !(senders_[i].address == key)) {
    ++i;
  }
  return i;
}

InviteGuard::Verdict InviteGuard::MayCheck(const platform::net::Address& from, uint32_t now) const {
  const size_t i = IndexOf(KeyOf(from));
  // An unknown sender has no limit of its own yet, only the total.
  if (i < senderCount_ && !senders_[i].limit.Allows(now, kSenderBurst, kSenderEveryMs)) {
    return Verdict::SenderLimit;
  }
  return total_.Allows(now, kBurst, kEveryMs) ? Verdict::Check : Verdict::TotalLimit;
}

bool InviteGuard::Wrong(const platform::net::Address& from, uint32_t now) {
  const platform::net::Address key = KeyOf(from);
  const size_t i = IndexOf(key);
  Sender* sender = i < senderCount_ ? &senders_[i] : nullptr;
  if (sender == nullptr) {
    if (senderCount_ < kSenders) {
      sender = &senders_[senderCount_++];
    } else {
      // The one whose limit ends soonest has the least to lose by being forgotten.
      sender = &senders_[0];
      for (Sender& s : senders_) {
        if (Until(s.limit.due, sender->limit.due) < 0) {
          sender = &s;
        }
      }
    }
    *sender = Sender{key, Limit{}};
  }
  sender->limit.Take(now, kSenderEveryMs);
  // Must come before Take, which moves `due` ahead of now again.
  if (total_.used && Until(total_.due, now) <= 0) {
    flooded_ = false;  // full again since the last flood
  }
  total_.Take(now, kEveryMs);
  // Twenty wrong codes at once reach this; later ones return false until the total has been full
  // again.
  if (!flooded_ && !total_.Allows(now, kBurst, kEveryMs)) {
    flooded_ = true;
    return true;
  }
  return false;
}

}  // namespace pv::net
