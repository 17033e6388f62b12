/*
 * Exercises the node tree helpers: reading a line's id, tag and value, adding and detaching nodes,
 * rewriting an id, finding lines by tag path and walking a tree. Each test builds its nodes in a
 * pool selected in SetUp and destroyed whole in TearDown, so no node is freed alone. children
 * lists a node's children and marks any whose parent link does not point back.
 */
#include "gedcom/node_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "gedlib/memory_pool.h"

namespace {

// Node trees in a pool of their own for each test.
class NodeTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { pool_select(pool_create(2000, sizeof(GedNode))); }
  void TearDown() override { pool_destroy(); }

  static GedNode* node(const char* text) { return ged_new_node_copy(text, nullptr, nullptr); }

  static std::string children(const GedNode* parent) {
    std::string tags;
    for (GedNode* child = parent->first_child; child != nullptr; child = child->next_sibling) {
      if (child->parent != parent) tags += "!";  // a child that does not know its parent
      tags += child->text;
      tags += " ";
    }
    return tags;
  }
};

TEST_F(NodeTreeTest, AccessToIdTagAndValue) {
  GedNode* line = node("  @I12@   NAME  John /Smith/ ");
  // Each accessor skips leading blanks and returns a pointer into the text, so trailing blanks
  // stay; a line with no id, such as TRLR, gives a null id and an empty value.
  EXPECT_STREQ(ged_xref(line), "@I12@   NAME  John /Smith/ ");
  EXPECT_STREQ(ged_tag(line), "NAME  John /Smith/ ");
  EXPECT_STREQ(ged_value(line), "John /Smith/ ");
  GedNode* bare = node("TRLR");
  EXPECT_EQ(ged_xref(bare), nullptr);
  EXPECT_STREQ(ged_value(bare), "");
  EXPECT_EQ(ged_tag(nullptr), nullptr);
  EXPECT_EQ(ged_text(nullptr), nullptr);
}

TEST_F(NodeTreeTest, AddingChildrenAndSiblings) {
  GedNode* parent = node("INDI");
  ged_add_child(parent, node("B"), 1);  // no children yet: any position
  // A node made with a sibling brings it along: adding "A" with "A2" behind it inserts both.
  ged_add_child(parent, ged_new_node_copy("A", nullptr, node("A2")), 1);
  ged_add_child(parent, node("Z"), -1);
  // Before this call the children are A A2 B Z, so position 4 puts C after B; -1 appends at the
  // end.
  ged_add_child(parent, node("C"), 4);  // behind the third child
  EXPECT_EQ(children(parent), "A A2 B C Z ");
  // Position 0 appends the chain behind the last sibling and returns its last node, Y.
  GedNode* last = ged_add_sibling(parent->first_child, ged_new_node_copy("X", nullptr, node("Y")), 0);
  EXPECT_STREQ(last->text, "Y");
  EXPECT_EQ(children(parent), "A A2 B C Z X Y ");
  // A null sibling at position 2 keeps the first two nodes and cuts off the rest; a null child
  // clears them all.
  ged_add_sibling(parent->first_child, nullptr, 2);  // cuts off the siblings behind A2
  EXPECT_EQ(children(parent), "A A2 ");
  ged_add_child(parent, nullptr, 1);
  EXPECT_EQ(parent->first_child, nullptr);
  EXPECT_EQ(ged_add_child(nullptr, node("x"), 1), nullptr);
}

TEST_F(NodeTreeTest, DetachingASubtree) {
  GedNode* root = node("INDI");
  GedNode* name = ged_add_child(root, node("NAME"), 1);
  ged_add_child(name, node("GIVN"), 1);
  GedNode* sex = ged_add_child(root, node("SEX"), -1);
  ged_add_child(root, node("BIRT"), -1);
  // The returned node is the tree's root, even for GIVN, whose parent is NAME.
  EXPECT_EQ(ged_detach(ged_first_child(name)), root);
  EXPECT_EQ(ged_detach(sex), root);
  EXPECT_EQ(children(root), "NAME BIRT ");
  EXPECT_EQ(sex->parent, nullptr);
  EXPECT_EQ(sex->next_sibling, nullptr);
  EXPECT_EQ(ged_detach(root), nullptr);  // no parent
}

