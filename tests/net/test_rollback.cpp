// SPDX-License-Identifier: GPL-3.0-or-later
// The rollback ring on a game of one number, each tick folding its word into it, so that a
// tick run with another word shows in every later state.
#include "net/Rollback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Ring = pv::net::Rollback<uint64_t, 4>;

uint64_t Next(uint64_t state, uint32_t word) {
  return state * 1000003u + word;
}

struct Game {
  uint64_t state = 1;
  Ring rollback{[this](uint64_t* saved) { *saved = state; },
                [this](const uint64_t& saved) { state = saved; }};
  std::vector<uint32_t> ran;  // the ticks run again

  // Ticks from..to-1 with these words, the other's input known for `known` ticks.
  void Run(uint32_t from, uint32_t to, const std::vector<uint32_t>& words, uint32_t known) {
    for (uint32_t tick = from; tick < to; ++tick) {
      rollback.SaveIfGuessed(tick, known);
      state = Next(state, words[tick]);
    }
  }
  bool GoBack(uint32_t from, uint32_t to, const std::vector<uint32_t>& words, uint32_t known) {
    return rollback.GoBack(from, to, known, [&](uint32_t tick) {
      ran.push_back(tick);
      state = Next(state, words[tick]);
    });
  }
};

std::vector<uint64_t> Straight(const std::vector<uint32_t>& words) {
  std::vector<uint64_t> states{1};
  for (const uint32_t word : words) {
    states.push_back(Next(states.back(), word));
  }
  return states;
}

TEST(Rollback, GoesBackOnlyToAGuessedTickAndEndsWhereTheTruthLeads) {
  const std::vector<uint32_t> guess = {1, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  const std::vector<uint32_t> truth = {1, 2, 3, 7, 7, 3, 3, 3, 3, 3};
  const std::vector<uint64_t> straight = Straight(truth);
  Game game;
  game.Run(0, 5, guess, 3);  // ticks 0 to 2 known, 3 and 4 guessed
  EXPECT_EQ(game.rollback.Saved(2), nullptr) << "a known tick keeps no state";
  ASSERT_NE(game.rollback.Saved(3), nullptr);
  EXPECT_FALSE(game.GoBack(2, 5, truth, 5)) << "no state before tick 2";
  EXPECT_TRUE(game.ran.empty());

  ASSERT_TRUE(game.GoBack(3, 5, truth, 5));
  EXPECT_EQ(game.ran, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(game.state, straight[5]);
  EXPECT_EQ(game.rollback.Saved(4), nullptr) << "tick 4 is known now: its place is let go";
  EXPECT_EQ(game.rollback.Count(), 1u);
  EXPECT_EQ(game.rollback.Deepest(), 2u);
  EXPECT_EQ(game.rollback.TicksRunAgain(), 2u);
  EXPECT_EQ(game.rollback.Depths()[2], 1u);

  // The ring holds four: tick 9 takes the place tick 5 had.
  game.Run(5, 10, truth, 5);
  EXPECT_NE(game.rollback.Saved(6), nullptr);
  EXPECT_FALSE(game.rollback.CanGoBack(5, 10));
  EXPECT_FALSE(game.rollback.CanGoBack(9, 9)) << "nothing to run again";
  ASSERT_TRUE(game.GoBack(6, 10, truth, 10));
  EXPECT_EQ(game.state, straight[10]);
  EXPECT_EQ(game.rollback.Depths()[3], 1u) << "four ticks back counts in the last place";
}

TEST(Rollback, HandsOutEachConfirmedStateOnceInOrderKeptOrPresent) {
  const std::vector<uint32_t> words = {4, 5, 6, 7, 8, 9};
  const std::vector<uint64_t> straight = Straight(words);
  Game game;
  game.Run(0, 4, words, 0);
  std::vector<std::pair<uint32_t, uint64_t>> seen;  // (ticks, state), 0 for the present one
  const Ring::SeenFn note = [&](uint32_t ticks, const uint64_t* saved) {
    seen.emplace_back(ticks, saved != nullptr ? *saved : 0);
  };
  game.rollback.Confirm(2, 4, note);
  game.rollback.ConfirmLive(4, 4, note);  // not next in turn: the third is not out yet
  game.rollback.Confirm(4, 4, note);
  game.rollback.Confirm(4, 4, note);  // each once
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint64_t>>{
                      {1, straight[1]}, {2, straight[2]}, {3, straight[3]}, {4, 0}}));

  // Ticks 4 and 5 ran on known inputs, so no state was kept before them: the state after 5
  // ticks can no longer be had, and the walk waits there rather than skip it.
  seen.clear();
  game.Run(4, 6, words, 6);
  game.rollback.Confirm(6, 6, note);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(game.rollback.SeenTicks(), 4u);
}

}  // namespace
