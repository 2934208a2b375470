// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Both players' input words of one online game, tick by tick: this copy's, the other's as
// far as they came, and the predictions the game ran with where the other's were still
// unknown. When the other's word for a tick comes and differs from the prediction given for
// it, that tick is the first the game must run again.
//
// A confirmed tick is kept for kKeptTicks more ticks (a late copy of a packet is checked
// against it) and then forgotten, so a game of any length holds the same few kilobytes. This
// copy's words the other has not acknowledged are kept until it has.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pv::net {

class InputLog {
 public:
  // Predicted ticks before the game waits for the other's input.
  static constexpr uint32_t kRollbackLimit = 8;
  // Confirmed ticks kept behind the newest; a packet that starts further back is junk.
  static constexpr uint32_t kKeptTicks = 512;

  uint32_t LocalTicks() const { return localFrom_ + static_cast<uint32_t>(local_.size()); }
  uint32_t RemoteTicks() const { return remoteFrom_ + static_cast<uint32_t>(remote_.size()); }
  // Ticks whose two inputs are both known for good.
  uint32_t ConfirmedTicks() const {
    return LocalTicks() < RemoteTicks() ? LocalTicks() : RemoteTicks();
  }
  // The next tick may run: fewer than kRollbackLimit ticks ahead of the other's input.
  bool CanAdvance() const { return LocalTicks() < RemoteTicks() + kRollbackLimit; }
  // How many ticks this copy runs ahead of the other's input it has.
  int32_t Lead() const;
  // How many of this copy's ticks the other copy has said it holds.
  uint32_t PeerHas() const { return peerHas_; }

  // This copy's word for the next tick.
  void AddLocal(uint32_t word);
  // The other copy says it holds `ticks` of this copy's: acknowledgements only go forward.
  void Acknowledged(uint32_t ticks);
  // Whether the other's words from `first` agree with the confirmed ones kept.
  bool AgreesWith(uint32_t first, const uint8_t* words, uint32_t count) const;
  // The other copy's word for the next tick (RemoteTicks()); a prediction given for it that
  // was wrong marks the tick for a rollback.
  void AddRemote(uint32_t word);

  // This copy's word; 0 for a tick not run yet or forgotten.
  uint32_t LocalAt(uint32_t tick) const;
  // The other's confirmed word, else its prediction: its last confirmed word.
  uint32_t RemoteAt(uint32_t tick) const;
  // The game runs `tick` with RemoteAt's word: remembered when it is a prediction, so that the
  // truth, when it differs, asks for a rollback. Only the ticks the game may run are kept.
  void Predict(uint32_t tick);
  // The earliest tick the game ran with a prediction that proved wrong, since the last call.
  bool TakeWrongTick(uint32_t* tick);

  // How many words are held now, both players' (what stays flat in a long game).
  size_t Held() const { return local_.size() + remote_.size(); }

 private:
  void Forget();

  std::deque<uint8_t> local_;   // this copy's words from tick localFrom_ on
  std::deque<uint8_t> remote_;  // the other's confirmed words from tick remoteFrom_ on
  uint32_t localFrom_ = 0;
  uint32_t remoteFrom_ = 0;
  uint8_t lastRemote_ = 0;  // the newest confirmed word of the other's, 0 before one came
  uint32_t peerHas_ = 0;
  // The prediction given for tick t in [RemoteTicks(), RemoteTicks() + kRollbackLimit) at
  // [t % kRollbackLimit]; -1 where none was given.
  std::array<int16_t, kRollbackLimit> predicted_ = MakeEmpty();
  bool hasWrong_ = false;
  uint32_t wrongFrom_ = 0;

  static constexpr std::array<int16_t, kRollbackLimit> MakeEmpty() {
    std::array<int16_t, kRollbackLimit> none{};
    none.fill(-1);
    return none;
  }
};

}  // namespace pv::net
