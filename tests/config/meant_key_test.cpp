#include "config/meant_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tavrin {
namespace {

TEST(KeyMeantBy, Table) {
  struct Case {
    const char* line;
    const char* key;  // empty: an ordinary comment or a key line
    const char* written;
  };
  const Case cases[] = {
      // Blanks in front of the key or around its '='.
      {"exclude = HARBOR\n", "exclude=", "exclude ="},
      {"exclude =HARBOR\n", "exclude=", "exclude ="},
      {"  dollars=100\n", "dollars=", "  dollars="},
      {"\tInclude=ALPHA\n", "include=", "\tInclude="},
      {"ENDDATE\t=03/01/92\n", "enddate=", "ENDDATE\t="},
      // One letter wrong, missing or added, in any letter case.
      {"begindat=03/01/92\n", "begindate=", "begindat="},
      {"begindatee=03/01/92\n", "begindate=", "begindatee="},
      {"BegunDate=03/01/92\n", "begindate=", "BegunDate="},
      {"dollar=100\n", "dollars=", "dollar="},
      {"endate=03/07/92\n", "enddate=", "endate="},
      {"xinclude=ALPHA\n", "include=", "xinclude="},
      {"includes = ALPHA\n", "include=", "includes ="},
      {"  excluse=BETA\n", "exclude=", "  excluse="},
      // Ordinary comments and lines that are keys.
      {"exclude=HARBOR\n", "", ""},
      {"; include=ALPHA\n", "", ""},
      {"# dollars=5\n", "", ""},
      {"Count only these: include=ALPHA\n", "", ""},
      {"Dollars: 250\n", "dollars=", "Dollars:"},
      {"Include the nodes below = all\n", "", ""},
      {"exclusion=HARBOR\n", "", ""},
      {"inclde = x\n", "include=", "inclde ="},
      // Two neighbours swapped, two letters off, a ':' or a blank for the
      // '=', the key word as two words or cut short, a byte-order mark.
      {"incldue=ALPHA\n", "include=", "incldue="},
      {"exlcude=HARBOR\n", "exclude=", "exlcude="},
      {"dollras=250\n", "dollars=", "dollras="},
      {"begindtae=03/02/92\n", "begindate=", "begindtae="},
      {"bigendate=03/02/92\n", "begindate=", "bigendate="},
      {"exclude:HARBOR\n", "exclude=", "exclude:"},
      {"enddate:03/04/92\n", "enddate=", "enddate:"},
      {"exclude HARBOR\n", "exclude=", "exclude HARBOR"},
      {"exlude  HARBOR \r\n", "exclude=", "exlude  HARBOR"},
      {"exlcude HARBOR\n", "exclude=", "exlcude HARBOR"},  // a swap counts one
      {"end date=03/04/92\n", "enddate=", "end date="},
      {"Begin Date = 03/02/92\n", "begindate=", "Begin Date ="},
      {"Begin = 3/2/92\n", "begindate=", "Begin ="},
      {"\xEF\xBB\xBFinclude=ALPHA\n", "include=", "include="},
      // ... but not two letters off before a blank, nor a sentence.
      {"incldeu HARBOR\n", "", ""},
      {"exclude HARBOR and CEDAR\n", "", ""},
      {"Exclude the nodes below.\n", "", ""},
      {"Endless: x\n", "", ""},
      {"Include: the nodes below\n", "", ""},
      {"Exclude:\n", "", ""},
      {"Begin: 3/2/92\n", "begindate=", "Begin:"},
      {"In=x\n", "", ""},
      {"Share the month's phone bill of $250.00 among the nodes by their share of the\n", "", ""},
      {"enddated=\n", "enddate=", "enddated="},
      {"date=03/01/92\n", "", ""},
      {"=5\n", "", ""},
      {"   \n", "", ""},
      {"\n", "", ""},
      {"", "", ""},
      {"dollars", "", ""},
  };
  EXPECT_TRUE(key_meant_by("\xEF\xBB\xBFinclude=ALPHA\n")->after_mark);
  EXPECT_FALSE(key_meant_by(" include=ALPHA\n")->after_mark);
  for (const Case& c : cases) {
    const std::optional<MeantKey> meant = key_meant_by(c.line);
    SCOPED_TRACE(c.line);
    if (std::string_view(c.key).empty()) {
      EXPECT_FALSE(meant.has_value());
    } else if (meant.has_value()) {
      EXPECT_EQ(meant->key, c.key);
      EXPECT_EQ(meant->written, c.written);
    } else {
      ADD_FAILURE() << "not taken for " << c.key;
    }
  }
}

}  // namespace
}  // namespace tavrin
