// The configuration reader alone, over a file from the fuzzer.
//
// Input: one byte of flags, then the configuration file.
//   flags bit 0:    an earlier file has set dates, lists and dollars first
//   flags bits 1-7: 0 the file is delivered whole, otherwise in reads of that
//                   many bytes
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal_error.h"
#include "config/config_reader.h"
#include "config/run_config.h"
#include "dostext/piece_reader.h"
#include "fuzz_support.h"

namespace {

using tavrin::fuzz::check;

// Whether `key` stands anywhere in the text as the reader sees it: carriage
// returns dropped, nothing after a 0x1A, letters in any case.
bool holds_key(std::string_view file, std::string_view key) {
  // Carriage returns are dropped before the search, so a key split by one still counts:
  // "in\rclude=" becomes "include=". With no 0x1A in the file, find returns npos and substr keeps
  // the whole of it.
  std::string text;
  for (char c : file.substr(0, file.find('\x1A'))) {
    if (c != '\r') text.push_back(c);
  }
  // Only the byte from the text is folded; std::search passes it first and the key's byte second.
  // Keys must therefore be given in lower case, or they never match.
  const auto folded_equal = [](char a, char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    return a == b;
  };
  // A match may lie anywhere, even in the middle of a line, so a true result does not prove that
  // the reader took the line as a setting. The callers rely only on the other direction: a setting
  // without its key is an error.
  return std::search(text.begin(), text.end(), key.begin(), key.end(), folded_equal) != text.end();
}

// A list is one string with a delimiter before, between and after its entries, so a lone delimiter
// is the empty list.
void check_list(const tavrin::NodeList& list) {
  const std::string& text = list.text;
  check(!text.empty() && text.front() == tavrin::k_list_delimiter &&
            text.back() == tavrin::k_list_delimiter,
        "a list read from a file starts and ends with its delimiter");
  // Counts the bytes since the last delimiter. The scan starts at 1 because the front delimiter is
  // already checked.
  std::size_t entry_length = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == tavrin::k_list_delimiter) {
      entry_length = 0;
      continue;
    }
    check(c != ' ' && c != '\n', "list entries hold no blank or line feed");
    check(!(c >= 'a' && c <= 'z'), "list entries are upper-cased");
    // Counted before comparing: the eighth byte of an entry passes, the ninth fails.
    check(++entry_length <= 8, "list entries have at most 8 bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrin::fuzz::Input input(data, size);
  const std::uint8_t flags = input.byte();
  // Flags of 7 give reads of at most 3 bytes with the earlier file on; flags of 0 or 1 lift the
  // limit.
  const std::size_t chunk = (flags >> 1) != 0 ? flags >> 1 : static_cast<std::size_t>(-1);
  const std::string_view text = input.rest();

  tavrin::RunConfig config;
  tavrin::Diagnostics diagnostics;
  tavrin::ListedNames listed;
  const bool earlier = (flags & 1) != 0;
  if (earlier) {
    tavrin::MemorySource first(
        "begindate=01/01/92\nenddate=12/31/92\ninclude=alpha\nexclude=beta\ndollars=250\n");
    // Outside the try block, since this fixed text must read without an error. The second read
    // continues with the same config, diagnostics and listed names.
    tavrin::read_configuration(first, config, diagnostics, listed);
  }

  tavrin::MemorySource file(text, chunk);
  diagnostics.begin_file("fuzz.cfg");
  try {
    tavrin::read_configuration(file, config, diagnostics, listed);
  } catch (const tavrin::FatalError& error) {
    using tavrin::ErrorCode;
    check(error.code() == ErrorCode::InvalidDate || error.code() == ErrorCode::EndBeforeBegin ||
              error.code() == ErrorCode::DollarsTooLarge,
          "the configuration reader raises only errors 4, 9 and 10");
    if (error.code() == ErrorCode::EndBeforeBegin) {
      check(error.line_number() == 0, "a reversed range names no line");
    } else {
      check(error.line_number() >= 1, "a bad date or amount names its line");
    }
    check(!error.what_happened().empty(), "a configuration error says what happened");
    tavrin::fuzz::check_diagnostics(diagnostics.text(), false);
    // This holds with an earlier file too: its dates have been read by now, so a bad one must come
    // from the fuzzer's text.
    if (error.code() == ErrorCode::InvalidDate) {
      check(holds_key(text, "begindate=") || holds_key(text, "enddate="),
            "a bad date needs a date line");
    }
    if (error.code() == ErrorCode::DollarsTooLarge)
      check(holds_key(text, "dollars="), "error 10 needs a dollars line");
    // A failed read ends here; the checks below apply only to a configuration read to its end.
    return 0;
  }

  tavrin::fuzz::check_diagnostics(diagnostics.text(), false);
  check_list(config.include_list);
  check_list(config.exclude_list);
  check(config.begin >= 0 && config.end >= 0, "dates are never before 1970");
  // Zero stands for no end date. The smallest real one is 86399, which is 23:59:59 on 01/01/70.
  check(config.end == 0 || config.end >= 86399, "an end date ends its day");
  check(config.end == 0 || config.end >= config.begin, "the range is never reversed");
  if (config.dollars_on) {
    check(std::isfinite(config.dollars) && config.dollars < 100000.0, "dollars stay within limits");
  }
  // The earlier file sets all five settings, so only without it must each one trace back to a key
  // in the text.
  if (!earlier) {
    check(!config.include_on || holds_key(text, "include="), "include_on needs an include line");
    check(!config.exclude_on || holds_key(text, "exclude="), "exclude_on needs an exclude line");
    check(!config.dollars_on || holds_key(text, "dollars="), "dollars_on needs a dollars line");
    check(config.begin == 0 || holds_key(text, "begindate="), "a begin date needs its line");
    check(config.end == 0 || holds_key(text, "enddate="), "an end date needs its line");
    check(config.include_list.text.size() == 1 || config.include_on, "entries need include_on");
  }
  return 0;
}
