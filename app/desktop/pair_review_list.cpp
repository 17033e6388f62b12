/*
 * Keeps the pairs of the last compare in memory, with the order and search that pick the rows
 * shown, and writes decisions and exports to disk. loadPairs must come before loadDecisions, which
 * copies each loaded pair's decision from the file. Every change of pairs, order or search
 * rebuilds shownPlaces, the list of indexes into pairs that rows map through. A failed decisions
 * load leaves decisionsLoaded false, and decide then refuses with the stored problem.
 */
#include "app/desktop/pair_review_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/database_files.h"

namespace {

// Loops over short writes and retries when a signal interrupts the write; a write of zero bytes
// counts as a failure, so the loop cannot spin.
bool writeAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool PairReviewList::loadPairs(const std::string& evidence_path, std::string* error) {
  // Cleared first, so a failed load leaves no pairs and an empty shown list.
  pairs.clear();
  if (!regular_file_exists(evidence_path)) {
    *error = kNoPairsFileText;
    refreshShown();
    return false;
  }
  const bool read = read_evidence_file(evidence_path, &pairs, error);
  if (!read) pairs.clear();
  refreshShown();
  return read;
}

bool PairReviewList::loadDecisions(const std::string& decisions_path, std::string* error) {
  // The path is kept even when the load fails, and the problem is kept so that each later decide
  // can report it.
  decisionsPath = decisions_path;
  decisionsLoaded = decisions.load(decisions_path, error);
  if (!decisionsLoaded) {
    decisionsProblem = *error;
    return false;
  }
  decisionsProblem.clear();
  for (PairEvidence& pair : pairs) pair.decision = decisions.find(pair.key);
  return true;
}

std::optional<std::size_t> PairReviewList::rowOf(std::size_t place) const {
  // A linear search: a place missing from shownPlaces is hidden by the search.
  for (std::size_t row = 0; row < shownPlaces.size(); ++row) {
    if (shownPlaces[row] == place) return row;
  }
  return std::nullopt;
}

void PairReviewList::nextOrder() {
  switch (currentOrder) {
    case PairOrder::by_score: currentOrder = PairOrder::by_name; break;
    case PairOrder::by_name: currentOrder = PairOrder::by_birth_date; break;
    case PairOrder::by_birth_date: currentOrder = PairOrder::by_score; break;
  }
  refreshShown();
}

void PairReviewList::setSearch(const std::string& text) {
  searchText = text;
  refreshShown();
}

void PairReviewList::refreshShown() {
  shownPlaces.clear();
  // pairs_in_order gives indexes into pairs, and only those whose names hold the search text are
  // kept, in that order.
  for (const std::size_t place : pairs_in_order(pairs, currentOrder)) {
    if (pair_names_hold(pairs[place], searchText)) shownPlaces.push_back(place);
  }
}

std::string PairReviewList::heading() const {
  std::string text;
  if (shownPlaces.size() != pairs.size()) text = std::to_string(shownPlaces.size()) + " of ";
  // One pair reads "1 pair".
  text += std::to_string(pairs.size()) + (pairs.size() == 1 ? " pair" : " pairs");
  return text + " by " + pair_order_name(currentOrder);
}

bool PairReviewList::decide(std::size_t place, Decision decision, std::string* error) {
  if (!decisionsLoaded) {
    *error = decisionsProblem;
    return false;
  }
  PairEvidence& chosen = pairs[place];
  // The pair's decision before the change is kept so that it can be put back in memory if the save
  // fails. This keeps the in-memory decisions equal to the file.
  const DecidedPair before{chosen.key, chosen.decision, person_name(chosen.your_person),
                           person_name(chosen.their_person)};
  DecidedPair after = before;
  after.decision = decision;
  decisions.set(after);
  if (!decisions.save(decisionsPath, error)) {
    decisions.set(before);
    return false;
  }
  // The pair takes the new decision only once the file holds it.
  chosen.decision = decision;
  return true;
}

std::optional<std::size_t> PairReviewList::nextUndecidedRow(std::size_t row) const {
  const std::size_t count = shownPlaces.size();
  // Steps through every shown row once, wrapping round and ending on the given row itself. With 4
  // rows and row 2, the rows tried are 3, 0, 1 and 2. With no rows shown, the loop does not run,
  // so there is no modulo by zero.
  for (std::size_t step = 1; step <= count; ++step) {
    const std::size_t candidate = (row + step) % count;
    if (pairs[shownPlaces[candidate]].decision == Decision::undecided) return candidate;
  }
  return std::nullopt;
}

std::vector<PairEvidence> PairReviewList::exportedPairs() const {
  std::vector<PairEvidence> kept;
  for (const PairEvidence& pair : pairs) {
    // Same, Unsure and undecided pairs are all kept.
    if (pair.decision != Decision::not_same) kept.push_back(pair);
  }
  return kept;
}

bool PairReviewList::exportTo(ExportFormat format, const std::string& path, std::string* error) const {
  const std::string text = export_pairs(exportedPairs(), format);
  const std::string staged = path + ".new";
  // O_TRUNC overwrites any staged file left over from an earlier attempt; the 0666 mode is then
  // narrowed by the umask.
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot write " + staged + ": " + std::strerror(errno);
    return false;
  }
  // fsync puts the data on disk before the rename makes it the file.
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  // close can change errno, so the write or fsync error is saved first; when the writing
  // succeeded, the close error is the one reported.
  const int saved_errno = errno;
  if (::close(fd) != 0 || !written) {
    *error = "cannot write " + staged + ": " + std::strerror(written ? errno : saved_errno);
    std::remove(staged.c_str());
    return false;
  }
  // On POSIX, rename replaces an existing file at path in a single step, so readers see either the
  // old export or the whole new one.
  if (std::rename(staged.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(staged.c_str());
    return false;
  }
  return true;
}
