/*
 * Checks the line that tells how far a log has been read, first as the plain results of
 * byte_amount and progress_text, then as a running Progress draws it. There, bytes are read
 * through a CountingSource that a ProgressWatch ties to the Progress, and the drawings land in a
 * SharedSink, whose lock lets the test look while another thread writes. Both objects end with an
 * inner block, before the final text is checked.
 */
#include "driver/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin {
namespace {

using namespace std::chrono_literals;

TEST(ByteAmount, OneDecimalFromKibibytesOn) {
  // The unit is settled before rounding, so 1048575 stays in KiB though it prints as 1024.0. The
  // exact tie 3.25 goes to the even digit, and beyond PiB the number just grows.
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {1048575, "1024.0 KiB"},
      {20.0 * 1024 * 1024, "20.0 MiB"},
      {3.25 * 1024 * 1024 * 1024, "3.2 GiB"},
      {5.0 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024, "5120.0 PiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byte_amount(c.bytes), c.text) << c.bytes;
}

TEST(ProgressText, BytesRateAndForAKnownSizeThePerCent) {
  // A size of 0 means unknown, and 0 seconds give a rate of 0. The per cent is cut, not rounded:
  // 999 of 1000 is 99%. In the last name the 32nd byte from the end is the second half of an é, so
  // 33 bytes are kept.
  const struct {
    std::string_view name;
    std::uint64_t bytes;
    std::uint64_t size;
    double seconds;
    std::string text;
  } cases[] = {
      {"hub.log", 512 << 20, 2048u << 20, 2.0,
       "tavrin: reading hub.log: 512.0 MiB of 2.0 GiB (25%), 256.0 MiB/s"},
      {"standard input", 3000, 0, 1.5, "tavrin: reading standard input: 2.9 KiB, 2.0 KiB/s"},
      // Where segments meet a few bytes are read twice: never past 100%.
      {"a.log", 1010, 1000, 1.0, "tavrin: reading a.log: 1000 B of 1000 B (100%), 1000 B/s"},
      {"a.log", 999, 1000, 0.0, "tavrin: reading a.log: 999 B of 1000 B (99%), 0 B/s"},
      // A long name keeps its end; bytes that would steer the terminal are shown as '?'.
      {"/var/log/hub/archive/2026/december/hub-24.log", 0, 0, 1.0,
       "tavrin: reading ...archive/2026/december/hub-24.log: 0 B, 0 B/s"},
      {"bad\x1B[2Jname\r.log", 0, 0, 1.0, "tavrin: reading bad?[2Jname?.log: 0 B, 0 B/s"},
      // Cut between characters, not inside one.
      {"\xC3\xA9\xC3\xA9\xC3\xA9"
       "0123456789012345678901234567890",
       0, 0, 1.0,
       "tavrin: reading ...\xC3\xA9"
       "0123456789012345678901234567890: 0 B, 0 B/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_text(c.name, c.bytes, c.size, c.seconds), c.text);
}

TEST(ProgressText, ALogOfASeriesShowsItsPlaceAndNoRate) {
  // The seconds go unused in a series: 1536 bytes in 0.25 s would otherwise add 6.0 KiB/s.
  EXPECT_EQ(progress_text("d12.log", 1536, 2048, 0.25, {12, 365}),
            "tavrin: reading d12.log (log 12 of 365): 1.5 KiB of 2.0 KiB (75%)");
  EXPECT_EQ(progress_text("-", 10, 0, 1.0, {1, 2}), "tavrin: reading - (log 1 of 2): 10 B");
}

// Standard error as the drawing thread writes it.
class SharedSink : public Sink {
 public:
  void write(std::string_view text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.append(text);
  }
  bool flush() override { return true; }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

// Waits, up to a limit far beyond any drawing interval, until `err` holds `wanted`.
bool shows(SharedSink& err, const std::string& wanted) {
  for (int i = 0; i < 2000; ++i) {
    if (err.text().find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(Progress, RewritesOneLineWhileALogIsReadAndClearsItAtTheEnd) {
  const std::string bytes(1000, 'x');
  MemorySource file(bytes);
  CountingSource counted(file);
  SharedSink err;
  char buffer[400];
  {
    Progress progress(err, 0ms, 1ms);
    const ProgressWatch watch(&progress, "a.log", counted);
    ASSERT_EQ(counted.read(buffer, 250), 250u);
    ASSERT_TRUE(shows(err, "\rtavrin: reading a.log: 250 B of 1000 B (25%), "));
    ASSERT_EQ(counted.read(buffer, 400), 400u);
    ASSERT_TRUE(shows(err, "\rtavrin: reading a.log: 650 B of 1000 B (65%), "));
  }
  const std::string text = err.text();
  // Each drawing starts at the line's start, as wide as the widest before
  // it; the last one blanks that width out.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Searching for the name too skips the final blanking, which has none. The next '\r' begins that
  // blanking, so the distance less one is the drawn width, padding included.
  const std::size_t last = text.rfind("\rtavrin: ");
  const std::size_t drawn = text.find('\r', last + 1) - last - 1;
  EXPECT_EQ(text.substr(text.size() - drawn - 2), "\r" + std::string(drawn, ' ') + "\r");
}

TEST(Progress, ShowsNothingBeforeItsDelay) {
  const std::string bytes(1000, 'x');
  MemorySource file(bytes);
  CountingSource counted(file);
  SharedSink err;
  {
    // The 20 ms sleep spans many 1 ms intervals, yet the hour's delay holds. The check after the
    // block also shows that a line never drawn is not blanked out.
    Progress progress(err, 1h, 1ms);
    const ProgressWatch watch(&progress, "a.log", counted);
    char buffer[100];
    counted.read(buffer, 100);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(err.text(), "");
}

}  // namespace
}  // namespace tavrin
