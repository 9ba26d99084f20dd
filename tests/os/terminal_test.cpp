/*
 * Checks how terminal output gets its rule characters: whether the locale allows UTF-8, and how
 * the bytes 0xCD and 0xC4 turn into UTF-8, wide or ASCII rules. The conversions are called
 * directly on strings. StyledRules is tested as a layer over a RecordingSink, which takes text and
 * rules by separate calls, so the recording shows which of the two reached the inner sink and with
 * what bytes.
 */
#include "os/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

using namespace std::string_literals;

// U+2550 and U+2500 in UTF-8.
const std::string k_double = "\xE2\x95\x90";
const std::string k_single = "\xE2\x94\x80";

struct Environment {
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  bool utf8;  // on a terminal
};

// The order is LC_ALL, LC_CTYPE, LANG. With "", "C" and "en_US.UTF-8" the empty LC_ALL is passed
// over, C decides, and the UTF-8 in LANG no longer counts.
TEST(ShowsUtf8, TheFirstVariableSetAndNotEmptyDecides) {
  const Environment cases[] = {
      {nullptr, nullptr, nullptr, false}, {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C", false},     {nullptr, "C.UTF-8", nullptr, true},
      {nullptr, "C.UTF-8", "C", true},    {nullptr, "POSIX", "en_US.UTF-8", false},
      {"de_DE.utf8", "C", "C", true},     {"C", "en_US.UTF-8", "en_US.UTF-8", false},
      {"", "", "en_US.UTF-8", true},      {"", "C", "en_US.UTF-8", false},
      {"", nullptr, "", false},           {nullptr, "en_GB.ISO-8859-1", "en_GB.UTF-8", false},
  };
  for (const Environment& e : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (e.lc_all ? e.lc_all : "(unset)") + " LC_CTYPE=" +
                 (e.lc_ctype ? e.lc_ctype : "(unset)") + " LANG=" + (e.lang ? e.lang : "(unset)"));
    EXPECT_EQ(shows_utf8(true, e.lc_all, e.lc_ctype, e.lang), e.utf8);
    // A file or a pipe gets the bytes whatever the locale.
    EXPECT_FALSE(shows_utf8(false, e.lc_all, e.lc_ctype, e.lang));
  }
}

TEST(NamesUtf8, SpellingsOfTheCodeset) {
  for (const char* name : {"en_US.UTF-8", "en_US.utf8", "en_US.UTF8", "en_US.utf-8", "C.UTF-8",
                           "sr_RS.UTF-8@latin", "de_DE.Utf-8@euro", "UTF-8", "utf8"}) {
    EXPECT_TRUE(names_utf8(name)) << name;
  }
  // The codeset must match whole, so a trailing x fails. In en_US@UTF-8 the name stands after the
  // @, where a modifier goes, and does not count.
  for (const char* name :
       {"", "C", "POSIX", "en_US", "en_US.ISO-8859-1", "ja_JP.eucJP", "en_US.UTF-16",
        "en_US.UTF-8x", "en_US.UTF", "en_US@UTF-8", "ru_RU.KOI8-R", "utf_8"}) {
    EXPECT_FALSE(names_utf8(name)) << name;
  }
}

TEST(RuleInUtf8, OnlyTheRuleBytesChange) {
  EXPECT_EQ(rule_in_utf8(std::string(3, '\xCD')), k_double + k_double + k_double);
  EXPECT_EQ(rule_in_utf8(std::string(2, '\xC4')), k_single + k_single);
  // Every other byte, the 8-bit ones next to the rule bytes among them, as it is.
  EXPECT_EQ(rule_in_utf8("a\xCD\n\xC4\xC5\xCC\xCE\xC3\x80\xFF\x00z"s),
            "a" + k_double + "\n" + k_single + "\xC5\xCC\xCE\xC3\x80\xFF\x00z"s);
  EXPECT_EQ(rule_in_utf8(""), "");
}

TEST(RuleInWide, RuleBytesBecomeTheBoxDrawingCharacters) {
  EXPECT_EQ(rule_in_wide(std::string(2, '\xCD') + std::string(2, '\xC4')),
            L"\u2550\u2550\u2500\u2500");
  EXPECT_EQ(rule_in_wide("ab \n"), L"ab \n");
  // Together these two bytes are valid UTF-8 for one character, yet two replacement characters
  // come out: the input is converted byte by byte.
  EXPECT_EQ(rule_in_wide("\xC5\x80"), L"\uFFFD\uFFFD");
}

TEST(RuleInAscii, DoubleIsEqualsSingleIsDash) {
  EXPECT_EQ(rule_in_ascii("\xCD\xCD\xC4x\xC4\xB3"s), "==-x-\xB3"s);
}

// Records what came as text and what came as rules.
class RecordingSink : public Sink {
 public:
  std::string text;
  void write(std::string_view t) override { text.append(t); }
  void write_rule(std::string_view rule) override { text += "[rule " + std::string(rule) + "]"; }
  bool flush() override { return true; }
  std::string failure() const override { return "why"; }
};

TEST(StyledRules, DrawsTheRulesInItsStyleAndPassesTheRestOn) {
  const struct {
    RuleStyle style;
    // Some texts below are split before a b, which would otherwise be read as one more hex digit
    // of the \xCD in front of it.
    std::string text;
  } cases[] = {
      {RuleStyle::Auto, "a\xCD[rule \xCD\xCD]b[rule \xC4]"s},
      {RuleStyle::Cp437,
       "a\xCD\xCD\xCD"
       "b\xC4"s},
      {RuleStyle::Utf8, "a\xCD" + k_double + k_double + "b" + k_single},
      {RuleStyle::Ascii, "a\xCD==b-"s},
  };
  for (const auto& c : cases) {
    RecordingSink inner;
    StyledRules styled(inner, c.style);
    // A text that holds a rule byte keeps it: only the rules are drawn.
    styled.write("a\xCD"s);
    // Under Auto this arrives at the inner sink as a rule, brackets and all; under the other
    // styles it arrives as text already drawn.
    styled.write_rule("\xCD\xCD"s);
    styled.write("b");
    styled.write_rule("\xC4"s);
    EXPECT_EQ(inner.text, c.text) << static_cast<int>(c.style);
    EXPECT_TRUE(styled.flush());
    // Only the inner sink says "why", so this shows that the failure text is passed through.
    EXPECT_EQ(styled.failure(), "why");
  }
}

}  // namespace
}  // namespace tavrin
