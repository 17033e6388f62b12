// The pairs of the last compare as the review shows them: read from the evidence file (Out.tsv),
// with the decisions made since, in one of three orders, narrowed by a search for a name. A
// decision is written to the decisions file at once, so that it outlives the program; the next
// compare leaves out the pairs decided "Not same". Until then such a pair stays in the list, marked,
// so that the user can change their mind.
//
// Nothing here draws: the review window (pair_review_window.h) shows the list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "match/pair_decisions.h"
#include "match/pair_evidence.h"
#include "match/pair_export.h"
#include "match/pair_review.h"

inline constexpr const char kNoPairsFileText[] = "No pairs to review: run a compare first.";
inline constexpr const char kNoPairsText[] = "No pairs to review: the last compare reported none.";

class PairReviewList {
 public:
  // Reads the pairs. False with *error when there are none to review: the file is missing
  // (kNoPairsFileText) or is not an evidence file (its reader's message).
  bool loadPairs(const std::string& evidence_path, std::string* error);
  // Reads the decisions file and takes each pair's decision from it. False with *error when the
  // file is damaged: the pairs keep the decisions the compare found, and no decision can be made
  // (canDecide() is false), so that the damaged file is never written over.
  bool loadDecisions(const std::string& decisions_path, std::string* error);

  bool canDecide() const { return decisionsLoaded; }
  const std::string& decisionsError() const { return decisionsProblem; }

  std::size_t pairCount() const { return pairs.size(); }
  const PairEvidence& pair(std::size_t place) const { return pairs[place]; }

  // The places of the pairs shown, in the order, holding the searched text.
  const std::vector<std::size_t>& shown() const { return shownPlaces; }
  // The row of a pair among those shown; nullopt when the search hides it.
  std::optional<std::size_t> rowOf(std::size_t place) const;

  PairOrder order() const { return currentOrder; }
  // Score, then name, then birth date, then score again.
  void nextOrder();
  const std::string& search() const { return searchText; }
  void setSearch(const std::string& text);

  // "12 pairs by score", "3 of 12 pairs by name".
  std::string heading() const;

  // Records the decision about the pair and writes the decisions file. False with *error when it
  // cannot be written (or may not be: canDecide()); the pair keeps its decision then.
  bool decide(std::size_t place, Decision decision, std::string* error);

  // The first row after the row whose pair is undecided, going on from the top; nullopt when every
  // shown pair is decided.
  std::optional<std::size_t> nextUndecidedRow(std::size_t row) const;

  // The pairs as an export holds them: every pair not decided "Not same", with its decision, in
  // the report's order, as kinfold-cli exports them after a compare.
  std::vector<PairEvidence> exportedPairs() const;
  // Writes them in the format to the file, under a staged name renamed into place when whole: a
  // failed export leaves the file that was there. False with *error naming the file and why.
  bool exportTo(ExportFormat format, const std::string& path, std::string* error) const;

 private:
  void refreshShown();

  std::vector<PairEvidence> pairs;
  PairDecisions decisions;
  std::string decisionsPath;
  bool decisionsLoaded = false;
  std::string decisionsProblem;
  PairOrder currentOrder = PairOrder::by_score;
  std::string searchText;
  std::vector<std::size_t> shownPlaces;
};
