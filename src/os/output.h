// Where the program's text goes: the report, the usage text and the error
// messages are all written through a Sink, so that tests can capture them.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// The bytes the report's rule lines are drawn with: code page 437's double
// and single horizontal lines.
inline constexpr char k_double_rule = '\xCD';
inline constexpr char k_single_rule = '\xC4';

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(std::string_view text) = 0;
  // A run of a rule line's bytes (k_double_rule, k_single_rule), without
  // its line end. Only the rules come this way, so that a sink that shows
  // text on a terminal can draw them in the terminal's characters and leave
  // every other byte alone; any other sink writes them as they are.
  virtual void write_rule(std::string_view rule) { write(rule); }
  // Delivers everything written so far. False when any write has failed.
  virtual bool flush() = 0;
  // After a failed write, the system's words for why, where the sink knows
  // them; otherwise empty.
  virtual std::string failure() const { return {}; }
};

// Collects the output in memory.
class StringSink : public Sink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  bool flush() override { return true; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tavrin
