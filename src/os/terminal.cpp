/*
 * Turns the report's rule bytes into what a destination can show, and decides from locale names
 * whether that is UTF-8. The locale checks narrow down to one name test, and the converters are
 * free functions that keep no state. StyledRules picks a converter by its style and passes the
 * result on to the sink it wraps.
 */
#include "os/terminal.h"

#include "base/ascii.h"

namespace tavrin {

bool names_utf8(std::string_view locale) {
  // The modifier goes first, so a point inside it is not taken for the codeset's:
  // "de_DE.UTF-8@euro" becomes "de_DE.UTF-8", then "UTF-8".
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
    locale = locale.substr(0, at);
  }
  if (const std::size_t point = locale.find('.'); point != std::string_view::npos) {
    locale = locale.substr(point + 1);
  }
  return same_but_for_case(locale, "utf-8") || same_but_for_case(locale, "utf8");
}

bool shows_utf8(bool is_terminal, const char* lc_all, const char* lc_ctype, const char* lang) {
  return is_terminal && locale_names_utf8(lc_all, lc_ctype, lang);
}

bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    // The first value that is set decides, even against UTF-8: LC_ALL "C" with LANG "en_US.UTF-8"
    // gives false.
    if (value != nullptr && *value != '\0') return names_utf8(value);
  }
  return false;
}

std::string rule_in_utf8(std::string_view rule) {
  std::string text;
  // Each box-drawing character takes three bytes, so 80 rule bytes become at most 240 and the
  // string never grows again.
  text.reserve(rule.size() * 3);
  for (const char c : rule) {
    if (c == k_double_rule) {
      text += "\xE2\x95\x90";  // U+2550
    } else if (c == k_single_rule) {
      text += "\xE2\x94\x80";  // U+2500
    } else {
      text += c;
    }
  }
  return text;
}

std::wstring rule_in_wide(std::string_view rule) {
  std::wstring text;
  text.reserve(rule.size());
  for (const char c : rule) {
    if (c == k_double_rule) {
      text += L'\u2550';
    } else if (c == k_single_rule) {
      text += L'\u2500';
    } else if (static_cast<unsigned char>(c) < 0x80) {
      text += static_cast<wchar_t>(c);
    } else {
      text += L'\uFFFD';
    }
  }
  return text;
}

std::string rule_in_ascii(std::string_view rule) {
  std::string text(rule);
  for (char& c : text) {
    if (c == k_double_rule) {
      c = '=';
    } else if (c == k_single_rule) {
      c = '-';
    }
  }
  return text;
}

void StyledRules::write_rule(std::string_view rule) {
  switch (style_) {
    case RuleStyle::Auto:
      inner_.write_rule(rule);
      break;
    case RuleStyle::Cp437:
      // Sent as plain text, since the inner sink's write_rule() could still redraw the bytes for a
      // terminal.
      inner_.write(rule);
      break;
    case RuleStyle::Utf8:
      inner_.write(rule_in_utf8(rule));
      break;
    case RuleStyle::Ascii:
      inner_.write(rule_in_ascii(rule));
      break;
  }
}

}  // namespace tavrin
