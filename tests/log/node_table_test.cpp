/*
 * Checks how a node table hands out its 200 slots: a name not met before takes the next unused
 * slot, and a known name gets its old slot back. Most tests go through a fixture that resets its
 * table first and adds names through one helper; one test uses a table straight from its
 * constructor. A reset forgets the names but leaves the numbers in the slots.
 */
#include "log/node_table.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal_error.h"

namespace tavrin {
namespace {

// Starting at 1000 keeps the names distinct and equally long: slot 0 gets N1000 and slot 199 gets
// N1199.
std::string numbered_name(std::size_t i) { return "N" + std::to_string(1000 + i); }

class NodeTableTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_node_table(table); }

  int add(std::string_view name, std::int64_t line = 1) {
    return find_or_add_node(table, name, line);
  }

  // Stores 200 distinct names, slot i holding numbered_name(i).
  void fill() {
    // A failed ASSERT_EQ returns only from this helper, so the calling test would carry on with a
    // partly filled table.
    for (std::size_t i = 0; i < k_node_slots; ++i)
      ASSERT_EQ(add(numbered_name(i)), static_cast<int>(i));
  }

  NodeTable table;
};

TEST_F(NodeTableTest, ResetEmptiesEverySlotAndKeepsTheNumbers) {
  for (std::size_t slot = 0; slot < k_node_slots; ++slot) {
    EXPECT_TRUE(table[slot].empty()) << slot;
    EXPECT_EQ(table[slot].name, std::string(8, '\xFE'));
    EXPECT_EQ(table[slot].times_on, 0u);
    EXPECT_EQ(table[slot].connect_seconds, 0);
    EXPECT_EQ(table[slot].bytes_received, 0.0);
  }
  EXPECT_EQ(table.size(), 0u);

  // Amounts charged to slot 0 before it is named stay with it.
  table[0].bytes_sent = 40.0;
  reset_node_table(table);
  EXPECT_TRUE(table[0].empty());
  EXPECT_EQ(table[0].bytes_sent, 40.0);
  EXPECT_EQ(add("ALPHA"), 0);
  EXPECT_EQ(table[0].bytes_sent, 40.0);
}

TEST(NodeTable, EmptyWhenBuilt) {
  NodeTable table;
  for (std::size_t slot = 0; slot < k_node_slots; ++slot) EXPECT_TRUE(table[slot].empty()) << slot;
  EXPECT_EQ(table.size(), 0u);
  // The filler text that an unused slot shows as its name must not be found as if it were a stored
  // name.
  EXPECT_EQ(table.find(std::string(8, '\xFE')), -1);
  EXPECT_EQ(find_or_add_node(table, "ALPHA", 1), 0);
  EXPECT_EQ(find_or_add_node(table, "BETA", 1), 1);
  EXPECT_EQ(table.find("ALPHA"), 0);
  EXPECT_TRUE(table[2].empty());
}

TEST_F(NodeTableTest, NamesTakeSlotsInOrderOfFirstAppearance) {
  struct Step {
    const char* name;
    int slot;
  };
  // Case matters, and the empty string is a name like any other: it takes slot 3 and is found
  // there again.
  const Step steps[] = {
      {"BETA", 0},  {"ALPHA", 1}, {"BETA", 0},   {"alpha", 2}, {"", 3},
      {"ALPHA", 1}, {"", 3},      {"ALPHA1", 4}, {"ALPH", 5},  {"alpha", 2},
  };
  for (const Step& step : steps) EXPECT_EQ(add(step.name), step.slot) << '"' << step.name << '"';
  EXPECT_EQ(table.size(), 6u);
  const char* names[] = {"BETA", "ALPHA", "alpha", "", "ALPHA1", "ALPH"};
  for (std::size_t slot = 0; slot < 6; ++slot) EXPECT_EQ(table[slot].name, names[slot]);
  EXPECT_TRUE(table[6].empty());

  // Names that share their first 8 bytes, or differ only by a NUL byte, are
  // still different names.
  EXPECT_EQ(add("ABCDEFGH1"), 6);
  EXPECT_EQ(add("ABCDEFGH2"), 7);
  EXPECT_EQ(add("ABCDEFGH"), 8);
  EXPECT_EQ(add(std::string_view("ALPH\0", 5)), 9);
  EXPECT_EQ(add("ABCDEFGH2"), 7);
  EXPECT_EQ(add("ALPH"), 5);
}

TEST_F(NodeTableTest, TwoHundredNamesFitAndTheNextIsFatal) {
  fill();
  EXPECT_EQ(table[199].name, numbered_name(199));
  EXPECT_EQ(table.size(), 200u);

  for (std::size_t i = 0; i < k_node_slots; ++i)
    EXPECT_EQ(add(numbered_name(i)), static_cast<int>(i));
  try {
    add("NEWNODE", 70123);
    FAIL() << "a 201st name was stored";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), ErrorCode::TooManyNodes);
    EXPECT_EQ(error.line_number(), 70123);
  }
  // The empty name was never stored in this test, so it counts as new and a full table refuses it
  // too.
  EXPECT_THROW(add(""), FatalError);
  EXPECT_EQ(table.size(), 200u);
  EXPECT_EQ(add(numbered_name(0)), 0);
  EXPECT_EQ(add(numbered_name(199)), 199);
}

TEST_F(NodeTableTest, ResetForgetsTheNames) {
  fill();
  reset_node_table(table);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(add("X"), 0);
  // This name held slot 0 before the reset; it now follows X into slot 1, so a leftover lookup
  // entry would show up here.
  EXPECT_EQ(add(numbered_name(0)), 1);
  EXPECT_EQ(add(numbered_name(199)), 2);
}

}  // namespace
}  // namespace tavrin
