// Standard output as the run's settings want it: kept back until the run
// knows whether it may be shown (--strict), or dropped (the messages of the
// forms that print a document or nothing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/output.h"

namespace tavrin {

// Output kept back until the run knows whether it may be shown: the pieces
// in order, the rules still rules, handed on whole by `deliver`.
class HeldOutput : public Sink {
 public:
  explicit HeldOutput(Sink& inner) : inner_(inner) {}
  void write(std::string_view text) override { pieces_.push_back({std::string(text), false}); }
  void write_rule(std::string_view rule) override { pieces_.push_back({std::string(rule), true}); }
  bool flush() override { return true; }
  // Writes what was kept, in order, and forgets it.
  void deliver();

 private:
  struct Piece {
    std::string text;
    bool rule;
  };
  Sink& inner_;
  std::vector<Piece> pieces_;
};

// Where the messages of a report form without them go.
class NoOutput : public Sink {
 public:
  void write(std::string_view) override {}
  bool flush() override { return true; }
};

}  // namespace tavrin
