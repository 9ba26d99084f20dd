#include "log/log_series.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/failing_allocation.h"
#include "log/log_reader.h"

namespace tavrin {
namespace {

const std::string k_session =
    "03/01/92  14:00 Session Started\n"
    "14:01 Packet Received from ALPHA : 600\n"
    "03/01/92  14:12 Session Complete\n";

// Logs in memory, every one opened ahead, and what the reading did with
// them, in the order it did it.
class MemorySeries : public LogSeries {
 public:
  explicit MemorySeries(std::size_t logs) : texts_(logs, k_session), files_(logs) {}

  std::vector<std::string> calls;  // "open 0", "begin 0", "end 0", ...

  std::size_t count() const override { return texts_.size(); }
  ByteSource* open_ahead(std::size_t index) override {
    files_[index].emplace(texts_[index]);
    return &*files_[index];
  }
  void read_in_turn(std::size_t index) override {
    calls.push_back("in turn " + std::to_string(index));
  }
  SessionAccounting& begin(std::size_t index) override {
    calls.push_back("begin " + std::to_string(index));
    account_.emplace(config_, table_, totals_, state_, diagnostics_);
    return account_->accounting();
  }
  void end(std::size_t index) override {
    calls.push_back("end " + std::to_string(index));
    account_->end();
    account_.reset();
  }
  [[noreturn]] void fail(std::size_t index, std::exception_ptr failure) override {
    calls.push_back("fail " + std::to_string(index));
    std::rethrow_exception(failure);
  }

  const RunTotals& totals() const { return totals_; }

 private:
  std::vector<std::string> texts_;
  std::vector<std::optional<MemorySource>> files_;
  RunConfig config_;
  NodeTable table_;
  RunTotals totals_;
  SessionState state_;
  Diagnostics diagnostics_;
  std::optional<LogAccount> account_;
};

// Without the memory for the series, nothing of it is read and the caller
// is told so, to read the logs one after another; with it, every log is
// read, in order.
TEST(ReadSeries, WithoutTheMemoryForItNothingIsRead) {
  for (const std::size_t threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    LogReading reading;
    reading.threads = threads;
    const RunConfig config;
    std::size_t index = 0;
    for (;; ++index) {
      MemorySeries series(5);
      fail_allocation(index);
      bool read = false;
      try {
        read = read_series(series, reading, config, false);
      } catch (const std::bad_alloc&) {
        // Past the series' own, in the reading of a log, which failed there.
        read = true;
      }
      const bool failed = allocation_failed();
      if (!read) {
        EXPECT_TRUE(failed);
        EXPECT_TRUE(series.calls.empty()) << "allocation " << index;
        continue;
      }
      // The first allocation that is not the series' own comes in the
      // starting of the helper threads, or in the reading of a log, which
      // then fails there.
      if (failed) break;
      ADD_FAILURE() << "allocation " << index << " never came";
      break;
    }
    EXPECT_GT(index, 0u);
    MemorySeries series(5);
    ASSERT_TRUE(read_series(series, reading, config, false));
    EXPECT_EQ(series.calls.size(), 10u);
    for (std::size_t log = 0; log < 5; ++log) {
      EXPECT_EQ(series.calls[2 * log], "begin " + std::to_string(log));
      EXPECT_EQ(series.calls[2 * log + 1], "end " + std::to_string(log));
    }
    EXPECT_EQ(series.totals().bytes_received, 3000.0);
  }
}

}  // namespace
}  // namespace tavrin
