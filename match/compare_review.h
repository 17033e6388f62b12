// What a compare keeps for the review of its pairs besides the report: the evidence of each pair
// it reports (pair_evidence.h), and the user's decisions, which it applies (pair_decisions.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "match/database_sources.h"
#include "match/pair_decisions.h"

struct CompareReview {
  std::string evidence_path;  // where the evidence is written
  PairDecisions decisions;
  DatabaseSources your_sources;
  DatabaseSources their_sources;

  PairKey key_of(std::int64_t your_offset, std::string_view your_id, std::int64_t their_offset,
                 std::string_view their_id) const {
    return {your_sources.file_of(your_offset), std::string(your_id), their_sources.file_of(their_offset),
            std::string(their_id)};
  }
  // Whether the user decided that the pair is not the same person: it is not reported again.
  bool decided_not_same(std::int64_t your_offset, std::string_view your_id, std::int64_t their_offset,
                        std::string_view their_id) const {
    return !decisions.empty() &&
           decisions.find(key_of(your_offset, your_id, their_offset, their_id)) == Decision::not_same;
  }
};
