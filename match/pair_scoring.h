// Scoring your persons against their candidates, a block of your persons at a time, on every
// core.
//
// The compare reads your persons into blocks and hands each block here; the blocks come back
// scored in the order they were given, so that the report is written in the same order however
// many threads score. Each worker weighs with its own copy of the rules, which is sound only when
// no rule reads what an earlier pair left behind and none can fail (rules_weigh_apart); other
// rules are weighed on the calling thread, pair after pair, as they always were.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gedlib/gedhash.h"
#include "match/compare_review.h"
#include "match/other_keys.h"
#include "match/person_record.h"
#include "match/person_summary.h"
#include "match/rules.h"
#include "match/selective_keys.h"
#include "match/their_persons.h"

struct YourPerson {
  std::unique_ptr<PersonSummary> summary;
  SummaryCounts counts{};
  SummarySelection selection{};       // its code and submitter
  std::int64_t offset = -1;           // where its line begins in your .STD file
  long long percent = 0;              // how far your file is read once it is
  const TheirPersons::Walk* walk = nullptr;  // their lines under its code (without selective keys)
  const PersonRecord* last_candidate = nullptr;  // scored last, for the progress display
};

// A pair that reached the threshold.
struct ScoredPair {
  enum class Found : std::uint8_t { by_surname, by_wide_search };
  std::uint32_t person;  // its place in the block
  std::int32_t their_offset;
  const PersonRecord* their;
  std::int16_t score;
  Found found;
  std::uint32_t their_line;  // its place in TheirPersons (where the selective or wide keys found it)
  std::uint32_t held;        // the rules that held (score_pair)
};

struct YourBlock {
  std::vector<YourPerson> persons;
  std::vector<ScoredPair> pairs;  // in the order found
  std::uint64_t pairs_scored = 0;
  bool done = false;
};

class PairScoring {
 public:
  // rules: prepared (prepare_rules); weighed on the calling thread when threads is 1 or the rules
  // do not weigh apart. wide: the wide search's keys, or null. selective: the selective keys that
  // take the place of the walks through their index, or null. review: the user's decisions, whose
  // "Not same" pairs are passed over, or null.
  PairScoring(RuleSet* rules, GedHashTable* keywords, const TheirPersons& their, const OtherKeyIndex* wide,
              const SelectiveKeyIndex* selective, int threads, const CompareReview* review = nullptr);
  ~PairScoring();
  PairScoring(const PairScoring&) = delete;
  PairScoring& operator=(const PairScoring&) = delete;

  void submit(std::unique_ptr<YourBlock> block);
  // The oldest block given, once scored; null when none is waiting.
  std::unique_ptr<YourBlock> next_scored();
  std::size_t waiting() const { return queue_.size(); }
  // Whether blocks are scored on worker threads (else on the calling thread, as they are given).
  bool on_workers() const { return !workers_.empty(); }
  // How many blocks may wait at once to keep every worker busy.
  std::size_t enough_waiting() const { return workers_.empty() ? 1 : 4 * workers_.size(); }

 private:
  void work(RuleSet rules);
  void stop_workers();
  void score(YourBlock* block, RuleSet* rules, PersonRecordBuffer* your_record) const;

  RuleSet* rules_;
  GedHashTable* keywords_;
  const TheirPersons& their_;
  const OtherKeyIndex* wide_;
  const SelectiveKeyIndex* selective_;
  const CompareReview* review_;
  std::vector<std::thread> workers_;
  std::deque<std::unique_ptr<YourBlock>> queue_;  // in the order given; owned here until taken
  std::deque<YourBlock*> unscored_;               // those no worker has taken yet
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable block_done_;
  bool stopping_ = false;
  PersonRecordBuffer your_record_;  // for scoring on the calling thread
};

// The number of threads a compare scores on: KINFOLD_THREADS when set (1 or more), else every
// core the system offers.
int compare_threads();
