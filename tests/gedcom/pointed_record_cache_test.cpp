#include "gedcom/pointed_record_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gedcom/node_tree.h"
#include "gedcom/record_reader.h"
#include "gedlib/memory_pool.h"

namespace {

// The tree as GEDCOM lines, each link checked on the way: a copy must be a tree of its own.
std::string lines_of(const GedNode* node, int level = 0) {
  std::string lines;
  for (; node != nullptr; node = node->next_sibling) {
    lines += std::to_string(level) + " " + node->text + "\n";
    for (const GedNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
      if (child->parent != node) lines += "(child without its parent)\n";
    }
    lines += lines_of(node->first_child, level + 1);
    if (level == 0) break;  // a record's root has no siblings of its own
  }
  return lines;
}

class PointedRecordCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { pool_select(pool_create(4000, sizeof(GedNode))); }
  void TearDown() override { pool_destroy(); }

  // The first record of the text, read as the conversion reads it.
  static GedNode* read(const std::string& text) {
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    std::int16_t status = 0;
    GedNode* root = ged_read_record(file, &status, kPointedRecordBuffer);
    std::fclose(file);
    return root;
  }
};

constexpr char kFamily[] =
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1 MAY 1900\n2 PLAC Linz, Österreich\n1 CHIL @I3@\n1 CHIL @I4@\n";

TEST_F(PointedRecordCacheTest, ACopyIsTheRecordKeptAndATreeOfItsOwn) {
  PointedRecordCache cache(1 << 20);
  const GedNode* original = read(kFamily);
  ASSERT_NE(original, nullptr);
  const std::string expected = lines_of(original);
  cache.keep("@F1@", original);
  pool_reset();  // the record read is gone; the kept one is not

  GedNode* copy = cache.copy("@F1@");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(lines_of(copy), expected);
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(copy->next_sibling, nullptr);
  // The walk hangs records under a copy and lets it go: the next copy is as kept.
  ged_add_child(ged_find(copy, "HUSB", 1), ged_new_node_copy("INDI", nullptr, nullptr), 1);
  EXPECT_EQ(lines_of(cache.copy("@F1@")), expected);
  EXPECT_EQ(cache.copy("@F2@"), nullptr);
  EXPECT_EQ(cache.copy("@F1"), nullptr);  // the pointer's exact text is the key
  EXPECT_EQ(cache.hits(), 2u);
  EXPECT_EQ(cache.misses(), 2u);
}

TEST_F(PointedRecordCacheTest, StaysWithinItsBoundLettingTheLeastRecentlyUsedGo) {
  const std::string record = "0 @X@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n";
  PointedRecordCache probe(1 << 20);
  probe.keep("@I1@", read(record));
  const std::size_t one = probe.bytes();

  PointedRecordCache cache(one * 2 + one / 2);  // room for two
  cache.keep("@I1@", read(record));
  cache.keep("@I2@", read(record));
  ASSERT_NE(cache.copy("@I1@"), nullptr);  // @I1@ is now the more recently used
  cache.keep("@I3@", read(record));
  EXPECT_NE(cache.copy("@I1@"), nullptr);
  EXPECT_EQ(cache.copy("@I2@"), nullptr);
  EXPECT_NE(cache.copy("@I3@"), nullptr);
  EXPECT_LE(cache.bytes(), one * 2 + one / 2);

  // Many more than fit: the bound holds, and the newest are there.
  for (int i = 10; i < 500; ++i) cache.keep("@I" + std::to_string(i) + "@", read(record));
  EXPECT_LE(cache.bytes(), one * 2 + one / 2);
  EXPECT_NE(cache.copy("@I499@"), nullptr);
  EXPECT_NE(cache.copy("@I498@"), nullptr);
  EXPECT_EQ(cache.copy("@I497@"), nullptr);

  // Records come and go in their thousands: every one the bound leaves is still found, and
  // those are the newest.
  const auto pointer = [](int i) { return "@I" + std::to_string(1000 + i) + "@"; };  // all of one length
  PointedRecordCache probe_long(1 << 20);
  probe_long.keep(pointer(0), read(record));
  PointedRecordCache hundred(probe_long.bytes() * 100);
  for (int i = 0; i < 3000; ++i) hundred.keep(pointer(i), read(record));
  int found = 0;
  for (int i = 2999; i >= 0 && hundred.copy(pointer(i)) != nullptr; --i) ++found;
  EXPECT_EQ(found, 100);
  for (int i = 0; i < 2900; ++i) EXPECT_EQ(hundred.copy(pointer(i)), nullptr) << i;

  PointedRecordCache small(one - 1);  // a record larger than the whole bound is not kept
  small.keep("@I1@", read(record));
  EXPECT_EQ(small.copy("@I1@"), nullptr);
  EXPECT_EQ(small.bytes(), 0u);
}

}  // namespace
