#include "report/text_parts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavrin {
namespace {

// Part k's text: empty for every seventh, else its number over and over.
// Every fifth is slow to make, so that parts after it are made first.
void make_part(std::size_t part, std::string& text) {
  if (part % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (std::size_t i = 0; i < part % 7; ++i) text += "<" + std::to_string(part) + ">";
}

std::string parts_in_order(std::size_t count) {
  std::string text;
  for (std::size_t part = 0; part < count; ++part) make_part(part, text);
  return text;
}

// More parts than the threads hold at a time, so that each place of the
// window is taken again.
TEST(WriteParts, TheSameBytesInOrderAtEveryThreadCount) {
  constexpr std::size_t k_count = 60;
  const std::string expected = parts_in_order(k_count);
  for (const std::size_t threads : {1, 2, 3, 8, 64}) {
    StringSink out;
    write_parts(out, k_count, threads, make_part);
    EXPECT_EQ(out.text(), expected) << threads << " threads";
  }
  StringSink none;
  write_parts(none, 0, 4, make_part);
  EXPECT_EQ(none.text(), "");
}

TEST(WriteParts, AFailedPartIsThrownAndNothingFromItOnIsWritten) {
  constexpr std::size_t k_failing = 9;
  const std::string before = parts_in_order(k_failing);
  for (const std::size_t threads : {1, 2, 5}) {
    StringSink out;
    EXPECT_THROW(write_parts(out, 40, threads,
                             [](std::size_t part, std::string& text) {
                               if (part == k_failing) throw std::runtime_error("no room");
                               make_part(part, text);
                             }),
                 std::runtime_error)
        << threads << " threads";
    // Whole parts before the failed one, in order, and none after it.
    EXPECT_EQ(before.compare(0, out.text().size(), out.text()), 0) << threads << " threads";
    EXPECT_TRUE(out.text().empty() || out.text().back() == '>') << threads << " threads";
  }
}

}  // namespace
}  // namespace tavrin
