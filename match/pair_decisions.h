// What the user decided about pairs: the same person, not the same, or unsure.
//
// Decisions are kept in decisions.tsv beside the databases, written anew (and renamed into place)
// at each decision, so that they survive the program and apply to every later compare of the same
// files: a pair decided "Not same" is not reported again, the others are reported with their
// decision. A pair is named by the two GEDCOM files' names and the persons' ids in them, your side
// first; a compare with the two files the other way round finds it too.
//
// The file: a first line naming the columns, then a decision a line (tsv_cells.h):
//   decision  your_file  your_id  their_file  their_id  your_name  their_name
// with decision one of "same", "not-same", "unsure". The names are for people reading the file.
// A file not of this form is damaged: it is reported and left as it is, never written over.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

inline constexpr const char* kDecisionsPath = "decisions.tsv";

enum class Decision : std::uint8_t { undecided, same, not_same, unsure };

// "same", "not-same", "unsure", "undecided".
const char* decision_token(Decision decision);
// The decision a token names (the tokens above); false for any other text.
bool parse_decision(std::string_view token, Decision* decision);
// "Same", "Not same", "Unsure", "" : as the review shows them.
const char* decision_label(Decision decision);

struct PairKey {
  std::string your_file;
  std::string your_id;
  std::string their_file;
  std::string their_id;
  auto tie() const { return std::tie(your_file, your_id, their_file, their_id); }
  bool operator<(const PairKey& other) const { return tie() < other.tie(); }
  PairKey swapped() const { return {their_file, their_id, your_file, your_id}; }
};

struct DecidedPair {
  PairKey key;
  Decision decision = Decision::undecided;
  std::string your_name;
  std::string their_name;
};

class PairDecisions {
 public:
  // Reads the file; a missing one holds no decisions. False with *error saying where and why
  // when the file is damaged or cannot be read; the decisions are then none, and save() refuses
  // to write over the file.
  bool load(const std::string& path, std::string* error);

  // The decision about the pair, looked up either way round.
  Decision find(const PairKey& key) const;
  bool empty() const { return pairs_.empty(); }
  // Every decision, in the order of their keys.
  std::vector<DecidedPair> all() const;

  // Records a decision (undecided forgets the pair).
  void set(const DecidedPair& pair);
  // Writes the file anew: a staged copy, flushed to disk, renamed over the old one. False with
  // *error when it cannot be written or the file read was damaged.
  bool save(const std::string& path, std::string* error) const;

 private:
  std::map<PairKey, DecidedPair> pairs_;
  bool damaged_ = false;
};
