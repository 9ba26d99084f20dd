/*
 * Feeds a ListedNames with configured names, then with names met in logs, and checks that just the
 * ones left unmatched reach the diagnostics, joined in one warning.
 */
#include "config/listed_names.h"

#include <gtest/gtest.h>

#include "base/byte_words.h"
#include "base/diagnostics.h"
#include "config/config_warnings.h"

namespace tavrin {
namespace {

TEST(ListedNames, NamesNoLogHeld) {
  ListedNames listed;
  listed.add("old.cfg", 1, true, "GONE");
  // A later configuration's lists replace those of the one before.
  listed.forget();
  listed.add("hub.cfg", 3, true, "ALHPA");
  listed.add("hub.cfg", 4, true, "ALPHA");
  listed.add("hub.cfg", 5, false, "HARBOUR");
  // ALPHA is now in both lists; the single met() call for it settles both entries, so neither
  // appears in the warning.
  listed.add("hub.cfg", 6, false, "ALPHA");
  EXPECT_TRUE(listed.unmet());
  listed.met(packed_text("ALPHA"), 5);
  listed.met(packed_text("ALPH"), 4);  // a name is met whole, not its front
  listed.met(packed_text("HARBOURS"), 8);
  EXPECT_TRUE(listed.unmet());
  Diagnostics diagnostics;
  diagnostics.begin_file("hub.log");
  note_listed_names_unmet(diagnostics, listed);
  EXPECT_EQ(diagnostics.text(),
            "tavrin: hub.cfg:3: warning: no log of the run names include=ALHPA, exclude=HARBOUR in "
            "a packet line, so they match no node (names are compared letter for letter, upper "
            "case)\n");

  ListedNames all_met;
  all_met.add("hub.cfg", 1, true, "ALPHA");
  all_met.met(packed_text("ALPHA"), 5);
  EXPECT_FALSE(all_met.unmet());
  Diagnostics quiet;
  note_listed_names_unmet(quiet, all_met);
  EXPECT_EQ(quiet.text(), "");
}

}  // namespace
}  // namespace tavrin
