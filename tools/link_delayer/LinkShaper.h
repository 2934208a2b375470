#pragma once
// What a bad link does to each packet: lost, or let through after a delay drawn from the
// conditions, never sooner than a narrow link's rate allows, and not at all while the link is
// cut. Seeded, so a run can be repeated; time is in milliseconds from the first packet.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools::link {

struct Outage {
  uint32_t startMs = 0;  // after the first packet
  uint32_t lengthMs = 0;
};

struct Conditions {
  uint32_t delayMs = 0;
  uint32_t jitterMs = 0;  // plus or minus, never below 0
  uint32_t lossPercent = 0;
  uint32_t reorderPercent = 0;  // of those let through, how many wait 2 x (delay + jitter) more
  uint32_t rateKbit = 0;        // 0: no limit
  std::vector<Outage> outages;
  uint64_t seed = 1;
};

class LinkShaper {
 public:
  explicit LinkShaper(const Conditions& conditions);

  // The fate of a packet of `bytes` arriving at `nowMs` on direction `way` (0 or 1, each with
  // its own rate): false when it is lost, else true and when it leaves.
  bool Decide(uint32_t nowMs, size_t bytes, int way, uint32_t* leaveMs);

  uint64_t Lost() const { return lost_; }
  uint64_t CutOff() const { return cutOff_; }
  uint64_t Passed() const { return passed_; }

 private:
  uint32_t Draw(uint32_t below);
  bool InOutage(uint32_t nowMs) const;

  Conditions conditions_;
  uint64_t state_;
  uint32_t lineFreeAt_[2] = {0, 0};  // when each direction's narrow line is free again
  uint64_t lost_ = 0;
  uint64_t cutOff_ = 0;
  uint64_t passed_ = 0;
};

}  // namespace tools::link
