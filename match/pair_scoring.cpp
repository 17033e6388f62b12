/*
 * Scores blocks of your persons against their candidates, either inline in submit or on worker
 * threads. Blocks go in through submit and come back through next_scored in the order they were
 * submitted, each once its done flag is set. mutex_ guards unscored_, stopping_ and every block's
 * done flag; queue_ is touched only by the thread calling submit and next_scored. Each worker
 * scores with its own copy of the rules and its own record buffer, and shares the keywords, their
 * persons, the indexes and the review read-only.
 */
#include "match/pair_scoring.h"

#include <cstdlib>

#include "app/message_sink.h"
#include "match/given_name_table.h"

PairScoring::PairScoring(RuleSet* rules, GedHashTable* keywords, const TheirPersons& their,
                         const OtherKeyIndex* wide, const SelectiveKeyIndex* selective, int threads,
                         const CompareReview* review)
    : rules_(rules), keywords_(keywords), their_(their), wide_(wide), selective_(selective), review_(review) {
  // Workers start only for more than one thread and when rules_weigh_apart holds for the rules;
  // otherwise submit scores each block itself.
  if (threads <= 1 || !rules_weigh_apart(*rules)) return;
  given_name_variants();  // loaded once, before the workers read it
  // std::thread copies *rules into each worker's own RuleSet argument.
  for (int i = 0; i < threads; ++i) workers_.emplace_back(&PairScoring::work, this, *rules);
  // A fatal message ends the program with exit, which takes down what the workers read: they
  // stop first.
  push_abandon_handler([](void* scoring) { static_cast<PairScoring*>(scoring)->stop_workers(); }, this);
}

PairScoring::~PairScoring() {
  // The handler was pushed only when workers started, so it is popped only then.
  if (!workers_.empty()) pop_abandon_handler(this);
  stop_workers();
}

void PairScoring::stop_workers() {
  {
    // stopping_ is set under the lock, so a worker between its check and its wait cannot miss the
    // wakeup.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) {
    // A worker that ran the abandon handler itself, after a fatal message, is skipped, since a
    // thread cannot join itself. Joined threads are no longer joinable, so a second call joins
    // nothing.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
  }
}

void PairScoring::submit(std::unique_ptr<YourBlock> block) {
  // Without workers, the block is scored on the calling thread and queued already done, so
  // next_scored returns it without waiting.
  if (workers_.empty()) {
    score(block.get(), rules_, &your_record_);
    block->done = true;
    queue_.push_back(std::move(block));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // queue_ keeps ownership of the block; unscored_ holds only its address for a worker to take.
    unscored_.push_back(block.get());
    queue_.push_back(std::move(block));
  }
  work_ready_.notify_one();
}

std::unique_ptr<YourBlock> PairScoring::next_scored() {
  // nullptr once every submitted block has been handed back.
  if (queue_.empty()) return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits on the oldest block even when later ones are done, so blocks come back in submission
  // order: with A then B submitted and B finished first, this still returns A first.
  block_done_.wait(lock, [&] { return queue_.front()->done; });
  std::unique_ptr<YourBlock> block = std::move(queue_.front());
  queue_.pop_front();
  return block;
}

void PairScoring::work(RuleSet rules) {
  PersonRecordBuffer your_record;
  for (;;) {
    YourBlock* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !unscored_.empty(); });
      if (stopping_) return;  // every block is scored by then, but after a fatal message
      block = unscored_.front();
      unscored_.pop_front();
    }
    score(block, &rules, &your_record);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // done is set under the lock, so next_scored's predicate, checked under the same lock, sees
      // it.
      block->done = true;
    }
    block_done_.notify_all();
  }
}

void PairScoring::score(YourBlock* block, RuleSet* rules, PersonRecordBuffer* your_record) const {
  for (std::uint32_t i = 0; i < block->persons.size(); ++i) {
    YourPerson& person = block->persons[i];
    const PersonRecord& your = your_record->hold(*person.summary, person.counts, person.selection.wanted_code,
                                                 person.selection.excluded_submitter);
    const auto weigh = [&](const PersonRecord& their, std::int32_t their_offset, ScoredPair::Found found,
                           std::uint32_t line) {
      // Every candidate weighed is counted, kept or not, and last_candidate ends at the last one
      // tried.
      ++block->pairs_scored;
      person.last_candidate = &their;
      std::int16_t score = 0;
      std::uint32_t held = 0;
      // A pair is kept only when its score reaches the threshold and the review has not decided
      // these two persons not same; the review is consulted only for scores that reach it.
      if (score_reaches_threshold(rules, keywords_, your, their, &score, &held) &&
          (review_ == nullptr || !review_->decided_not_same(person.offset, your.single(PersonRecord::kXref),
                                                            their_offset, their.single(PersonRecord::kXref)))) {
        block->pairs.push_back({i, their_offset, &their, score, found, line, held});
      }
    };
    // The records of the candidates a few places on are fetched while one is scored: they lie
    // anywhere in memory.
    constexpr std::size_t kFetchAhead = 4;
    if (selective_ != nullptr) {
      const std::vector<std::uint32_t> lines = selective_->candidates(your, person.selection.wanted_code);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k + kFetchAhead < lines.size()) their_.prefetch(lines[k + kFetchAhead]);
        const std::uint32_t line = lines[k];
        // Candidates of your person's own conversion run, its excluded submitter, are skipped.
        if (their_.submitter(line) != person.selection.excluded_submitter) {
          weigh(their_.record(line), static_cast<std::int32_t>(their_.offset(line)), ScoredPair::Found::by_surname, line);
        }
      }
    } else {
      std::size_t at = 0;
      while (const TheirPersons::WalkStep* step = TheirPersons::next_offered(
                 *person.walk, &at, person.selection.wanted_code, person.selection.excluded_submitter)) {
        weigh(*step->record, step->offset, ScoredPair::Found::by_surname, 0);
      }
    }
    if (wide_ == nullptr) continue;
    // The wide search's keys, each person once: those whose surname codes like yours came from
    // the surname index already, and those of your person's own conversion run are never offered.
    std::vector<std::uint32_t> lines = wide_->candidates(your);
    std::erase_if(lines, [&](std::uint32_t line) {
      return their_.code(line) == person.selection.wanted_code ||
             their_.submitter(line) == person.selection.excluded_submitter;
    });
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (k + kFetchAhead < lines.size()) their_.prefetch(lines[k + kFetchAhead]);
      weigh(their_.record(lines[k]), static_cast<std::int32_t>(their_.offset(lines[k])),
            ScoredPair::Found::by_wide_search, lines[k]);
    }
  }
}

int compare_threads() {
  // KINFOLD_THREADS wins when it reads as at least 1; atoi takes the leading digits, so "4x" gives
  // 4, while "0", "-2" or "abc" fall back to the core count.
  const char* wanted = std::getenv("KINFOLD_THREADS");
  if (wanted != nullptr && *wanted != '\0') {
    const int threads = std::atoi(wanted);
    if (threads >= 1) return threads;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency gives 0 when it cannot tell, and one thread is used then.
  return cores == 0 ? 1 : static_cast<int>(cores);
}
