// What a terminal is sent. The report's rules are the code page 437 bytes
// 0xCD (double) and 0xC4 (single), k_double_rule and k_single_rule of
// os/output.h. A terminal whose character set is UTF-8
// gets them as the box-drawing characters U+2550 and U+2500 in UTF-8, and a
// Windows console gets the same characters through its wide-character call.
// A file, a pipe and any other terminal get the bytes as they are. Only the
// rules are converted: a sink hands over nothing else (see Sink::write_rule),
// so a path the user gave keeps its bytes even where they are 0xCD or 0xC4.
#pragma once

#include <string>
#include <string_view>

#include "os/output.h"

namespace tavrin {

// How the rules are written. Auto leaves it to the sink: a terminal that
// shows UTF-8 or a Windows console gets the box-drawing characters, any
// other destination the code page 437 bytes. The others hold anywhere:
// the bytes 0xCD and 0xC4, the box-drawing characters in UTF-8, or '=' and
// '-'.
enum class RuleStyle { Auto, Cp437, Utf8, Ascii };

// Whether a locale name (language[_territory][.codeset][@modifier]) names
// the UTF-8 character set: its codeset is "UTF-8" or "UTF8", in any case. A
// name that is a codeset alone ("UTF-8", as some systems set LC_CTYPE)
// counts too.
bool names_utf8(std::string_view locale);

// Whether a stream shows UTF-8: it is a terminal, and the locale that sets
// the character type names UTF-8. That locale is the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty (null: the variable is unset);
// with none of them, the C locale, which is not UTF-8.
bool shows_utf8(bool is_terminal, const char* lc_all, const char* lc_ctype, const char* lang);
// The same for the locale alone, whatever the stream.
bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// `rule` with every 0xCD as U+2550 and every 0xC4 as U+2500, in UTF-8; every
// other byte as it is.
std::string rule_in_utf8(std::string_view rule);

// `rule` as wide characters for a console: 0xCD as U+2550, 0xC4 as U+2500,
// an ASCII byte as itself and any other byte as U+FFFD. Meant for the rules,
// which hold nothing else.
std::wstring rule_in_wide(std::string_view rule);

// `rule` with every 0xCD as '=' and every 0xC4 as '-'; every other byte as
// it is.
std::string rule_in_ascii(std::string_view rule);

// A sink that draws the rules in one style and hands everything to
// `inner`: with Auto, the rules as rules, for `inner` to draw; with any
// other style, as plain text already drawn.
class StyledRules : public Sink {
 public:
  StyledRules(Sink& inner, RuleStyle style) : inner_(inner), style_(style) {}
  void write(std::string_view text) override { inner_.write(text); }
  void write_rule(std::string_view rule) override;
  bool flush() override { return inner_.flush(); }
  std::string failure() const override { return inner_.failure(); }

 private:
  Sink& inner_;
  RuleStyle style_;
};

}  // namespace tavrin
