// One pair per person: of the pairs that reached the threshold, the ones a report keeps when
// every person of either database may stand in one pair only.
//
// The pairs are chosen greedily: the highest score first, and among equal scores the pair found
// first (your database's order, then the order their index yields the candidates). A pair is kept
// when neither of its persons is in a pair kept before it. A person is known by where its line
// begins in its .STD file, so a pair costs a few bytes however many are found.
#pragma once

#include <cstdint>
#include <vector>

struct FoundPair {
  std::int64_t your_offset;   // where your person's line begins in your .STD file
  std::int32_t their_offset;  // where their person's line begins in their .STD file (as indexed)
  std::int16_t score;
  std::uint32_t held;         // the rules that held (score_pair)
};

// The positions in found (given in the order found) of the pairs kept, in the order found.
std::vector<std::size_t> choose_best_pairs(const std::vector<FoundPair>& found);
