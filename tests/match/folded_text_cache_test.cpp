/*
 * Checks FoldedTextCache with a fold function that upper-cases ASCII and counts its calls in
 * g_folds. Each text of up to kLongestText bytes is folded once until clear(), two texts sharing a
 * slot both come back right, and longer texts are folded on every call.
 */
#include "match/folded_text_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Upper {
  std::string text;
};

// Counted by fold_upper; tests that read it zero it after building the cache.
int g_folds = 0;

void fold_upper(std::string_view text, Upper* folded) {
  ++g_folds;
  folded->text.assign(text);
  for (char& c : folded->text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

using Cache = FoldedTextCache<Upper>;

TEST(FoldedTextCache, FoldsEachTextOnce) {
  Cache cache(&fold_upper);
  g_folds = 0;
  const Upper* a;
  const Upper* b;
  cache.fold_pair("johann", "maria", &a, &b);
  EXPECT_EQ(a->text, "JOHANN");
  EXPECT_EQ(b->text, "MARIA");
  cache.fold_pair("maria", "johann", &a, &b);
  cache.fold_pair("johann", "johann", &a, &b);
  EXPECT_EQ(a, b);
  // Only the first call folded: "johann" and "maria" once each, so 2.
  EXPECT_EQ(g_folds, 2);
  cache.clear();
  cache.fold_pair("maria", "johann", &a, &b);
  // clear() forgot both texts, so they fold again: 2 + 2 = 4.
  EXPECT_EQ(g_folds, 4);
}

TEST(FoldedTextCache, TwoTextsOfOneSlotAreBothRight) {
  const std::string first = "name0";
  std::string second;
  // Counts up from "name1" until a text lands in the slot of "name0"; the loop stops only when one
  // is found.
  for (int i = 1; second.empty(); ++i) {
    const std::string candidate = "name" + std::to_string(i);
    if (Cache::slot_of(candidate) == Cache::slot_of(first)) second = candidate;
  }
  const std::string second_folded = "NAME" + second.substr(4);
  Cache cache(&fold_upper);
  const Upper* a;
  const Upper* b;
  for (int round = 0; round < 2; ++round) {
    cache.fold_pair(first, second, &a, &b);
    EXPECT_EQ(a->text, "NAME0");
    EXPECT_EQ(b->text, second_folded);
    cache.fold_pair(second, first, &a, &b);
    EXPECT_EQ(a->text, second_folded);
    EXPECT_EQ(b->text, "NAME0");
  }
}

TEST(FoldedTextCache, LongTextsAreFoldedEveryTime) {
  Cache cache(&fold_upper);
  const std::string longer(Cache::kLongestText + 1, 'x');
  g_folds = 0;
  const Upper* a;
  const Upper* b;
  cache.fold_pair(longer, "y", &a, &b);
  cache.fold_pair(longer, "y", &a, &b);
  EXPECT_EQ(a->text, std::string(Cache::kLongestText + 1, 'X'));
  EXPECT_EQ(b->text, "Y");
  // The long text folded on both calls and "y" only once: 2 + 1 = 3.
  EXPECT_EQ(g_folds, 3);
}

}  // namespace
