#include "report/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEveryOtherByte) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {std::string("\0\x7f", 2), std::string("\0\x7f", 2)},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {"\xE9", r},  // Latin-1 e acute
      {"\x80", r},  // a lone continuation byte
      {"\xC3", r},  // cut short at the end
      {"\xE2\x82", r},
      {"\xC3(", r + "("},  // cut short by ASCII
      {"\xC0\xAF", r + r},  // an overlong '/'
      {"\xE0\x80\xAF", r + r + r},  // an overlong '/' in three bytes
      {"\xED\xA0\x80", r + r + r},  // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xF5\x80", r + r},
      {"\xFE\xFF", r + r},
      {"a\xE2\x82"
       "b",
       "a" + r + "b"},  // one for a sequence cut short
      {"\xF0\x9F\x98", r},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tavrin