TEST_F(NodeTreeTest, SettingAnId) {
  GedNode* plain = node("SUBM");
  EXPECT_STREQ(ged_set_xref(plain, "@S1@"), "@S1@ SUBM");
  EXPECT_EQ(plain->text_length, 9);
  char text[] = "@LONGER@ INDI value";
  GedNode* in_place = ged_new_node(text, nullptr, nullptr);
  // ged_new_node keeps the caller's array, and the shorter id is written into it in place; a
  // longer id, as next, yields new text.
  EXPECT_EQ(ged_set_xref(in_place, "@I9@"), text);  // rewritten where it stands
  EXPECT_STREQ(text, "@I9@ INDI value");
  GedNode* shorter = node("@I1@ INDI");
  EXPECT_STREQ(ged_set_xref(shorter, "@I1234@"), "@I1234@ INDI");
  EXPECT_EQ(ged_set_xref(node("@I1@ "), "@I2@"), nullptr);  // no tag
}

TEST_F(NodeTreeTest, FindingWords) {
  GedNode* root = node("INDI");
  ged_add_child(root, node("NAME Ann"), -1);
  GedNode* birth = ged_add_child(root, node("BIRT"), -1);
  ged_add_child(birth, node("DATE 1851"), -1);
  ged_add_child(root, node("NAME Anna"), -1);
  EXPECT_STREQ(ged_text(ged_find(root, "NAME", 1)), "NAME Ann");
  // The number picks the nth match; "BIRT DATE" descends one word per level, a null path yields
  // the root and an empty one nothing.
  EXPECT_STREQ(ged_text(ged_find(root, "NAME", 2)), "NAME Anna");
  EXPECT_STREQ(ged_text(ged_find(root, "BIRT DATE", 1)), "DATE 1851");
  EXPECT_EQ(ged_find(root, "DEAT", 1), nullptr);
  EXPECT_EQ(ged_find(root, nullptr, 1), root);
  EXPECT_EQ(ged_find(root, "", 1), nullptr);

  // 0 means the first words are equal, with a blank or tab ending a word; a prefix or null gives
  // 1.
  EXPECT_EQ(ged_same_word("NAME John", "NAME\tJo"), 0);
  EXPECT_EQ(ged_same_word("NAM", "NAME"), 1);
  EXPECT_EQ(ged_same_word("expand", "expandSpouse"), 1);
  EXPECT_EQ(ged_same_word(nullptr, "x"), 1);
  char word[] = "setVariables and more";
  ged_cut_word(word);
  EXPECT_STREQ(word, "setVariables");
}

// Nonzero continues the walk; 0 at the DATE line stops it, and ged_traverse returns that node, so
// DEAT is never seen. Levels count up from the 3 passed in.
int stop_at_date(int level, GedNode* node, void* seen, void*) {
  *static_cast<std::string*>(seen) += std::to_string(level) + node->text + " ";
  return std::string(node->text).rfind("DATE", 0) != 0;
}

TEST_F(NodeTreeTest, TraversalVisitsInPreOrderAndStopsWhenAsked) {
  GedNode* root = node("INDI");
  GedNode* birth = ged_add_child(root, node("BIRT"), -1);
  GedNode* date = ged_add_child(birth, node("DATE 1851"), -1);
  ged_add_child(root, node("DEAT"), -1);
  std::string seen;
  EXPECT_EQ(ged_traverse(root, 3, 0, stop_at_date, &seen, nullptr), date);
  EXPECT_EQ(seen, "3INDI 4BIRT 5DATE 1851 ");
}

}  // namespace
