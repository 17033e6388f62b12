/*
 * Keeps at most one pair per person on each side, greedily. Positions are ranked by score with a
 * stable sort, and each side's offsets are renumbered densely. Walking the ranking, a pair is kept
 * only when neither person is already marked taken. The kept positions are then returned in their
 * original order.
 */
#include "match/best_pairs.h"

#include <algorithm>
#include <numeric>

namespace {

// Numbers the distinct offsets 0, 1, 2... so that "taken" is a bit per person, not a set.
class DenseIds {
 public:
  // offset_of picks which side's offset to read; duplicates collapse, so size() counts distinct
  // persons.
  template <typename Offset>
  DenseIds(const std::vector<FoundPair>& found, Offset offset_of) {
    offsets_.reserve(found.size());
    for (const FoundPair& pair : found) offsets_.push_back(offset_of(pair));
    std::sort(offsets_.begin(), offsets_.end());
    offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
  }

  std::size_t size() const { return offsets_.size(); }
  // For an offset taken from the same found, lower_bound lands on its exact slot: offsets {40, 10,
  // 40} become {10, 40}, and id_of(40) is 1.
  std::size_t id_of(std::int64_t offset) const {
    return static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) - offsets_.begin());
  }

 private:
  std::vector<std::int64_t> offsets_;
};

}  // namespace

std::vector<std::size_t> choose_best_pairs(const std::vector<FoundPair>& found) {
  std::vector<std::size_t> by_score(found.size());
  std::iota(by_score.begin(), by_score.end(), std::size_t{0});
  // Stable: equal scores keep the order found.
  std::stable_sort(by_score.begin(), by_score.end(),
                   [&](std::size_t a, std::size_t b) { return found[a].score > found[b].score; });

  const DenseIds your_ids(found, [](const FoundPair& pair) { return pair.your_offset; });
  const DenseIds their_ids(found, [](const FoundPair& pair) { return pair.their_offset; });
  std::vector<bool> your_taken(your_ids.size());
  std::vector<bool> their_taken(their_ids.size());
  std::vector<bool> kept(found.size());
  // With A(your 1, their 5, score 9), B(your 1, their 6, score 9) and C(your 2, their 5, score 7),
  // A is kept, B loses your 1 and C loses their 5.
  for (const std::size_t at : by_score) {
    const std::size_t your = your_ids.id_of(found[at].your_offset);
    const std::size_t their = their_ids.id_of(found[at].their_offset);
    if (your_taken[your] || their_taken[their]) continue;
    your_taken[your] = true;
    their_taken[their] = true;
    kept[at] = true;
  }

  // Scanning kept by index puts the result back in the order found, not the order by score.
  std::vector<std::size_t> chosen;
  for (std::size_t at = 0; at < found.size(); ++at) {
    if (kept[at]) chosen.push_back(at);
  }
  return chosen;
}
