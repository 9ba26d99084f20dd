/*
 * Checks which nodes and which times a run counts. A node list is one string in which a 0xFE byte
 * opens the text and another closes each entry, so a name matches as a whole entry or not at all.
 * list_of builds such lists through the reset and append calls, and the selection test puts them
 * into a RunConfig beside the flags that switch them on.
 */
#include "config/run_config.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tavrin {
namespace {

// The reset comes before the first append because it writes the opening 0xFE that the entries
// follow. With no values the result is that one byte.
NodeList list_of(const std::vector<std::string>& values) {
  NodeList list;
  node_list_reset(list);
  for (const std::string& value : values) node_list_append(list, value);
  return list;
}

TEST(NodeListTest, ByteForm) {
  EXPECT_EQ(list_of({}).text, "\xFE");
  EXPECT_EQ(list_of({"NODE1", "HUB2"}).text,
            "\xFE"
            "NODE1"
            "\xFE"
            "HUB2"
            "\xFE");
  EXPECT_EQ(list_of({"node1", "Hub2"}).text,
            "\xFE"
            "NODE1"
            "\xFE"
            "HUB2"
            "\xFE");
  // Only a to z are raised; the bytes around them and above 0x7F stay.
  EXPECT_EQ(list_of({"`az{@AZ["}).text,
            "\xFE"
            "`AZ{@AZ["
            "\xFE");
  EXPECT_EQ(list_of({"\xE9t\xE9-1\t"}).text,
            "\xFE"
            "\xE9T\xE9-1\t"
            "\xFE");
  // Empty and repeated names are kept as entries: "" adds just its closing byte, which gives FE FE
  // A FE FE A FE. The literals are split because a hex escape would take a following A as another
  // digit.
  EXPECT_EQ(list_of({"", "A", "", "A"}).text,
            "\xFE\xFE"
            "A"
            "\xFE\xFE"
            "A"
            "\xFE");

  NodeList list = list_of({"ALPHA"});
  node_list_reset(list);
  EXPECT_EQ(list.text, "\xFE");
}

TEST(NodeListTest, ContainsWholeEntriesOnly) {
  struct Case {
    std::vector<std::string> entries;
    std::string name;
    bool found;
  };
  // An empty name needs two neighbouring 0xFE bytes, which {""} has and {} has not. With NODE12
  // stored before NODE1, a lookup of NODE1 must go on past the partial match. Case is not folded
  // here, so node1 misses the stored NODE1.
  const Case cases[] = {
      {{"NODE1"}, "NODE1", true},
      {{"NODE1"}, "node1", false},
      {{"NODE1"}, "NODE", false},
      {{"NODE1"}, "NODE12", false},
      {{"NODE1"}, "ODE1", false},
      {{"NODE1"}, "", false},
      {{"NODE12", "NODE1"}, "NODE1", true},
      {{"NODE1", "NODE12"}, "NODE12", true},
      {{"A", "B", "C"}, "B", true},
      {{"A", "B", "C"}, "C", true},
      {{"AB"}, "B", false},
      {{"NODE-1"}, "NODE", false},
      {{"NODE1", ""}, "", true},
      {{"", "NODE1"}, "", true},
      {{""}, "", true},
      {{}, "", false},
      {{}, "NODE1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_list_contains(list_of(c.entries), c.name), c.found)
        << '"' << c.name << '"' << " in a list of " << c.entries.size();
  }
  EXPECT_FALSE(node_list_contains(NodeList{}, ""));
  EXPECT_FALSE(node_list_contains(NodeList{}, "NODE1"));
}

TEST(NodeListTest, HasNoCapacityLimit) {
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) names.push_back("NODE" + std::to_string(1000 + i));
  const NodeList list = list_of(names);
  // One opening byte, then 500 entries of eight name bytes and a closing byte each: 1 + 4500 =
  // 4501.
  EXPECT_EQ(list.text.size(), 1 + 500 * 9u);
  for (const std::string& name : names) EXPECT_TRUE(node_list_contains(list, name)) << name;
  EXPECT_FALSE(node_list_contains(list, "NODE1500"));
}

TEST(RunConfigTest, NodeSelected) {
  RunConfig defaults;
  for (const char* name : {"", "ALPHA", "alpha", "\xFE"})
    EXPECT_TRUE(node_selected(defaults, name));

  struct Case {
    bool include_on;
    std::vector<std::string> include;
    bool exclude_on;
    std::vector<std::string> exclude;
    std::string name;
    bool selected;
  };
  // An include list that is on but empty selects nothing, while an empty exclude list rejects
  // nothing. With both on, a name must pass both, so BETA, present in each, is left out.
  const Case cases[] = {
      {true, {}, false, {}, "ALPHA", false},
      {true, {}, false, {}, "", false},
      {true, {"ALPHA"}, false, {}, "ALPHA", true},
      {true, {"ALPHA"}, false, {}, "alpha", false},
      {true, {"ALPHA"}, false, {}, "BETA", false},
      {false, {}, true, {"ALPHA"}, "ALPHA", false},
      {false, {}, true, {"ALPHA"}, "alpha", true},
      {false, {}, true, {"ALPHA"}, "BETA", true},
      {false, {}, true, {}, "ALPHA", true},
      {true, {"ALPHA", "BETA"}, true, {"BETA"}, "ALPHA", true},
      {true, {"ALPHA", "BETA"}, true, {"BETA"}, "BETA", false},
      {true, {"ALPHA", "BETA"}, true, {"BETA"}, "GAMMA", false},
      // Lists whose flag is off are not looked at.
      {false, {"ALPHA"}, false, {"BETA"}, "BETA", true},
      {false, {"ALPHA"}, false, {"BETA"}, "GAMMA", true},
  };
  for (const Case& c : cases) {
    RunConfig config;
    config.include_on = c.include_on;
    config.include_list = list_of(c.include);
    config.exclude_on = c.exclude_on;
    config.exclude_list = list_of(c.exclude);
    EXPECT_EQ(node_selected(config, c.name), c.selected)
        << c.name << " include_on " << c.include_on << " exclude_on " << c.exclude_on;
  }
}

TEST(RunConfigTest, InDateRange) {
  struct Case {
    Timestamp begin;
    Timestamp end;
    Timestamp t;
    bool in;
  };
  // Both bounds are inclusive: 100..200 takes 100 and 200 but not 99 or 201. A bound of 0 or less
  // is no bound, so begin -5 still lets -10 in.
  const Case cases[] = {
      {0, 0, 0, true},       {0, 0, INT_MIN, true},  {0, 0, INT_MAX, true},
      {100, 0, 99, false},   {100, 0, 100, true},    {100, 0, INT_MAX, true},
      {0, 200, 200, true},   {0, 200, 201, false},   {0, 200, INT_MIN, true},
      {100, 200, 99, false}, {100, 200, 100, true},  {100, 200, 150, true},
      {100, 200, 200, true}, {100, 200, 201, false}, {100, 100, 100, true},
      {-5, 0, -10, true},    {0, -5, 10, true},
  };
  for (const Case& c : cases) {
    RunConfig config;
    config.begin = c.begin;
    config.end = c.end;
    EXPECT_EQ(in_date_range(config, c.t), c.in) << c.begin << ".." << c.end << " at " << c.t;
  }
}

}  // namespace
}  // namespace tavrin
