#include "log/log_series.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "log/event_scanner.h"
#include "os/cpu_count.h"
#include "os/helper_threads.h"

namespace tavrin {

namespace {

// One log after another as a scanner's source, each read to its end and
// checked against the size it had when opened; the series hears of the
// end as soon as it is read.
class SwitchedSource : public ByteSource {
 public:
  void point_at(ByteSource& file, LogSeries& series, std::size_t log) {
    checked_.emplace(file);
    series_ = &series;
    log_ = log;
    through_ = false;
  }
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = checked_->read(buffer, size);
    if (n == 0 && size > 0 && !through_) {
      through_ = true;
      series_->read_through(log_);
    }
    return n;
  }

 private:
  std::optional<SizeCheckedSource> checked_;
  LogSeries* series_ = nullptr;
  std::size_t log_ = 0;
  bool through_ = false;
};

// What one thread scans the logs of the series with, made before it takes
// one, so that a thread that finds too little memory for it leaves the
// logs to the others. With a configuration, its batches are summed up as
// they are filled.
struct LogScanner {
  SwitchedSource source;
  EventScanner scanner;
  LogScanner(const LogReading& reading, const RunConfig* summarize_for, bool dated,
             const PublishedNames* names)
      : scanner(source, reading.block_size, summarize_for, dated, names) {}
};

// The series under way: log `i` is task `i` of the queue. A log read in
// its turn hands in one batch, which holds nothing, so that its turn comes.
class SeriesReading {
 public:
  SeriesReading(LogSeries& series, const LogReading& reading, std::size_t threads)
      : series_(series),
        threads_from_(reading.threads_from),
        threads_(threads),
        in_turn_(series.count(), 0),
        room_(queue_room(threads)),
        queue_(0, room_.window, room_.batch_limit,
               [this](EventBatch& batch) { return take(batch); }) {
    queue_.set_task_count(series.count());
  }

  // This thread's part, with `own`: the next log not yet taken, until there
  // is none left or the work has ended; or, for the thread that will take
  // the batches (`taker`), until the logs are seen to be small.
  void scan(LogScanner& own, bool taker = false) {
    try {
      for (;;) {
        if (taker && logs_small()) return queue_.take_in_finish();
        const std::size_t log = next_.fetch_add(1, std::memory_order_relaxed);
        if (log >= in_turn_.size()) return;
        ByteSource* file = series_.open_ahead(log);
        const PositionalSource* positional = file != nullptr ? file->positional() : nullptr;
        if (positional != nullptr && positional->size() < threads_from_) {
          scanned_.fetch_add(1, std::memory_order_relaxed);
          scanned_bytes_.fetch_add(positional->size(), std::memory_order_relaxed);
          own.source.point_at(*file, series_, log);
          if (!own.scanner.scan(queue_, log)) return;
          continue;
        }
        in_turn_[log] = 1;
        EventBatch* turn = queue_.start(log);
        if (turn == nullptr) return;
        queue_.hand_in(log, turn, true);
      }
    } catch (...) {
      queue_.abandon(std::current_exception());
    }
  }

  // A helper thread has its scanner, and scans until no log is left or
  // the work has ended.
  void helper_scans() { helpers_scanning_.fetch_add(1, std::memory_order_relaxed); }

  // Whether the logs scanned so far, one for each thread at least, are so
  // small that the accounting, one log at a time, is what the threads
  // wait for: then the taking goes to one thread, which scans no more,
  // provided that a helper thread scans on.
  bool logs_small() const {
    const std::size_t logs = scanned_.load(std::memory_order_relaxed);
    return threads_ >= k_taker_from && logs >= threads_ &&
           scanned_bytes_.load(std::memory_order_relaxed) < k_small_log * logs &&
           helpers_scanning_.load(std::memory_order_relaxed) > 0;
  }

  // Waits until every log is read or the run has met its error, and throws
  // that error.
  void finish() {
    try {
      queue_.finish();
    } catch (...) {
      // A log's reading failed in its turn, with what its source threw:
      // the run's error for it is made here.
      if (raised_ || due_ >= in_turn_.size()) throw;
      series_.fail(due_, std::current_exception());
    }
  }

  void stop() { queue_.stop(); }

 private:
  // The accounting of the batch due, on the thread whose turn it is.
  bool take(EventBatch& batch) {
    const std::size_t log = due_;
    if (in_turn_[log] != 0) {
      ++due_;
      raised_ = true;
      series_.read_in_turn(log);
      raised_ = false;
      return true;
    }
    try {
      if (accounting_ == nullptr) accounting_ = &series_.begin(log);
      // What follows a 0x1A counts for nothing: the log's scan ends there.
      accounting_->take(batch);
      if (batch.ends_segment) {
        accounting_ = nullptr;
        ++due_;
        series_.end(log);
      }
    } catch (...) {
      raised_ = true;
      accounting_ = nullptr;
      series_.fail(log, std::current_exception());
    }
    return true;
  }

  // Logs of less than this on average keep one thread taking, from this
  // many threads on (bench/README.md, "Many files"): a log of 50 KB is
  // scanned in about 25 us and taken in 1 to 3; one of 3 MB wants every
  // thread to scan it.
  static constexpr std::uint64_t k_small_log = 256 * 1024;
  static constexpr std::size_t k_taker_from = 8;

  LogSeries& series_;
  const std::uint64_t threads_from_;
  const std::size_t threads_;
  std::atomic<std::size_t> scanned_{0};  // logs taken to be scanned, and their bytes
  std::atomic<std::uint64_t> scanned_bytes_{0};
  std::atomic<std::size_t> helpers_scanning_{0};
  // Set by the thread that opens the log, read in its turn: the queue
  // orders the two.
  std::vector<char> in_turn_;
  std::atomic<std::size_t> next_{0};  // the first log no thread has taken
  // The accounting's side, one thread at a time.
  std::size_t due_ = 0;  // the log whose batches are taken
  SessionAccounting* accounting_ = nullptr;  // of log `due_`, once begun
  bool raised_ = false;  // the error that ended the work is the run's own
  const QueueRoom room_;
  EventQueue queue_;
};

}  // namespace

bool read_series(LogSeries& series, const LogReading& reading, const RunConfig& summarize_for,
                 bool dated, const PublishedNames* names) {
  const std::size_t threads = std::clamp<std::size_t>(reading.threads, 1, series.count());
  // One thread takes each batch as it fills it: sums would only be made
  // for nothing.
  const RunConfig* const summed = threads > 1 ? &summarize_for : nullptr;
  std::unique_ptr<LogScanner> own;
  std::unique_ptr<SeriesReading> work;
  try {
    own = std::make_unique<LogScanner>(reading, summed, dated, names);
    work = std::make_unique<SeriesReading>(series, reading, threads);
  } catch (const std::bad_alloc&) {
    return false;
  }
  HelperThreads helpers([&work] { work->stop(); });
  const int here = current_cpu();
  helpers.start(threads - 1, [&work, &reading, summed, dated, names, here](std::size_t index) {
    // Started on CPUs of their own, as the threads of one log are.
    start_apart(index, here);
    std::unique_ptr<LogScanner> mine;
    try {
      mine = std::make_unique<LogScanner>(reading, summed, dated, names);
    } catch (const std::bad_alloc&) {
      return;
    }
    work->helper_scans();
    work->scan(*mine);
  });
  work->scan(*own, !helpers.empty());
  work->finish();
  return true;
}

}  // namespace tavrin
