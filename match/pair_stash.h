// The pairs of a compare in parts, kept aside until every part is scored.
//
// A compare in parts holds one part of their persons in memory at a time and reads all of your
// persons against each part, so the pairs of one person of yours come from several parts. Each
// part's pairs go to a temporary file of their own, in your file's order; once every part is
// scored, the files are merged into the order one pass over their whole file finds the pairs in:
// your file's order, then, for each of your persons, the order of the place each pair holds in
// that pass (`order`). Memory stays the same however many pairs there are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

struct StashedPair {
  std::int64_t your_offset;   // where your person's line begins in your .STD file
  std::uint64_t order;        // the pair's place among your person's pairs, in the one pass
  std::int32_t their_offset;  // where their person's line begins in their .STD file
  std::int16_t score;
  std::uint32_t held;         // the rules that held (score_pair)
};

class PairStash {
 public:
  PairStash() = default;
  PairStash(const PairStash&) = delete;
  PairStash& operator=(const PairStash&) = delete;
  ~PairStash();

  // The pairs of the next part follow. A temporary file that cannot be made ends the compare.
  void begin_part();
  // A pair of the current part: after every pair of the part that comes before it in the merge.
  void add(const StashedPair& pair);
  // Every pair of every part, in the merged order. The stash is empty afterwards.
  void merge(const std::function<void(const StashedPair&)>& take);

 private:
  std::vector<std::FILE*> parts_;
};
