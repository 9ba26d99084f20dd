// Small helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "log/node_table.h"

namespace tavrin::fuzz {

// A broken invariant: say which, and abort so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The fuzzer's bytes, taken from the front.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view take(std::size_t n) {
    const std::string_view part = bytes_.substr(0, n);
    bytes_.remove_prefix(part.size());
    return part;
  }
  std::string_view rest() const { return bytes_; }

 private:
  std::string_view bytes_;
};

// Lines of standard error as the program writes them: each "tavrin: "
// and a line end, the warnings ("tavrin: FILE:LINE: warning: ") first and,
// where `error`, the line of the error last. The files' names hold no ": ",
// so the first one ends the place; the message may quote anything.
inline void check_diagnostics(std::string_view text, bool error) {
  bool last_was_error = false;
  while (!text.empty()) {
    check(!last_was_error, "nothing follows the line of the error");
    const std::size_t end = text.find('\n');
    check(end != std::string_view::npos, "a diagnostic ends with a line end");
    const std::string_view line = text.substr(0, end);
    check(line.substr(0, 8) == "tavrin: ", "a diagnostic starts with the program's name");
    const std::size_t place_end = line.find(": ", 8);
    last_was_error =
        place_end == std::string_view::npos || line.substr(place_end + 2, 9) != "warning: ";
    text.remove_prefix(end + 1);
  }
  check(last_was_error == error, "an error has its line, and a run that ends well has none");
}

inline bool is_name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What must hold of a table and its totals after any reading, complete or
// cut short by a fatal error.
inline void check_table(const NodeTable& table, const RunTotals& totals) {
  check(table.size() <= k_node_slots, "at most 200 named slots");
  std::uint32_t connect = 0;
  for (std::size_t slot = 0; slot < k_node_slots; ++slot) {
    const NodeRecord& node = table[slot];
    connect += static_cast<std::uint32_t>(node.connect_seconds);
    if (slot >= table.size()) {
      check(node.empty(), "slots after the named ones are empty");
      // Only slot 0 is charged before it has a name.
      if (slot > 0) {
        check(node.connect_seconds == 0 && node.bytes_received == 0.0 && node.bytes_sent == 0.0 &&
                  node.bytes_created == 0.0 && node.times_on == 0,
              "an unnamed slot past 0 holds nothing");
      }
      continue;
    }
    check(!node.empty() && node.name.size() <= 8, "a named slot holds a name of 0 to 8 bytes");
    for (char c : node.name) check(is_name_char(c), "a node name holds letters and digits only");
    check(node.times_on > 0, "a named node has been on at least once");
    check(node.bytes_received >= 0.0 && node.bytes_sent >= 0.0 && node.bytes_created >= 0.0,
          "byte figures are never negative");
    for (std::size_t other = 0; other < slot; ++other) {
      check(table[other].name != node.name, "a name occurs in one slot only");
    }
    check(table.find(node.name) == static_cast<int>(slot), "the index finds every named slot");
  }
  check(connect == static_cast<std::uint32_t>(totals.connect_seconds),
        "the total connect time is the sum over the slots");
  check(totals.bytes_received >= 0.0 && totals.bytes_sent >= 0.0 && totals.bytes_created >= 0.0,
        "byte totals are never negative");
}

}  // namespace tavrin::fuzz
